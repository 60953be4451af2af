#pragma once
// UIManager: the three full screens over the level (start, in-game, end),
// one shown at a time, and the end sequence that times the end screen with
// the iris. It is the interface side of game::ScreenFlow: the controller
// switches the screens through it; the screens' controls call the
// controller's operations (bound by the scene builder).
//
// End sequence (SetScreenOutPart1), a timed routine on this node: hide all
// screens, start the iris's part 1, wait 0.75 s, show the end screen. So for
// 0.75 s after a win no screen is shown. Meanwhile the camera frames the
// iris's holes in the room the end screen leaves free: inside the screen's
// edges and below the Continue button (FrameHoles). Showing the start or in-game screen
// cancels an end sequence still waiting, so a level that moved on meanwhile
// never gets a stray end screen. The end screen's controls take one press:
// after SetScreenOutPart2 they ignore touches until the next win.
//
// The level grid opens over the start screen's place (ShowLevels hides the
// start screen and shows the grid; HideLevels the reverse) and is closed by
// every screen switch and by the back key (Input::BackPressed, which it then
// takes; an open settings panel takes it first).

#include <string>

#include "game/screen_flow.h"
#include "platform/scene/component.h"

namespace sb::platform {
class Node;
}
namespace sb::presentation {
class CameraController;
class Diaphragm;
}  // namespace sb::presentation

namespace sb::screens {

class ScreenInGame;
class ScreenOut;

class UIManager : public platform::ComponentOf<UIManager>, public game::ScreenFlow {
 public:
  /// Authored links.
  platform::Node* screenInGO = nullptr;
  platform::Node* screenInGameGO = nullptr;
  platform::Node* screenOutGO = nullptr;
  /// The level grid (optional).
  platform::Node* screenLevelsGO = nullptr;
  ScreenInGame* screenInGame = nullptr;
  /// Behaviour of the end screen (its controls take one press per win).
  ScreenOut* screenOut = nullptr;
  presentation::Diaphragm* diaphragm = nullptr;
  /// Frames the iris's holes at a win (optional).
  presentation::CameraController* cameraController = nullptr;
  /// The Descent counter's node (in the world).
  platform::Node* blobCounterGO = nullptr;

  /// Seconds between the win and the end screen.
  static constexpr float kEndScreenDelay = 0.75f;
  /// The holes keep this many canvas units from the screen's edges and from
  /// the Continue button.
  static constexpr float kHoleMargin = 30.0f;
  /// How far the camera may draw back to fit the holes (times its distance).
  static constexpr float kMaxFrameScale = 1.6f;
  /// How far it may draw back to take in a window of holes that would
  /// otherwise show cut, behind the button or across an edge (FrameWin).
  static constexpr float kMaxRevealScale = 3.5f;

  void SetScreenIn() override;
  void SetScreenInGame() override;
  void SetScreenOutPart1() override;
  /// Moves the camera so that the iris's holes lie in the end screen's
  /// free room (called by SetScreenOutPart1, after the iris's set-up).
  void FrameHoles();
  void SetScreenOutPart2() override;
  void ShowBlobCounter() override;
  void HideBlobCounter() override;
  void TakeHint() override;

  /// From the start screen: the level grid in its place.
  void ShowLevels();
  /// The start screen again.
  void HideLevels();
  /// No screen shown (the level editor takes the whole canvas); the next
  /// SetScreenIn or SetScreenInGame shows one again.
  void HideScreens();
  /// Closes the level grid when it is open; false when it was not.
  bool Back();
  /// The back key closes the level grid.
  void Update() override;

  std::string CurrentScreen() const override;
  HintButtonState HintButton() const override;

 private:
  /// Start, in-game and end screen off, in that order.
  void HideAllScreens();
};

}  // namespace sb::screens
