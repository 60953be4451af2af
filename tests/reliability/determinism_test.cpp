// Determinism: the same input on the same build gives the same game, bit for
// bit. Across processes: sandblobs-cli run twice with the same script and
// the same data folder contents writes the same --state text (and the same
// save file and analytics.jsonl). In one process: two engines one after the
// other, played by the same random player, move every blob and rigid body
// particle through the same bits in every frame.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "game/game_fixture.h"
#include "game/save_file.h"
#include "level/level_manager.h"
#include "soak.h"
#include "support/gl_fixture.h"
#include "test_scale.h"

namespace sb::reliability {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Digs across the middle of the screen, with a second finger down for a
// while, restarts the level, digs again, takes the hint (where the level has
// one) and digs during its playback.
constexpr const char* kScript = R"([
  {"t": 0.2, "do": "play"},
  {"t": 0.4, "do": "touch", "phase": "began", "x": -2.0, "y": 2.5},
  {"do": "drag", "to": [[-2.0, 2.5], [0.0, 0.0], [2.0, -2.5]], "speed": 6},
  {"do": "touch", "phase": "ended", "x": 2.0, "y": -2.5},
  {"t": 1.8, "do": "touch", "phase": "began", "x": 0.0, "y": 2.5},
  {"do": "touch2", "phase": "began", "x": 1.0, "y": 1.0},
  {"do": "drag", "to": [[0.0, 2.5], [0.0, -1.5], [1.0, -2.0]], "speed": 3},
  {"do": "touch", "phase": "ended", "x": 1.0, "y": -2.0},
  {"do": "touch2", "phase": "ended", "x": 1.0, "y": 1.0},
  {"t": 3.6, "do": "reset"},
  {"t": 3.8, "do": "touch", "phase": "began", "x": 1.5, "y": 2.0},
  {"do": "drag", "to": [[1.5, 2.0], [-1.5, -1.0], [-0.5, -3.0]], "speed": 8},
  {"do": "touch", "phase": "ended", "x": -0.5, "y": -3.0},
  {"t": 5.0, "do": "hint"},
  {"t": 5.6, "do": "touch", "phase": "began", "x": 0.0, "y": 2.0},
  {"do": "drag", "to": [[0.0, 2.0], [0.0, -0.5], [-1.0, -1.5]], "speed": 4},
  {"do": "touch", "phase": "ended", "x": -1.0, "y": -1.5}
])";

class DeterminismTest : public ::testing::Test {
 protected:
  DeterminismTest() : dir(test::MakeTempDir("determinism")) {}
  ~DeterminismTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

struct RunOutput {
  std::string state, save, analytics;
};

TEST_F(DeterminismTest, TheSameScriptGivesTheSameStateTextTwiceInARow) {
  // One level of each type that content/levels holds (the first in the
  // catalogue), played where it is in the catalogue.
  level::LevelManager catalogue;
  catalogue.Awake();
  std::vector<int> levels;
  std::string types;
  for (size_t i = 0; i < catalogue.levelName.size(); ++i) {
    const std::string& name = catalogue.levelName[i];
    if (types.find(name.back()) != std::string::npos) continue;
    if (!fs::exists(game::testing::SourceContent() / "levels" / (name + ".json"))) continue;
    types += name.back();
    levels.push_back(static_cast<int>(i) + 1);
    if (!kOptimisedBuild) break;  // one level is enough where the game runs slowly
  }
  ASSERT_FALSE(levels.empty());
  const fs::path script = dir / "script.json";
  std::ofstream(script) << kScript;
  const fs::path data = dir / "data";

  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level) + " " + catalogue.levelName[static_cast<size_t>(level) - 1]);
    RunOutput out[2];
    for (RunOutput& o : out) {
      // The same data folder, with the same (no) contents, for both runs.
      fs::remove_all(data);
      fs::create_directories(data);
      const fs::path state = dir / "state.json";
      fs::remove(state);
      ChildProcess cli;
      std::string error;
      ASSERT_TRUE(
          cli.Start({SB_SANDBLOBS_CLI, "run", "--data-dir", data.string(), "--level", std::to_string(level), "--screen",
                     "270x480", "--seconds", "7", "--script", script.string(), "--state", state.string()},
                    &error))
          << error;
      ASSERT_TRUE(cli.Wait(std::chrono::seconds(120)));
      ASSERT_EQ(cli.exitStatus(), 0);
      o.state = ReadAll(state);
      o.save = ReadAll(data / std::string(game::kSaveFileName));
      o.analytics = ReadAll(data / "analytics.jsonl");
    }
    ASSERT_FALSE(out[0].state.empty());
    EXPECT_NE(out[0].state.find("\"blobs\""), std::string::npos);
    EXPECT_EQ(out[0].state, out[1].state);
    EXPECT_EQ(out[0].save, out[1].save);
    EXPECT_EQ(out[0].analytics, out[1].analytics);
  }
}

TEST_F(DeterminismTest, TwoEnginesOneAfterTheOtherMoveEveryParticleIdentically) {
  const fs::path content = game::testing::MakeCatalogueContent("determinism");
  SoakOptions options;
  options.content = content;
  options.levels = LevelsThatExist(content);
  options.secondsPerLevel = ByBuild(2.0, 0.75);
  options.pace = ByBuild(6.0, 20.0);
  options.seed = 11;
  options.width = 108;
  options.height = 192;
  options.recordHashes = true;
  const SoakReport first = RunSoak(options);
  const SoakReport second = RunSoak(options);
  fs::remove_all(content);
  for (const std::string& fault : first.faults) ADD_FAILURE() << fault;
  ASSERT_EQ(first.frameHashes.size(), options.levels.size() * std::llround(options.secondsPerLevel * 60));
  ASSERT_EQ(second.frameHashes.size(), first.frameHashes.size());
  for (size_t f = 0; f < first.frameHashes.size(); ++f) {
    ASSERT_EQ(first.frameHashes[f], second.frameHashes[f]) << "the two engines part at frame " << f + 1;
  }
  // The play moved things and changed levels: the hashes follow the world.
  const std::set<uint64_t> distinct(first.frameHashes.begin(), first.frameHashes.end());
  EXPECT_GT(distinct.size(), first.frameHashes.size() / 2);
  EXPECT_GT(first.strokes, 0);
  EXPECT_GT(first.loads, static_cast<int>(options.levels.size()));
}

}  // namespace
}  // namespace sb::reliability
