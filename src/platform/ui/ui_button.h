#pragma once
// UiButton: a control on an interface node, hit-tested against its
// element's rectangle.
//
// A touch that begins inside a shown, interactable button presses it: the
// finger is claimed (Input::Claim), so the game's touch list never sees it,
// and `onPress` fires at once. When that finger is lifted still inside the
// rectangle, `onClick` fires; lifted outside, cancelled, or the button
// switched off meanwhile, it does not. So the operation a button stands for
// (play, hint, reset, skip, next) goes in onClick and runs on release over
// the button; a press effect (the "bump" animation) goes in onPress.
// Touches are handled at the start of the frame, right after input is read,
// before any fixed step or per-frame step; the top-most control under the
// finger (last drawn) takes it.

#include <functional>

#include "platform/scene/component.h"

namespace sb::platform {

class Input;
class Scene;

class UiButton : public ComponentOf<UiButton> {
 public:
  /// Fires on release over the button.
  std::function<void()> onClick;
  /// Fires when a touch begins on the button.
  std::function<void()> onPress;
  /// A button that is not interactable lets touches through to the game.
  bool interactable = true;

  UiButton() = default;
  UiButton(const UiButton& other)
      : ComponentOf<UiButton>(other),
        onClick(other.onClick),
        onPress(other.onPress),
        interactable(other.interactable) {}

  /// A finger holds the button down.
  bool pressed() const { return finger_ >= 0; }
  /// That finger is inside the rectangle now.
  bool pressedInside() const { return finger_ >= 0 && inside_; }

  void OnDisable() override { finger_ = -1; }

 private:
  friend void ProcessInterfaceInput(Scene& scene, Input& input);
  int finger_ = -1;
  bool inside_ = false;
};

/// Hit-tests this frame's new touches against the shown controls of every
/// running canvas, claims the fingers that land on one and fires the
/// buttons' callbacks (called by the frame loop after Input::BeginFrame).
void ProcessInterfaceInput(Scene& scene, Input& input);

}  // namespace sb::platform
