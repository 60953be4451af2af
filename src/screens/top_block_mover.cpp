/*
 * Sets the anchored y of its node's element from the screen's height to width ratio, once in Awake
 * and again when Update sees another size.
 */
#include "screens/top_block_mover.h"

#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_element.h"

namespace sb::screens {

float TopBlockMover::AnchoredYFor(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return -95.0f;
  const float aspect = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
  if (aspect <= 1.78f) return -95.0f;
  // The slope is negative, so taller means lower: 1080 x 2160 has aspect 2.0 and gives about
  // -139.5. At 1.78 the added term is 0, so there is no jump.
  return -95.0f + ((aspect - 1.78f) / -0.42f) * 85.0f;
}

void TopBlockMover::Awake() { Apply(); }

void TopBlockMover::Update() {
  const platform::Screen& s = engine().screen();
  if (s.width != appliedWidth_ || s.height != appliedHeight_) Apply();
}

void TopBlockMover::Apply() {
  const platform::Screen& s = engine().screen();
  // Remembered even when the node has no element, so Update does not retry on every frame.
  appliedWidth_ = s.width;
  appliedHeight_ = s.height;
  if (auto* el = node().GetComponent<platform::UiElement>()) el->anchoredPosition.y = AnchoredYFor(s.width, s.height);
}

}  // namespace sb::screens
