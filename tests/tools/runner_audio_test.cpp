// sandblobs-cli run --audio: level 1 played as a player would, its sound
// recorded in game time. With sound turned on in the settings panel: silence
// until the switch, the level-start chime, silence again until the first
// dig, the scrape while the finger carves (gone within 0.1 s of it
// stopping), a peak within a few frames of the pairing, nothing beyond full
// scale and no NaN. With sound off: exact zeros all the way.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "cli/runner.h"
#include "platform/io/files.h"
#include "support/gl_fixture.h"

namespace sb::tools {
namespace {

namespace fs = std::filesystem;

constexpr int kPerFrame = 800;  // 48 kHz / 60 frames a second

// Level_0_R: the hint's stroke from (0, 2) down to (0, -0.5) frees the blue
// blob, which falls onto the pink one.
constexpr double kDigStart = 2.0;
constexpr const char* kDig = R"(
  {"t": 2.0, "do": "touch", "phase": "began", "x": 0, "y": 2.0},
  {"do": "drag", "to": [[0, 2.0], [0, 0.75], [0, -0.5]], "speed": 4},
  {"do": "touch", "phase": "ended", "x": 0, "y": -0.5}
])";
constexpr double kSoundOnAt = 0.6;
const std::string kWithSound = std::string(R"([
  {"t": 0.3, "do": "settings"},
  {"t": 0.6, "do": "setting", "name": "sound"},
  {"t": 1.0, "do": "back"},
  {"t": 1.2, "do": "play"},)") +
                               kDig;
const std::string kSilent = std::string(R"([
  {"t": 1.2, "do": "play"},)") +
                            kDig;

class RunnerAudioTest : public ::testing::Test {
 protected:
  RunnerAudioTest() : dir(test::MakeTempDir("runner-audio")) {}
  ~RunnerAudioTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /// Runs `script` for `seconds` (or until the win) in a fresh data folder;
  /// returns the exit status and fills `frame` with the last frame.
  int Run(const std::string& script, double seconds, bool untilWon, const std::string& tag, long* frame) {
    CliArgs a;
    a.dataDir = (dir / ("data-" + tag)).string();
    a.screenWidth = 540;
    a.screenHeight = 960;
    a.seconds = seconds;
    a.untilWon = untilWon;
    a.stateFile = (dir / ("state-" + tag + ".json")).string();
    a.audioFile = (dir / (tag + ".wav")).string();
    a.scriptFile = (dir / "script.json").string();
    std::ofstream(a.scriptFile) << script;
    const int status = RunGame(a);
    std::string error;
    auto text = platform::ReadTextFile(a.stateFile, &error);
    *frame = text ? nlohmann::json::parse(*text)["frame"].get<long>() : -1;
    return status;
  }

  /// The samples of a recorded WAV (checking its header).
  std::vector<float> Samples(const std::string& tag) {
    std::string error;
    auto bytes = platform::ReadFile(dir / (tag + ".wav"), &error);
    EXPECT_TRUE(bytes) << error;
    if (!bytes || bytes->size() < 58) return {};
    const auto& b = *bytes;
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    EXPECT_EQ(u16(20), 3u) << "IEEE float";
    EXPECT_EQ(u16(22), 2u) << "stereo";
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(4), b.size() - 8);
    const uint32_t dataBytes = u32(54);
    EXPECT_EQ(dataBytes, b.size() - 58);
    std::vector<float> out(dataBytes / 4);
    std::memcpy(out.data(), b.data() + 58, out.size() * 4);
    return out;
  }

  fs::path dir;
};

/// Peak and RMS of frames [from, to) (game frames of 1/60 s).
struct Level {
  float peak = 0.0f;
  double rms = 0.0;
};
Level Measure(const std::vector<float>& s, double fromSeconds, double toSeconds) {
  const size_t a = std::min(s.size(), 2 * static_cast<size_t>(fromSeconds * 48000.0));
  const size_t b = std::min(s.size(), 2 * static_cast<size_t>(toSeconds * 48000.0));
  Level l;
  for (size_t i = a; i < b; ++i) {
    l.peak = std::max(l.peak, std::fabs(s[i]));
    l.rms += static_cast<double>(s[i]) * s[i];
  }
  l.rms = b > a ? std::sqrt(l.rms / static_cast<double>(b - a)) : 0.0;
  return l;
}

TEST_F(RunnerAudioTest, LevelOneWithSoundOnSoundsAsItIsPlayed) {
  long winFrame = 0;
  ASSERT_EQ(Run(kWithSound, 8.0, /*untilWon=*/true, "until-won", &winFrame), 0);
  ASSERT_GT(winFrame, 0);
  const double pairing = static_cast<double>(winFrame) / 60.0;  // Reach: won the frame the blobs pair
  ASSERT_GT(pairing, kDigStart + 0.7) << "the blob falls after the stroke";

  long frames = 0;
  ASSERT_EQ(Run(kWithSound, pairing + 1.5, false, "on", &frames), 0);
  const std::vector<float> s = Samples("on");
  ASSERT_EQ(s.size(), 2u * kPerFrame * static_cast<size_t>(frames)) << "800 frames of sound per game frame";
  for (float x : s) {
    ASSERT_TRUE(std::isfinite(x));
    ASSERT_LE(std::fabs(x), 1.0f);
  }
  EXPECT_EQ(Measure(s, 0.0, kSoundOnAt).peak, 0.0f) << "sound is off until the switch";
  EXPECT_GT(Measure(s, 1.2, 1.5).peak, 0.05f) << "the level-start chime";
  EXPECT_EQ(Measure(s, 1.8, kDigStart).peak, 0.0f) << "silence before the first dig";
  const Level scrape = Measure(s, kDigStart + 0.1, kDigStart + 0.55);
  EXPECT_GT(scrape.rms, 0.01) << "the scrape while digging";
  // The stroke ends about 0.63 s after it starts; 0.1 s later the scrape is
  // gone (no other sound until the blob lands).
  const double strokeEnd = kDigStart + 2.5 / 4.0 + 1.0 / 60.0;
  EXPECT_LT(Measure(s, strokeEnd + 0.1, strokeEnd + 0.15).rms, scrape.rms * 0.05);
  // The loudest moment is within a few frames of the pairing.
  const Level around = Measure(s, pairing - 3.0 / 60.0, pairing + 4.0 / 60.0);
  const Level before = Measure(s, strokeEnd + 0.1, pairing - 3.0 / 60.0);
  EXPECT_GT(around.peak, 0.2f);
  EXPECT_GT(around.peak, 3.0f * before.peak);
  EXPECT_GE(around.peak, Measure(s, 0.0, 1e9).peak);
}

TEST_F(RunnerAudioTest, WithSoundOffTheSameLevelIsDigitalSilence) {
  long frames = 0;
  ASSERT_EQ(Run(kSilent, 4.0, false, "off", &frames), 0);
  const std::vector<float> s = Samples("off");
  ASSERT_EQ(s.size(), 2u * kPerFrame * static_cast<size_t>(frames));
  for (float x : s) ASSERT_EQ(x, 0.0f);
}

}  // namespace
}  // namespace sb::tools
