#pragma once
// The interface of the play scene, built as authored content: one canvas
// (1080 x 1920 reference, portrait) with the three screens and the
// interface manager that switches them.
//
//   start screen   a tap anywhere plays; the level block at the top (the
//                  caption and the level number), the gear button that opens
//                  the settings panel, and the invitation to tap
//   settings panel over every screen, opened by the gear (settings_panel.h)
//   in-game screen the top block: restart, the level's name, hint (with its
//                  badge: the count, the video icon or the tick) and skip
//   end screen     a tap anywhere or the continue button goes on; the title
//                  with its star
//                  and, when the editor is bound, the pencil in the bottom
//                  left corner that opens the level editor
//   level grid     from the start screen's Levels button (top left): the
//                  catalogue's levels with their goal icons, locks on those
//                  not reached, Back to the start screen
// Every button bumps when pressed and runs its control on release over it;
// a finger that lands on a control is the interface's and never digs.
// Icons are pictures painted at 256 pixels, text is drawn from the font's
// distance atlas: both stay sharp at every window size.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "presentation/presentation_config.h"
#include "shared/types.h"

namespace sb::platform {
class Node;
class UiButton;
}  // namespace sb::platform
namespace sb::presentation {
class Diaphragm;
}

namespace sb::screens {

class UIManager;
class ScreenIn;
class ScreenInGame;
class ScreenOut;
class ScreenLevels;
class SettingsPanel;

/// What each control calls: the game controller's operations.
struct ScreenControls {
  std::function<void()> play, hint, reset, skip, next;
  /// The start screen's editor button (no button when unbound).
  std::function<void()> openEditor;
  /// Plays a level of the grid; false for a locked one.
  std::function<bool(int level)> chooseLevel;
  /// The goal of level number `level` (nullopt: unknown).
  std::function<std::optional<GameType>(int level)> goalOf;
  /// Cells of the level grid: levels 1 to nbLevels.
  int nbLevels = 0;
};

struct Screens {
  UIManager* uiManager = nullptr;
  platform::Node* canvas = nullptr;
  ScreenIn* screenIn = nullptr;
  ScreenInGame* screenInGame = nullptr;
  ScreenOut* screenOut = nullptr;
  /// The settings panel (settings_panel.h), opened by the start screen's gear.
  SettingsPanel* settingsPanel = nullptr;
  // The controls, for tests and tools that press them.
  platform::UiButton* playButton = nullptr;
  platform::UiButton* restartButton = nullptr;
  platform::UiButton* hintButton = nullptr;
  platform::UiButton* skipButton = nullptr;
  platform::UiButton* continueButton = nullptr;
  platform::UiButton* endTouchArea = nullptr;
  platform::UiButton* levelsButton = nullptr;
  platform::UiButton* levelsBackButton = nullptr;
  ScreenLevels* screenLevels = nullptr;
  platform::UiButton* settingsButton = nullptr;
  /// The start screen's level editor button (null when none is bound).
  platform::UiButton* editorButton = nullptr;
};

/// Builds the canvas, the screens (all hidden) and the interface manager.
/// `diaphragm` and `blobCounterNode` are the world's iris and counter.
Screens BuildScreens(platform::Engine& engine, const presentation::ScreensLook& look, const ScreenControls& controls,
                     presentation::Diaphragm* diaphragm, platform::Node* blobCounterNode);

}  // namespace sb::screens
