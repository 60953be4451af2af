// sandblobs-cli run, in-process, on the headless GPU: the real scene.json and
// real levels, scripts that play as a player would, and the state object and
// save file the run leaves.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "cli/runner.h"
#include "cli/script.h"
#include "cli/script_player.h"
#include "game/game_fixture.h"
#include "game/save_file.h"
#include "platform/io/files.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() : dir(test::MakeTempDir("runner")) {}
  ~RunnerTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /// A run of `seconds` on a 540 x 960 screen with `script`, writing its
  /// state; returns the exit status.
  int Run(const std::string& script, double seconds, std::optional<int> level = std::nullopt,
          const fs::path& content = {}, bool untilWon = false) {
    CliArgs a;
    a.dataDir = (dir / "data").string();
    a.screenWidth = 540;
    a.screenHeight = 960;
    a.seconds = seconds;
    a.level = level;
    a.untilWon = untilWon;
    a.stateFile = (dir / "state.json").string();
    a.screenshotFile = (dir / "end.png").string();
    a.contentDir = content.string();
    if (!script.empty()) {
      a.scriptFile = (dir / "script.json").string();
      std::ofstream(a.scriptFile) << script;
    }
    return RunGame(a);
  }
  json State() const {
    std::string error;
    auto text = platform::ReadTextFile(dir / "state.json", &error);
    EXPECT_TRUE(text) << error;
    return text ? json::parse(*text, nullptr, false) : json();
  }
  std::optional<game::PlayerData> Saved() const {
    std::string error;
    return game::LoadSaveFile(dir / "data" / std::string(game::kSaveFileName), &error);
  }
  static std::vector<std::string> Events(const json& state) {
    std::vector<std::string> out;
    for (const json& e : state["analytics"]) {
      std::string s = e["event"].get<std::string>();
      if (e.contains("level")) s += " " + e["level"].get<std::string>();
      out.push_back(s);
    }
    return out;
  }

  fs::path dir;
};

// Level_0_R's hint: one stroke from (0, 2) down to (0, -0.5), shown 0.5 s
// after the hint is taken.
constexpr const char* kTraceLevel0 = R"([
  {"t": 0.2, "do": "play"},
  {"t": 0.3, "do": "hint"},
  {"t": 1.0, "do": "touch", "phase": "began", "x": 0, "y": 2.0},
  {"do": "drag", "to": [[0, 2.0], [0, 0.75], [0, -0.5]], "speed": 4},
  {"do": "touch", "phase": "ended", "x": 0, "y": -0.5}
])";

TEST_F(RunnerTest, TracingTheHintOfTheFirstLevelWinsItAndSavesTheNextLevel) {
  ASSERT_EQ(Run(kTraceLevel0, 10.0, std::nullopt, {}, /*untilWon=*/true), 0);
  const json s = State();
  EXPECT_EQ(s["wins"], 1);
  EXPECT_LT(s["time"].get<double>(), 10.0) << "--until-won stops at the win";
  EXPECT_EQ(s["levelName"], "Level_0_R");
  EXPECT_EQ(s["storedLevel"], 2);
  EXPECT_EQ(s["nbHint"], 2);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 2);
  EXPECT_EQ(saved->nbHint, 2);
  for (const json& b : s["blobs"]) EXPECT_EQ(b["state"], 1) << b.dump();
  EXPECT_EQ(Events(s),
            (std::vector<std::string>{"gameStarted 00001", "hint:level00001:selected", "gameFinished 00001"}));
  EXPECT_TRUE(fs::exists(dir / "end.png"));
}

TEST_F(RunnerTest, TheStateObjectHasExactlyItsFields) {
  ASSERT_EQ(Run("", 0.5), 0);
  const json s = State();
  auto keys = [](const json& o) {
    std::set<std::string> k;
    for (auto& [key, v] : o.items()) k.insert(key);
    return k;
  };
  EXPECT_EQ(keys(s), (std::set<std::string>{"time",       "frame",        "storedLevel", "nbHint",      "levelName",
                                            "gameType",   "screen",       "wins",        "replayLevel", "reducedMotion",
                                            "lastImport", "settingsOpen", "diggingOn",   "simulate",    "boundaryWidth",
                                            "camera",     "iris",         "hintButton",  "blobs",       "rigids",
                                            "analytics",  "editor"}));
  EXPECT_EQ(keys(s["editor"]), (std::set<std::string>{"editing", "trying", "name", "proven", "message", "undo"}));
  EXPECT_EQ(s["editor"]["editing"], false);
  EXPECT_EQ(keys(s["camera"]), (std::set<std::string>{"position", "fov"}));
  EXPECT_EQ(keys(s["iris"]), (std::set<std::string>{"visible", "distance"}));
  EXPECT_EQ(keys(s["hintButton"]), (std::set<std::string>{"visible", "count", "videoIcon", "tickIcon"}));
  ASSERT_EQ(s["blobs"].size(), 2u);
  EXPECT_EQ(keys(s["blobs"][0]), (std::set<std::string>{"color", "state", "simulated", "center", "nbPoints"}));
  EXPECT_EQ(s["blobs"][0]["color"], "Blue");
  EXPECT_EQ(s["blobs"][1]["color"], "Pink");
  EXPECT_EQ(s["frame"], 30);
  EXPECT_EQ(s["gameType"], "Reach");
  EXPECT_EQ(s["screen"], "start");
  EXPECT_EQ(s["camera"]["position"], json::array({0.0, 0.0, -10.0}));
}

TEST_F(RunnerTest, LevelIsWrittenIntoTheSaveFileKeepingTheOtherValues) {
  const fs::path content = game::testing::MakeCatalogueContent("level");
  // No save file yet: one is made with the first-start values and level 3.
  ASSERT_EQ(Run("", 0.1, 3, content), 0);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (game::PlayerData{3, 0, false, false, 3}));
  EXPECT_EQ(State()["storedLevel"], 3);
  EXPECT_EQ(State()["levelName"], "Level_AAH_F");

  std::string error;
  ASSERT_TRUE(game::WriteSaveFile(dir / "data" / std::string(game::kSaveFileName),
                                  game::PlayerData{7, 40, true, false, 1}, &error))
      << error;
  ASSERT_EQ(Run("", 0.1, 5, content), 0);
  saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (game::PlayerData{5, 40, true, false, 1}));
  EXPECT_EQ(State()["nbHint"], 1);
  EXPECT_EQ(State()["gameType"], "Descent");
  fs::remove_all(content);
}

TEST_F(RunnerTest, BadInputIsRefusedWithStatus2) {
  // A save file that cannot be read cannot keep its values under --level.
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / std::string(game::kSaveFileName)) << "not a save file";
  EXPECT_EQ(Run("", 0.1, 2), 2);
  fs::remove(dir / "data" / std::string(game::kSaveFileName));
  EXPECT_EQ(Run(R"([{"do": "fly"}])", 0.1), 2);

  // A wrong value in scene.json.
  const fs::path content = game::testing::MakeCatalogueContent("bad-scene");
  fs::remove(content / "scene.json");
  json scene = json::parse(std::ifstream(game::testing::SourceContent() / "scene.json"));
  scene["hints"]["stroke"]["dotSize"] = -1;
  std::ofstream(content / "scene.json") << scene.dump();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("", 0.1, std::nullopt, content), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("hints.stroke.dotSize"), std::string::npos);
  fs::remove_all(content);
}

TEST_F(RunnerTest, ALevelThatCannotBeLoadedStopsTheRunWithStatus2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path content = game::testing::MakeCatalogueContent("no-level-4", {"Level_AAF_F"});
  EXPECT_EXIT(Run("", 1.0, 4, content), ::testing::ExitedWithCode(2), "Level_AAF_F");
  fs::remove_all(content);
}

// A player's whole loop, over a catalogue whose levels not written yet are
// stood in for by the shared fixture levels: start, play, dig a channel by
// hand, win, go on, play, restart, take the hint, skip.
TEST_F(RunnerTest, APlayersWholeLoop) {
  const fs::path content = game::testing::MakeCatalogueContent("loop");
  constexpr const char* kLoop = R"([
    {"t": 0.2, "do": "play"},
    {"t": 0.5, "do": "touch", "phase": "began", "x": 0, "y": 2.0},
    {"do": "drag", "to": [[0, 2.0], [0, -0.6]], "speed": 4},
    {"do": "touch", "phase": "ended", "x": 0, "y": -0.6},
    {"t": 4.0, "do": "next"},
    {"t": 5.0, "do": "play"},
    {"t": 5.5, "do": "reset"},
    {"t": 6.0, "do": "hint"},
    {"t": 6.5, "do": "skip"}
  ])";
  ASSERT_EQ(Run(kLoop, 7.5, std::nullopt, content), 0);
  const json s = State();
  EXPECT_EQ(s["wins"], 1);
  EXPECT_EQ(s["storedLevel"], 3);
  EXPECT_EQ(s["nbHint"], 2);
  EXPECT_EQ(s["levelName"], "Level_AAH_F");
  EXPECT_EQ(s["gameType"], "Fit");
  EXPECT_EQ(s["screen"], "start");
  EXPECT_EQ(Events(s), (std::vector<std::string>{"gameStarted 00001", "gameFinished 00001", "gameStarted 00002",
                                                 "reset:level00002:selected", "hint:level00002:selected",
                                                 "skip:level00002:selected", "gameFinished 00002"}));
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 3);
  std::string error;
  auto lines = platform::ReadTextFile(dir / "data" / "analytics.jsonl", &error);
  ASSERT_TRUE(lines) << error;
  EXPECT_EQ(std::count(lines->begin(), lines->end(), '\n'), 7) << "analytics.jsonl holds the same reports";
  fs::remove_all(content);
}

// A scripted press acts where a finger's release acts, in the frame that runs
// at its time: "next" at 3 s acts in frame 181, whose iris shows the first
// value of its closing part (0.5, one step of 0.1 a frame on in the next), and the next level's start screen comes
// 0.25 s (15 frames) after it, as for a tap.
struct ScriptedNextCase {
  long frames;  // the run's length
  float irisDistance;
  const char* screen;
};

void PrintTo(const ScriptedNextCase& c, std::ostream* os) { *os << c.frames << " frames"; }

class ScriptedNext : public RunnerTest, public ::testing::WithParamInterface<ScriptedNextCase> {};

TEST_P(ScriptedNext, ActsInTheFrameOfItsTimeWithThatFramesClock) {
  const ScriptedNextCase& c = GetParam();
  const fs::path content =
      game::testing::MakeContentWithEveryLevel("scripted-next", game::testing::FixtureLevel("reach_falls_alone.json"));
  ASSERT_EQ(Run(R"([{"t": 3.0, "do": "next"}])", static_cast<double>(c.frames) / 60.0, std::nullopt, content), 0);
  fs::remove_all(content);
  const json s = State();
  ASSERT_EQ(s["frame"], c.frames);
  EXPECT_EQ(s["wins"], 1) << "the level wins by itself before the press";
  EXPECT_NEAR(s["iris"]["distance"].get<double>(), c.irisDistance, 1e-4) << s["iris"].dump();
  EXPECT_EQ(s["screen"], c.screen);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScriptedNext,
                         ::testing::Values(ScriptedNextCase{181, 0.5f, "end"}, ScriptedNextCase{195, -0.9f, "end"},
                                           ScriptedNextCase{196, -1.0f, "start"}));

// Outside input that is not what it should be is refused with status 2 and
// one line, before the run, and loses nothing.
struct HostileCase {
  const char* what;
  std::function<void(const fs::path& dir, CliArgs& a)> make;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class HostileInput : public RunnerTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileInput, IsRefusedWithStatus2AndOneShortLine) {
  CliArgs a;
  a.dataDir = (dir / "data").string();
  a.screenWidth = 64;
  a.screenHeight = 64;
  a.seconds = 0.1;
  GetParam().make(dir, a);
  testing::internal::CaptureStderr();
  const int status = RunGame(a);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_LT(err.size(), 400u) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << "control characters are escaped: " << err;
  for (const char* out : {"out.json", "out.png"}) {
    if (fs::exists(fs::symlink_status(dir / out))) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / out))) << out << " is kept as it was";
    }
  }
}

void Fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput,
                         ::testing::Values(HostileCase{"--state on a FIFO",
                                                       [](const fs::path& d, CliArgs& a) {
                                                         Fifo(d / "out.json");
                                                         a.stateFile = (d / "out.json").string();
                                                       }},
                                           HostileCase{"--screenshot on a FIFO",
                                                       [](const fs::path& d, CliArgs& a) {
                                                         Fifo(d / "out.png");
                                                         a.screenshotFile = (d / "out.png").string();
                                                       }},
                                           HostileCase{"--script a FIFO with no writer",
                                                       [](const fs::path& d, CliArgs& a) {
                                                         Fifo(d / "script.json");
                                                         a.scriptFile = (d / "script.json").string();
                                                       }},
                                           HostileCase{"--script /dev/zero",
                                                       [](const fs::path&, CliArgs& a) { a.scriptFile = "/dev/zero"; }},
                                           HostileCase{"--script of 2 MiB",
                                                       [](const fs::path& d, CliArgs& a) {
                                                         std::ofstream(d / "script.json")
                                                             << "[" << std::string(2 << 20, ' ') << "]";
                                                         a.scriptFile = (d / "script.json").string();
                                                       }},
                                           HostileCase{"an action named with control characters and 10,000 letters",
                                                       [](const fs::path& d, CliArgs& a) {
                                                         std::ofstream(d / "script.json")
                                                             << R"([{"do": "\u001b[2J)" << std::string(10000, 'x')
                                                             << R"("}])";
                                                         a.scriptFile = (d / "script.json").string();
                                                       }}));

// Without --data-dir the run makes a folder of its own with a name no one
// can foresee, and removes it at the end; a link planted under the old
// name (the process id) is never followed.
TEST_F(RunnerTest, TheDefaultDataFolderIsTheRunsOwnAndIsRemoved) {
  // The run makes its folder in a temporary folder of this test's own, so
  // that the folders of other programs running at the same time are not
  // taken for a folder the run left behind.
  const fs::path temp = dir / "tmp";
  fs::create_directories(temp);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  ASSERT_EQ(fs::temp_directory_path(), temp);
  auto runFolders = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(temp)) {
      if (e.path().filename().string().starts_with("sandblobs-run-")) names.insert(e.path().filename().string());
    }
    return names;
  };
  const fs::path planted = temp / ("sandblobs-run-" + std::to_string(::getpid()));
  fs::create_directories(dir / "target");
  fs::create_symlink(dir / "target", planted);
  const auto before = runFolders();
  CliArgs a;
  a.screenWidth = 64;
  a.screenHeight = 64;
  a.seconds = 0.1;
  EXPECT_EQ(RunGame(a), 0);
  EXPECT_EQ(runFolders(), before) << "the run's folder is gone";
  EXPECT_TRUE(fs::is_empty(dir / "target")) << "nothing went through the planted link";
  fs::remove(planted);
  if (oldTmp) {
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// A run whose saves fail (here: a file-size limit smaller than the save
// file) says so and exits 1.
TEST_F(RunnerTest, ARunWhoseSavesFailExitsWithStatus1) {
  CliArgs a;
  a.dataDir = (dir / "data").string();
  a.screenWidth = 64;
  a.screenHeight = 64;
  a.seconds = 0.5;
  a.scriptFile = (dir / "script.json").string();
  std::ofstream(a.scriptFile) << R"([{"t": 0.1, "do": "play"}, {"t": 0.2, "do": "skip"}])";
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 100;  // the save file is 179 bytes
  platform::IgnoreFileSizeSignal();
  ::setrlimit(RLIMIT_FSIZE, &small);
  const int status = RunGame(a);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(status, 1);
}

// A script played by the runner's script player against a play scene of the
// test's own, frame by frame as the runner plays it.
class ScriptedPlay : public ::testing::Test {
 protected:
  ScriptedPlay() {
    game::testing::PlaySceneFixture::Options o;
    o.gpu = true;
    o.width = 270;
    o.height = 480;
    o.level = 1;  // Level_0_R
    o.recordScreens = false;
    game_ = std::make_unique<game::testing::PlaySceneFixture>(o);
  }
  /// Plays `script` (times from the scene's start) for `frames` more frames.
  void Play(const std::string& script, int frames) {
    std::string error;
    auto actions = ParseScript(script, &error);
    ASSERT_TRUE(actions) << error;
    player_ = std::make_unique<ScriptPlayer>(std::move(*actions), game_->engine(), game_->scene());
    More(frames);
  }
  void More(int frames) {
    for (int i = 0; i < frames; ++i, ++frame_) {
      player_->Step(static_cast<double>(frame_) / 60.0);
      game_->Frames(1);
    }
  }
  float Sand(vec2 at) const { return game_->refs().terrain.store->GetSandSDFValuesAtPoint(at).x; }
  int Resets() const {
    const auto r = game_->Reports();
    return static_cast<int>(
        std::count_if(r.begin(), r.end(), [](const std::string& e) { return e.starts_with("reset:"); }));
  }

  std::unique_ptr<game::testing::PlaySceneFixture> game_;
  std::unique_ptr<ScriptPlayer> player_;
  long frame_ = 0;
};

TEST_F(ScriptedPlay, AReleaseAndAPressInOneFrameDigTwoHolesAndNoChannel) {
  const vec2 a(-2.0f, 0.0f), b(2.0f, 0.0f), middle(0.0f, 0.0f);
  Play(R"([{"t": 0.1, "do": "play"}])", 60);  // to 1 s
  ASSERT_GT(Sand(a), 0.0f);
  ASSERT_GT(Sand(middle), 0.0f);
  ASSERT_GT(Sand(b), 0.0f);
  Play(R"([
    {"t": 1.0, "do": "touch", "phase": "began", "x": -2, "y": 0},
    {"t": 1.2, "do": "touch", "phase": "ended", "x": -2, "y": 0},
    {"t": 1.2, "do": "touch", "phase": "began", "x": 2, "y": 0},
    {"t": 1.4, "do": "touch", "phase": "ended", "x": 2, "y": 0}
  ])",
       40);
  EXPECT_LT(Sand(a), 0.0f) << "the first press digs where it is";
  EXPECT_LT(Sand(b), 0.0f) << "the second press digs where it is";
  EXPECT_GT(Sand(middle), 0.0f) << "nothing is dug between them";
}

// A frame takes one control press; a script that asks for many at one
// instant plays them one frame after the other (a reset restarts the level,
// so thousands in one frame held the run up for minutes).
TEST_F(ScriptedPlay, ControlsAtOneInstantActOneAFrame) {
  std::string script = R"([{"t": 0.1, "do": "play"})";
  for (int i = 0; i < 2000; ++i) script += R"(, {"t": 0.2, "do": "reset"})";
  script += "]";
  Play(script, 12);
  EXPECT_EQ(Resets(), 0);
  More(1);  // the frame at 0.2 s
  EXPECT_EQ(Resets(), 1);
  More(29);
  EXPECT_EQ(Resets(), 30);
}

}  // namespace
}  // namespace sb::tools
