// The settings panel: the gear on the start screen, the switches saved into
// the progress store at once (and nothing else changed), the ways it closes,
// and what it holds back while open (the world's fixed steps, the game's
// touches).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/play_data.h"
#include "game/save_file.h"
#include "level/level_manager.h"
#include "platform/io/files.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "presentation/diaphragm.h"
#include "presentation/presentation_config.h"
#include "screens/screens_builder.h"
#include "screens/settings_panel.h"
#include "screens/ui_manager.h"
#include "support/gl_fixture.h"

namespace sb::screens {
namespace {

namespace fs = std::filesystem;

/// Counts the fixed steps it is given.
class StepCounter : public platform::ComponentOf<StepCounter> {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

/// The screens over a progress store that starts from `stored` (or a first
/// start), the start screen shown.
class SettingsPanel_ : public ::testing::Test {
 protected:
  void Build(const game::PlayerData* stored) {
    if (stored != nullptr) {
      std::string error;
      ASSERT_TRUE(platform::WriteFileAtomic(SavePath(), game::WritePlayerData(*stored), &error)) << error;
    }
    platform::Scene& scene = e_->scene();
    store_ = scene.CreateRoot("PlayDataSP")->AddComponent<game::PlayDataSP>();
    platform::Node* irisNode = scene.CreateRoot("Diaphragm");
    irisNode->SetActive(false);
    auto* iris = irisNode->AddComponent<presentation::Diaphragm>();
    platform::Node* counter = scene.CreateRoot("BlobCounter");
    counter->SetActive(false);
    ScreenControls controls;
    controls.play = [this] { ++plays_; };
    built_ = BuildScreens(*e_, presentation::ScreensLook{}, controls, iris, counter);
    steps_ = scene.CreateRoot("Steps")->AddComponent<StepCounter>();
    auto data = std::make_shared<level::LevelData>();
    level::LevelManager::data = data;
    built_.uiManager->SetScreenIn();
    panel_ = built_.settingsPanel;
    e_.Frames(1);
  }
  void TearDown() override { level::LevelManager::data.reset(); }

  fs::path SavePath() const { return e_.dataDir() / "kezc9de32XC2.dat"; }
  game::PlayerData Saved() const {
    std::string error;
    auto d = game::LoadSaveFile(SavePath(), &error);
    EXPECT_TRUE(d) << error;
    return d ? *d : game::PlayerData{};
  }
  vec2 CentreOf(const platform::Node& node) const {
    auto frame = platform::ComputeFrame(node);
    EXPECT_TRUE(frame);
    return built_.canvas->GetComponent<platform::Canvas>()->CanvasToScreen(frame->CanvasBounds().Center());
  }
  /// A tap at `at` (screen pixels): down one frame, up the next. Returns how
  /// many touches the game saw while the finger was down.
  int Tap(vec2 at) {
    e_->input().FingerDown(1, at);
    e_.Frames(1);
    const int seen = e_->input().TouchCount();
    e_->input().FingerUp(1, at);
    e_.Frames(1);
    return seen;
  }
  platform::Node& Gear() const { return built_.settingsButton->node(); }
  platform::Node& RowNode(const std::string& name) const { return panel_->Row(name)->button->node(); }
  bool SoundOffBadgeShown() const { return Gear().FindChild("SoundOff")->ActiveInHierarchy(); }

  test::TestEngine e_;
  game::PlayDataSP* store_ = nullptr;
  Screens built_;
  SettingsPanel* panel_ = nullptr;
  StepCounter* steps_ = nullptr;
  int plays_ = 0;
};

TEST_F(SettingsPanel_, FirstStartKeepsTodaysBytesAndTheGearInvitesToTurnSoundOn) {
  Build(nullptr);
  EXPECT_EQ(platform::ReadFile(SavePath(), nullptr), game::WritePlayerData(game::PlayerData::FirstStart()));
  EXPECT_TRUE(Gear().ActiveInHierarchy());
  EXPECT_TRUE(SoundOffBadgeShown());
  EXPECT_FALSE(panel_->IsOpen());
  // Opening and closing without touching a switch writes nothing new.
  Tap(CentreOf(Gear()));
  ASSERT_TRUE(panel_->IsOpen());
  EXPECT_EQ(plays_, 0) << "the gear is not the play control";
  e_->input().PressBack();
  e_.Frames(1);
  EXPECT_FALSE(panel_->IsOpen());
  EXPECT_EQ(platform::ReadFile(SavePath(), nullptr), game::WritePlayerData(game::PlayerData::FirstStart()));
}

struct SwitchCase {
  const char* row;
  game::PlayerData stored;
  game::PlayerData afterOneTap;
};

class SettingsSwitches : public SettingsPanel_, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitches, ATapSavesAtOnceAndLeavesTheOtherValues) {
  const SwitchCase& c = GetParam();
  Build(&c.stored);
  Tap(CentreOf(Gear()));
  ASSERT_TRUE(panel_->IsOpen());
  Tap(CentreOf(RowNode(c.row)));
  EXPECT_TRUE(panel_->IsOpen()) << "a tap on a row keeps the panel open";
  EXPECT_EQ(Saved(), c.afterOneTap);
  EXPECT_EQ(store_->Values(), c.afterOneTap);
  EXPECT_EQ(SoundOffBadgeShown(), !c.afterOneTap.soundOn);
  EXPECT_EQ(panel_->Row(c.row)->knob->anchoredPosition.x,
            panel_->Row(c.row)->row.get() ? panel_->knobOnX : panel_->knobOffX);
  // A second tap gives the stored values back, byte for byte.
  Tap(CentreOf(RowNode(c.row)));
  EXPECT_EQ(platform::ReadFile(SavePath(), nullptr), game::WritePlayerData(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsSwitches,
                         ::testing::Values(SwitchCase{"sound", {1, 0, false, false, 3}, {1, 0, false, true, 3}},
                                           SwitchCase{"vibration", {1, 0, false, false, 3}, {1, 0, true, false, 3}},
                                           SwitchCase{"sound", {57, 1234, true, true, 0}, {57, 1234, true, false, 0}},
                                           SwitchCase{"vibration", {9, -3, true, true, 12}, {9, -3, false, true, 12}}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.row) + std::to_string(info.index);
                         });

enum class Closer { CloseButton, TapOutside, Escape };

std::string CloserName(Closer c) {
  switch (c) {
    case Closer::CloseButton:
      return "closeButton";
    case Closer::TapOutside:
      return "tapOutside";
    case Closer::Escape:
      break;
  }
  return "escape";
}

class SettingsClosing : public SettingsPanel_, public ::testing::WithParamInterface<Closer> {};

TEST_P(SettingsClosing, ThePanelClosesAndTheWorldGoesOn) {
  Build(nullptr);
  Tap(CentreOf(Gear()));
  ASSERT_TRUE(panel_->IsOpen());
  // While open: no fixed step, no touch for the game, the card's taps keep
  // it open, and the play control under the backdrop is not reached.
  const int before = steps_->steps;
  e_.Frames(5);
  EXPECT_EQ(steps_->steps, before);
  EXPECT_EQ(Tap(CentreOf(*panel_->node().FindChild("Card"))), 0);
  EXPECT_TRUE(panel_->IsOpen());
  const vec2 corner(20.0f, 20.0f);  // outside the card, over the play area
  switch (GetParam()) {
    case Closer::CloseButton:
      EXPECT_EQ(Tap(CentreOf(*panel_->node().FindChild("Card")->FindChild("Close"))), 0);
      break;
    case Closer::TapOutside:
      EXPECT_EQ(Tap(corner), 0);
      break;
    case Closer::Escape:
      e_->input().PressBack();
      e_.Frames(1);
      EXPECT_FALSE(e_->input().BackPressed()) << "the panel takes the back key";
      break;
  }
  EXPECT_FALSE(panel_->IsOpen());
  EXPECT_EQ(plays_, 0);
  // A tap closes it at the start of the frame its finger is lifted in, which
  // then steps.
  EXPECT_LE(steps_->steps, before + 1);
  const int atClose = steps_->steps;
  e_.Frames(3);
  EXPECT_EQ(steps_->steps, atClose + 3);
  // Closed, a tap plays again and the back key is left to the backend.
  Tap(corner);
  EXPECT_EQ(plays_, 1);
  e_->input().PressBack();
  e_.Frames(1);
  EXPECT_TRUE(e_->input().BackPressed());
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsClosing,
                         ::testing::Values(Closer::CloseButton, Closer::TapOutside, Closer::Escape),
                         [](const ::testing::TestParamInfo<Closer>& info) { return CloserName(info.param); });

}  // namespace
}  // namespace sb::screens
