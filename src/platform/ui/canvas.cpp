/*
 * Works out how many pixels one canvas unit covers, the canvas's size and its safe-area frame,
 * then draws the node tree depth first from that frame. Child frames are derived from their
 * parents on the way down.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_graphic.h"

namespace sb::platform {
namespace {

void DrawTree(UiDrawContext& ctx, const Node& node, const UiFrame& frame) {
  for (const auto& c : node.components()) {
    auto* g = dynamic_cast<UiGraphic*>(c.get());
    if (g != nullptr && g->IsActiveAndEnabled()) g->DrawUi(ctx, frame);
  }
  for (const auto& child : node.children()) {
    // An inactive child cuts off its whole subtree, whereas a disabled graphic skips only itself.
    if (!child->activeSelf()) continue;
    DrawTree(ctx, *child, ChildFrame(frame, *child));
  }
}

}  // namespace

float Canvas::ScaleFactor() const {
  const Screen& s = engine().screen();
  float rw = std::max(referenceResolution.x, 1.0f);
  float rh = std::max(referenceResolution.y, 1.0f);
  float sx = static_cast<float>(std::max(s.width, 1)) / rw;
  float sy = static_cast<float>(std::max(s.height, 1)) / rh;
  switch (scaleMode) {
    case CanvasScaleMode::MatchWidth:
      return sx;
    case CanvasScaleMode::MatchHeight:
      return sy;
    case CanvasScaleMode::Expand:
      break;
  }
  // A 1920 x 1080 window on the 1080 x 1920 reference gives ratios 1.78 and 0.5625; the smaller
  // makes the canvas about 3413 x 1920 units.
  return std::min(sx, sy);
}

vec2 Canvas::Size() const {
  const Screen& s = engine().screen();
  return vec2(static_cast<float>(s.width), static_cast<float>(s.height)) / ScaleFactor();
}

UiFrame Canvas::RootFrame() const {
  // Inside the screen's safe area (pixels, turned to canvas units).
  const SafeArea& a = engine().screen().safeArea;
  const float scale = ScaleFactor();
  const vec2 size = Size();
  // Insets are held to their own half of the canvas, so lo cannot pass hi however large they are.
  const vec2 lo = glm::clamp(vec2(a.left, a.bottom) / scale, vec2(0.0f), 0.5f * size);
  const vec2 hi = glm::clamp(size - vec2(a.right, a.top) / scale, 0.5f * size, size);
  UiFrame f;
  f.rect = {lo, hi};
  return f;
}

void Canvas::Draw(UiDrawContext& ctx) { DrawTree(ctx, node(), RootFrame()); }

}  // namespace sb::platform
