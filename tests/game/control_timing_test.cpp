// What a control starts, counted in frames from the frame that handled the
// press (the release over the button, where onClick fires) to the first
// frame that shows each effect: the real play scene with its screens on the
// headless GPU, pressed by a finger, and the same presses from a runner
// script. Frames last 1/60 s, so a wait of s seconds is 60 s frames.

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/game_fixture.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "presentation/diaphragm.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::PlaySceneFixture;

// reach_basic with its first hint stroke shown 1.5 s after the hint is taken.
json SlowHintLevel() {
  json level = testing::FixtureLevel("reach_basic.json");
  for (json& group : level["tree"]["children"]) {
    if (group["name"] != "Hint") continue;
    for (json& stroke : group["children"]) {
      if (stroke["stroke"]["strokeIndex"] == 0) stroke["stroke"]["timeBeforeStroke"] = 1.5;
    }
  }
  return level;
}

enum class Level { WinsAlone, SlowHint };

struct Case {
  const char* what;
  Level level;
  /// Screen to reach before the press ("end" waits for the end screen's
  /// controls; "none" presses nothing and counts from the win).
  const char* before;
  /// The node of the button pressed (nullptr: no press, see `before`).
  const char* button;
  /// The effect, seen after a frame.
  std::function<bool(const app::SceneRefs&)> seen;
  int frames;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::string Screen(const app::SceneRefs& r) { return r.uiManager->CurrentScreen(); }

// The node of the interface named `name` that holds a button.
platform::Node* FindButton(platform::Node& node, const std::string& name) {
  if (node.name == name && node.GetComponent<platform::UiButton>() != nullptr) return &node;
  for (const auto& child : node.children()) {
    if (platform::Node* found = FindButton(*child, name)) return found;
  }
  return nullptr;
}

platform::Node* Control(platform::Engine& engine, const std::string& name) {
  platform::Node* canvas = engine.scene().Find("Canvas");
  return canvas != nullptr ? FindButton(*canvas, name) : nullptr;
}

bool ControlShown(const app::SceneRefs& r, const char* name) {
  platform::Node* node = Control(*r.engine, name);
  return node != nullptr && platform::IsShownOnCanvas(*node);
}

class ControlTiming : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    content_ = testing::MakeContentWithEveryLevel(
        c.level == Level::WinsAlone ? "wins" : "hint",
        c.level == Level::WinsAlone ? testing::FixtureLevel("reach_falls_alone.json") : SlowHintLevel());
    PlaySceneFixture::Options o;
    o.content = content_;
    o.gpu = true;
    o.width = 270;
    o.height = 480;
    o.level = 1;
    o.recordScreens = false;
    game_ = std::make_unique<PlaySceneFixture>(o);
  }
  void TearDown() override {
    game_.reset();
    fs::remove_all(content_);
  }

  const app::SceneRefs& refs() { return game_->refs(); }

  // A finger down on the centre of the named button in one frame and up in
  // the next, which handles the press.
  void Tap(const char* name) {
    platform::Node* node = Control(game_->engine(), name);
    ASSERT_NE(node, nullptr) << name;
    ASSERT_NE(node->GetComponent<platform::UiButton>(), nullptr) << name;
    ASSERT_TRUE(platform::IsShownOnCanvas(*node)) << name << " is not shown";
    auto frame = platform::ComputeFrame(*node);
    ASSERT_TRUE(frame);
    const vec2 at = platform::FindCanvas(*node)->CanvasToScreen(frame->CanvasBounds().Center());
    game_->engine().input().FingerDown(1, at);
    game_->Frames(1);
    game_->engine().input().FingerUp(1, at);
    game_->Frames(1);
  }

  // Frames until `seen` holds, counted from the frame just run.
  int FramesUntil(const std::function<bool(const app::SceneRefs&)>& seen, int limit = 300) {
    for (int n = 0; n <= limit; ++n) {
      if (seen(refs())) return n;
      game_->Frames(1);
    }
    return -1;
  }

  // Where each case presses: the in-game screen of level 1, or the end screen
  // once its controls are up.
  void Reach(const char* screen) {
    game_->Frames(1);
    if (std::string(screen) == "none") return;
    if (std::string(screen) == "end") {
      ASSERT_GE(FramesUntil([](const app::SceneRefs& r) { return ControlShown(r, "Continue"); }), 0);
      return;
    }
    Tap("PlayArea");
    ASSERT_EQ(Screen(refs()), "ingame");
    game_->Frames(3);
  }

  fs::path content_;
  std::unique_ptr<PlaySceneFixture> game_;
};

TEST_P(ControlTiming, FramesFromThePressToTheEffect) {
  const Case& c = GetParam();
  Reach(c.before);
  if (c.button != nullptr) {
    Tap(c.button);
  } else {
    ASSERT_GE(FramesUntil([](const app::SceneRefs& r) { return r.master->nbWins > 0; }), 0);
  }
  EXPECT_EQ(FramesUntil(c.seen), c.frames) << c.what;
}

bool TerrainCopied(const app::SceneRefs& r) { return r.terrain.store->initialized; }
bool IrisAt(const app::SceneRefs& r, float d) { return r.diaphragm->Visible() && r.diaphragm->Distance() == d; }

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTiming,
    ::testing::Values(
        Case{"next: the next level's start screen 0.25 s later", Level::WinsAlone, "end", "Continue",
             [](const app::SceneRefs& r) { return Screen(r) == "start"; }, 15},
        Case{"next: the iris's closing part shows its first value in the press's frame", Level::WinsAlone, "end",
             "Continue", [](const app::SceneRefs& r) { return IrisAt(r, 0.5f); }, 0},
        Case{"next: the iris's closing part is one step on a frame later", Level::WinsAlone, "end", "Continue",
             [](const app::SceneRefs& r) { return r.diaphragm->Distance() < 0.45f; }, 1},
        Case{"next: the iris is closed and hidden after its 0.25 s", Level::WinsAlone, "end", "Continue",
             [](const app::SceneRefs& r) { return !r.diaphragm->Visible(); }, 15},
        Case{"win: the iris's first part shows its first value in the win's frame", Level::WinsAlone, "none", nullptr,
             [](const app::SceneRefs& r) { return IrisAt(r, 10.0f); }, 0},
        Case{"win: the end screen 0.75 s later", Level::WinsAlone, "none", nullptr,
             [](const app::SceneRefs& r) { return Screen(r) == "end"; }, 45},
        Case{"hint: the first stroke 1.5 s later", Level::SlowHint, "ingame", "Hint",
             [](const app::SceneRefs& r) { return r.hintPlayer->strokeActive; }, 90},
        Case{"hint: the terrain's CPU copy two frames later", Level::SlowHint, "ingame", "Hint", TerrainCopied, 2},
        Case{"retry: the terrain's CPU copy two frames later", Level::SlowHint, "ingame", "Restart", TerrainCopied, 2},
        Case{"skip: the next level's start screen at once", Level::SlowHint, "ingame", "Skip",
             [](const app::SceneRefs& r) { return Screen(r) == "start"; }, 0},
        Case{"skip: the terrain's CPU copy two frames later", Level::SlowHint, "ingame", "Skip", TerrainCopied, 2}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace sb::game
