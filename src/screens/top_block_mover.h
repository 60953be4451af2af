#pragma once
// TopBlockMover: on a block of the interface anchored to the top of the
// screen; moves it lower on screens taller than 16:9, clear of notches and
// rounded corners. Its element's anchored y becomes -95 canvas units up to
// aspect 1.78 (height / width) and -95 + ((aspect - 1.78) / -0.42) * 85
// beyond (aspect 2.2 gives -180); x is kept.

#include "platform/scene/component.h"

namespace sb::screens {

class TopBlockMover : public platform::ComponentOf<TopBlockMover> {
 public:
  /// The anchored y for a screen of this size in pixels, canvas units.
  static float AnchoredYFor(int screenWidth, int screenHeight);
  /// Places the block when it is first active.
  void Awake() override;
  /// Places it again when the screen changes shape (a resized window).
  void Update() override;

 private:
  void Apply();
  int appliedWidth_ = 0;
  int appliedHeight_ = 0;
};

}  // namespace sb::screens
