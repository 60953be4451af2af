// The screens and the interface flow: which screen shows, the hint button's
// looks, the end sequence's timing, the controls under a finger and the top
// block's place.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/play_data.h"
#include "level/level_manager.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/diaphragm.h"
#include "presentation/presentation_config.h"
#include "screens/screen_in.h"
#include "screens/screen_in_game.h"
#include "screens/screens_builder.h"
#include "screens/top_block_mover.h"
#include "screens/ui_manager.h"
#include "shared/version.h"
#include "support/gl_fixture.h"

namespace sb::screens {
namespace {

/// The screens of the play scene (no GPU: no pictures), a progress store,
/// a hidden iris and a counter node; the controls count their calls.
class Screens_ : public ::testing::Test {
 protected:
  // The level data and the store are filled before the first frame runs. The iris and the counter
  // start inactive, so a test that later finds them showing knows that the interface flow turned
  // them on.
  void SetUp() override {
    platform::Scene& scene = e_->scene();
    store_ = scene.CreateRoot("PlayDataSP")->AddComponent<game::PlayDataSP>();
    // The store must have made itself the shared `control` instance when it was added. A failed
    // assert in SetUp keeps the test body from running.
    ASSERT_EQ(game::PlayDataSP::control, store_);
    platform::Node* irisNode = scene.CreateRoot("Diaphragm");
    irisNode->SetActive(false);
    iris_ = irisNode->AddComponent<presentation::Diaphragm>();
    iris_->dureeAnim_Part1 = 0.5f;
    counter_ = scene.CreateRoot("BlobCounter");
    counter_->SetActive(false);
    ScreenControls controls;
    // The map creates a missing entry as 0, so an operation that never ran reads as zero calls.
    controls.play = [this] { ++calls_["play"]; };
    controls.hint = [this] { ++calls_["hint"]; };
    controls.reset = [this] { ++calls_["reset"]; };
    controls.skip = [this] { ++calls_["skip"]; };
    controls.next = [this] { ++calls_["next"]; };
    built_ = BuildScreens(*e_, presentation::ScreensLook{}, controls, iris_, counter_);
    ui_ = built_.uiManager;
    SetLevel(GameType::Reach, 7, 2);
    e_.Frames(1);
  }
  // The level data is static and would otherwise reach the next test.
  void TearDown() override { level::LevelManager::data.reset(); }

  // Replaces the level data with a new object and writes the store, but refreshes no screen. A
  // test must show a screen after this call to see the new values.
  void SetLevel(GameType type, int level, int nbHint) {
    auto data = std::make_shared<level::LevelData>();
    data->gameType = type;
    level::LevelManager::data = data;
    store_->level = level;
    store_->nbHint = nbHint;
  }
  /// A tap (down this frame, up the next) at the centre of `node`'s rectangle.
  void Tap(const platform::Node& node) {
    auto frame = platform::ComputeFrame(node);
    ASSERT_TRUE(frame);
    // The layout gives the centre in canvas units, while the input takes screen positions, so it
    // is converted first.
    const vec2 at = built_.canvas->GetComponent<platform::Canvas>()->CanvasToScreen(frame->CanvasBounds().Center());
    e_->input().FingerDown(1, at);
    e_.Frames(1);
    // Sampled between press and release, while the finger is down: 0 means the interface kept the
    // touch from the game.
    gameTouchesWhilePressed_ = e_->input().TouchCount();
    e_->input().FingerUp(1, at);
    e_.Frames(1);
  }

  // Declared first and so destroyed last: the raw pointers below lead into this engine's scene.
  test::TestEngine e_;
  game::PlayDataSP* store_ = nullptr;
  presentation::Diaphragm* iris_ = nullptr;
  platform::Node* counter_ = nullptr;
  Screens built_;
  UIManager* ui_ = nullptr;
  std::map<std::string, int> calls_;
  int gameTouchesWhilePressed_ = -1;
};

TEST_F(Screens_, OneScreenAtATime) {
  EXPECT_EQ(ui_->CurrentScreen(), "none");
  ui_->SetScreenIn();
  EXPECT_EQ(ui_->CurrentScreen(), "start");
  EXPECT_FALSE(ui_->screenInGameGO->activeSelf());
  ui_->SetScreenInGame();
  EXPECT_EQ(ui_->CurrentScreen(), "ingame");
  EXPECT_FALSE(ui_->screenInGO->activeSelf());
  EXPECT_FALSE(ui_->screenOutGO->activeSelf());
}

TEST_F(Screens_, StartScreenShowsTheStoredLevelInPlainDigits) {
  ui_->SetScreenIn();
  EXPECT_EQ(built_.screenIn->levelNbTxt->text, "7");
  // The level changes while the start screen is up. The test leaves the screen and comes back,
  // because the number is only required to be right when the screen is shown again.
  store_->level = 12;
  ui_->SetScreenInGame();
  ui_->SetScreenIn();
  EXPECT_EQ(built_.screenIn->levelNbTxt->text, "12");
}

// The version a player quotes with a bug report: small, in the start
// screen's bottom-right corner, whole on the screen, clear of the invitation.
TEST_F(Screens_, StartScreenShowsTheVersionSmallInItsCorner) {
  ui_->SetScreenIn();
  e_.Frames(1);
  platform::Node* version = ui_->screenInGO->FindChild("Version");
  ASSERT_NE(version, nullptr);
  auto* text = version->GetComponent<platform::UiText>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, std::string("v") + kVersion);
  EXPECT_LT(text->fontSize, 40.0f);
  EXPECT_TRUE(version->ActiveInHierarchy());
  const vec2 canvas = built_.canvas->GetComponent<platform::Canvas>()->Size();
  auto frame = platform::ComputeFrame(*version);
  ASSERT_TRUE(frame);
  // Canvas bounds grow upwards from the bottom-left corner. The box must lie in the right half and
  // the lowest tenth, with its top edge below the invitation's bottom edge.
  const platform::UiRect box = frame->CanvasBounds();
  EXPECT_GE(box.min.x, canvas.x / 2);
  EXPECT_LE(box.max.x, canvas.x);
  EXPECT_GE(box.min.y, 0.0f);
  EXPECT_LE(box.max.y, canvas.y / 10);
  auto invite = platform::ComputeFrame(*ui_->screenInGO->FindChild("Invite"));
  ASSERT_TRUE(invite);
  EXPECT_LT(box.max.y, invite->CanvasBounds().min.y);
}

// A level's type and hint count, with the look the button must then have. An empty `count` means
// that no number is shown.
struct HintLook {
  const char* name;
  GameType type;
  int nbHint;
  bool visible;
  std::optional<std::string> count;
  bool video;
};

// Screens_ is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class HintButtonLooks : public Screens_, public ::testing::WithParamInterface<HintLook> {};

TEST_P(HintButtonLooks, EachTimeTheInGameScreenIsShown) {
  const HintLook& c = GetParam();
  SetLevel(c.type, 4, c.nbHint);
  ui_->SetScreenInGame();
  const auto s = ui_->HintButton();
  EXPECT_EQ(s.visible, c.visible);
  EXPECT_EQ(s.count, c.count);
  EXPECT_EQ(s.videoIcon, c.video);
  EXPECT_FALSE(s.tickIcon);
}

// With no hints left, the video icon takes the number's place. Descent hides the button even with
// 2 hints in store.
INSTANTIATE_TEST_SUITE_P(Cases, HintButtonLooks,
                         ::testing::Values(HintLook{"freeHints", GameType::Reach, 2, true, "2", false},
                                           HintLook{"fitFreeHints", GameType::Fit, 11, true, "11", false},
                                           HintLook{"noneLeft", GameType::Reach, 0, true, std::nullopt, true},
                                           HintLook{"descentHasNone", GameType::Descent, 2, false, std::nullopt,
                                                    false}),
                         [](const ::testing::TestParamInfo<HintLook>& info) { return std::string(info.param.name); });

TEST_F(Screens_, TakingTheHintShowsTheTickUntilTheNextPlay) {
  SetLevel(GameType::Reach, 4, 2);
  ui_->SetScreenInGame();
  store_->nbHint = 1;  // the controller spends one, then calls TakeHint
  ui_->TakeHint();
  // `s` holds the state at the moment of the call, so it has to be fetched again after each change
  // of screen.
  auto s = ui_->HintButton();
  EXPECT_TRUE(s.tickIcon);
  EXPECT_FALSE(s.count);
  EXPECT_FALSE(s.videoIcon);
  // A restart keeps the in-game screen: the tick stays.
  e_.Frames(5);
  EXPECT_TRUE(ui_->HintButton().tickIcon);
  // The next level's Play shows the screen again.
  ui_->SetScreenIn();
  ui_->SetScreenInGame();
  s = ui_->HintButton();
  EXPECT_FALSE(s.tickIcon);
  EXPECT_EQ(s.count, "1");

  // The second round starts from zero hints, where the tick must replace the video icon instead of
  // a number.
  SetLevel(GameType::Reach, 5, 0);
  ui_->SetScreenIn();
  ui_->SetScreenInGame();
  ASSERT_TRUE(ui_->HintButton().videoIcon);
  ui_->TakeHint();
  EXPECT_TRUE(ui_->HintButton().tickIcon);
  EXPECT_FALSE(ui_->HintButton().videoIcon);
}

TEST_F(Screens_, AWinShowsNoScreenForThreeQuartersOfASecondThenTheEndScreen) {
  ui_->SetScreenInGame();
  iris_->SetDiaphragmReach({vec2(0.0f)});
  ui_->SetScreenOutPart1();
  EXPECT_TRUE(iris_->Visible()) << "the iris starts closing at once";
  // At 60 frames a second, 0.75 s is 45 frames. Frames 1 to 44 must show no screen, and the two
  // frames after the loop leave one spare for rounding in the summed time.
  for (int f = 1; f <= 44; ++f) {
    e_.Frames(1);
    ASSERT_EQ(ui_->CurrentScreen(), "none") << "frame " << f;
  }
  e_.Frames(2);
  EXPECT_EQ(ui_->CurrentScreen(), "end");
  ui_->SetScreenOutPart2();
  e_.Frames(30);
  EXPECT_FALSE(iris_->Visible()) << "part 2 closes the iris and hides it";
}

TEST_F(Screens_, ALevelThatMovesOnCancelsAWaitingEndScreen) {
  ui_->SetScreenOutPart1();
  // Ten frames are well inside the 45-frame wait. The 60 that follow run past its end, so an end
  // screen that was not cancelled would have appeared by then.
  e_.Frames(10);
  ui_->SetScreenIn();
  e_.Frames(60);
  EXPECT_EQ(ui_->CurrentScreen(), "start");
  EXPECT_FALSE(ui_->screenOutGO->activeSelf()) << "no end screen over the next level's start";
}

TEST_F(Screens_, TheDescentCounterIsShownAndHidden) {
  ui_->ShowBlobCounter();
  EXPECT_TRUE(counter_->activeSelf());
  ui_->HideBlobCounter();
  EXPECT_FALSE(counter_->activeSelf());
}

TEST_F(Screens_, ControlsRunTheirOperationAndKeepTheirFingerFromTheGame) {
  ui_->SetScreenIn();
  Tap(built_.playButton->node());
  EXPECT_EQ(calls_["play"], 1);
  EXPECT_EQ(gameTouchesWhilePressed_, 0) << "a tap on the start screen digs nothing";

  ui_->SetScreenInGame();
  ScreenInGame& game = *built_.screenInGame;
  // The animators are in button order: restart, hint, skip. The size is asserted before they are
  // indexed.
  ASSERT_EQ(game.anim.size(), 3u);
  struct Control {
    platform::UiButton* button;
    const char* op;
    platform::Animator* anim;
  };
  for (const Control& c :
       {Control{built_.restartButton, "reset", game.anim[0]}, Control{built_.hintButton, "hint", game.anim[1]},
        Control{built_.skipButton, "skip", game.anim[2]}}) {
    const auto at = built_.canvas->GetComponent<platform::Canvas>()->CanvasToScreen(
        platform::ComputeFrame(c.button->node())->CanvasBounds().Center());
    // Press and release are written out here instead of calling Tap, because the bump and the zero
    // count must be checked while the finger is still down.
    e_->input().FingerDown(1, at);
    e_.Frames(1);
    EXPECT_EQ(c.anim->currentClip(), "bump") << c.op << " bumps when pressed";
    EXPECT_EQ(e_->input().TouchCount(), 0) << c.op;
    EXPECT_EQ(calls_[c.op], 0) << c.op << " waits for the release";
    e_->input().FingerUp(1, at);
    e_.Frames(1);
    EXPECT_EQ(calls_[c.op], 1) << c.op;
  }

  ui_->SetScreenOutPart1();
  // Fifty frames outlast the 45-frame wait, so the end screen is up before it is tapped.
  e_.Frames(50);
  Tap(built_.continueButton->node());
  EXPECT_EQ(calls_["next"], 1);
  // The touch area runs the same operation as the continue button, so the count goes from 1 to 2.
  Tap(built_.endTouchArea->node());
  EXPECT_EQ(calls_["next"], 2);
  EXPECT_EQ(calls_["play"], 1) << "the hidden start screen takes no touch";

  // Once the controller moves on (part 2), the end screen takes no more
  // presses until the next win.
  ui_->SetScreenOutPart2();
  Tap(built_.continueButton->node());
  EXPECT_EQ(calls_["next"], 2);
  // A new win must make the end screen take presses again, so the same tap now raises the count
  // from 2 to 3.
  ui_->SetScreenInGame();
  ui_->SetScreenOutPart1();
  e_.Frames(50);
  Tap(built_.continueButton->node());
  EXPECT_EQ(calls_["next"], 3);
}

// A screen size in pixels and the anchored y the top block must get on it.
struct TopCase {
  int width, height;
  float y;
};

class TopBlock : public ::testing::TestWithParam<TopCase> {};

TEST_P(TopBlock, MovesDownOnTallScreens) {
  const TopCase& c = GetParam();
  // The formula is checked on its own first, then through the component on an engine of the same
  // size, so a failure tells which of the two is wrong.
  EXPECT_NEAR(TopBlockMover::AnchoredYFor(c.width, c.height), c.y, 1e-3f);
  test::TestEngine e({.width = c.width, .height = c.height});
  platform::Node* block = e->scene().CreateRoot("Canvas")->CreateChild("TopBlock");
  auto* el = block->AddComponent<platform::UiElement>();
  el->anchor = platform::Anchor::Top;
  el->anchoredPosition = vec2(40.0f, -95.0f);
  // No frame is run after this, so the mover must place the block as soon as it is added. It may
  // change y only; x stays at 40.
  block->AddComponent<TopBlockMover>();
  EXPECT_NEAR(el->anchoredPosition.y, c.y, 1e-3f);
  EXPECT_EQ(el->anchoredPosition.x, 40.0f);
}

// The values fit a straight line in height / width, from -95 at 1.78 to -180 at 2.2. For 1000 x
// 2000 the ratio is 2.0, (2.0 - 1.78) / (2.2 - 1.78) = 0.5238, and -95 - 85 * 0.5238 = -139.52.
// Ratios below 1.78, such as 1.7778 and 1.6667, keep -95.
INSTANTIATE_TEST_SUITE_P(Screens, TopBlock,
                         ::testing::Values(TopCase{1080, 1920, -95.0f},      // 1.7778
                                           TopCase{1080, 1800, -95.0f},      // wider than 16:9
                                           TopCase{1000, 2000, -139.5238f},  // 2.0
                                           TopCase{1080, 2376, -180.0f}));   // 2.2

}  // namespace
}  // namespace sb::screens
