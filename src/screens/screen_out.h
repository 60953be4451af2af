#pragma once
// ScreenOut: the end screen, with a touch area over the whole screen and the
// continue control (both bound to the controller's Next by the scene
// builder). The authored screen shows both at once; WaitAndTurnOnContinue
// is the alternative that shows them only 0.75 s after it is started (no
// step of the game starts it).

#include "platform/scene/component.h"

namespace sb::platform {
class Node;
}

namespace sb::screens {

class ScreenOut : public platform::ComponentOf<ScreenOut> {
 public:
  platform::Node* panelTouchGO = nullptr;
  platform::Node* continueGO = nullptr;

  void OnCloned(const platform::CloneMap& map) override;
  /// Timed routine: wait 0.75 s, then switch the touch area and the control on.
  void WaitAndTurnOnContinue();
  /// Lets the touch area and the continue control take touches, or not (the
  /// screen stays shown while the iris finishes closing after the first
  /// press, and a second press must not start the next level twice).
  void SetControlsInteractable(bool on);
};

}  // namespace sb::screens
