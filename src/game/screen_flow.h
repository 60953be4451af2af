#pragma once
// ScreenFlow: what the game controller and the Descent goal ask of the
// interface (the screens sit above the game: their controls call the
// controller). The interface manager implements it.

#include <optional>
#include <string>

namespace sb::game {

class ScreenFlow {
 public:
  virtual ~ScreenFlow() = default;
  /// Hide all screens, show the start screen.
  virtual void SetScreenIn() = 0;
  /// Hide all screens, show the in-game screen.
  virtual void SetScreenInGame() = 0;
  /// Hide all screens, close the iris part way, show the end screen 0.75 s later.
  virtual void SetScreenOutPart1() = 0;
  /// Close the iris fully.
  virtual void SetScreenOutPart2() = 0;
  /// Switch the Descent counter on / off.
  virtual void ShowBlobCounter() = 0;
  virtual void HideBlobCounter() = 0;
  /// The hint button shows its tick.
  virtual void TakeHint() = 0;

  // What the screens show, for the headless runner's state.
  /// "start", "ingame", "end" or "none".
  virtual std::string CurrentScreen() const = 0;
  struct HintButtonState {
    bool visible = false;
    std::optional<std::string> count;  // the text shown, when shown
    bool videoIcon = false;
    bool tickIcon = false;
  };
  virtual HintButtonState HintButton() const = 0;
};

}  // namespace sb::game
