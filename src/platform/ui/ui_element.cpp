/*
 * Places interface nodes by deriving a node's frame from its parent's frame and its own anchor,
 * offset, size, pivot, scale and rotation. ChildFrame does one level; ComputeFrame climbs to the
 * nearest canvas and applies ChildFrame back down the chain, the same steps the canvas takes when
 * it draws. Frames are not stored, so a changed element takes effect at the next call.
 */
#include "platform/ui/ui_element.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/node.h"
#include "platform/ui/canvas.h"

namespace sb::platform {
namespace {

// Gives the anchor as fractions of the parent's rectangle, y upwards. A point anchor has lo equal
// to hi, so only Stretch adds parent size in ChildFrame.
void AnchorRange(Anchor a, vec2* lo, vec2* hi) {
  switch (a) {
    case Anchor::TopLeft:
      *lo = *hi = vec2(0.0f, 1.0f);
      return;
    case Anchor::Top:
      *lo = *hi = vec2(0.5f, 1.0f);
      return;
    case Anchor::TopRight:
      *lo = *hi = vec2(1.0f, 1.0f);
      return;
    case Anchor::Left:
      *lo = *hi = vec2(0.0f, 0.5f);
      return;
    case Anchor::Center:
      *lo = *hi = vec2(0.5f, 0.5f);
      return;
    case Anchor::Right:
      *lo = *hi = vec2(1.0f, 0.5f);
      return;
    case Anchor::BottomLeft:
      *lo = *hi = vec2(0.0f, 0.0f);
      return;
    case Anchor::Bottom:
      *lo = *hi = vec2(0.5f, 0.0f);
      return;
    case Anchor::BottomRight:
      *lo = *hi = vec2(1.0f, 0.0f);
      return;
    case Anchor::Stretch:
      *lo = vec2(0.0f);
      *hi = vec2(1.0f);
      return;
  }
}

}  // namespace

UiRect UiFrame::CanvasBounds() const {
  UiRect out;
  bool first = true;
  // Rotation can make any corner the extreme one: a 100 x 100 square turned by 45 degrees has
  // bounds about 141 wide.
  for (vec2 c : {rect.min, vec2(rect.max.x, rect.min.y), rect.max, vec2(rect.min.x, rect.max.y)}) {
    vec2 p = vec2(toCanvas * vec4(c, 0.0f, 1.0f));
    out.min = first ? p : glm::min(out.min, p);
    out.max = first ? p : glm::max(out.max, p);
    first = false;
  }
  return out;
}

vec2 UiFrame::CanvasToLocal(vec2 canvasPoint) const {
  return vec2(glm::inverse(toCanvas) * vec4(canvasPoint, 0.0f, 1.0f));
}

UiFrame ChildFrame(const UiFrame& parent, const Node& child) {
  const UiElement* e = child.GetComponent<UiElement>();
  Anchor anchor = e ? e->anchor : Anchor::Stretch;
  vec2 offset = e ? e->anchoredPosition : vec2(0.0f);
  vec2 delta = e ? e->size : vec2(0.0f);
  vec2 pivot = e ? e->pivot : vec2(0.5f);
  vec2 lo(0.5f), hi(0.5f);
  AnchorRange(anchor, &lo, &hi);
  vec2 ps = parent.rect.Size();
  vec2 anchorMin = parent.rect.min + lo * ps;
  vec2 anchorMax = parent.rect.min + hi * ps;
  // Stretch with size (-40, -40) in a 1080 x 1920 parent gives 1040 x 1880; a larger negative size
  // stops at zero instead of turning the rectangle inside out.
  vec2 size = glm::max((hi - lo) * ps + delta, vec2(0.0f));
  vec2 at = glm::mix(anchorMin, anchorMax, pivot) + offset;
  mat4 local = glm::translate(mat4(1.0f), vec3(at, 0.0f)) * glm::mat4_cast(child.localRotation);
  local = glm::scale(local, child.localScale);
  UiFrame f;
  f.toCanvas = parent.toCanvas * local;
  f.rect = {-pivot * size, (vec2(1.0f) - pivot) * size};
  return f;
}

Canvas* FindCanvas(const Node& node) {
  for (const Node* n = &node; n != nullptr; n = n->parent()) {
    if (auto* c = n->GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

std::optional<UiFrame> ComputeFrame(const Node& node) {
  std::vector<const Node*> chain;
  const Node* n = &node;
  Canvas* canvas = nullptr;
  for (; n != nullptr; n = n->parent()) {
    // The canvas node stays out of the chain: RootFrame stands for it, so its own scale or element
    // plays no part.
    if ((canvas = n->GetComponent<Canvas>()) != nullptr) break;
    chain.push_back(n);
  }
  if (canvas == nullptr) return std::nullopt;
  UiFrame f = canvas->RootFrame();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = ChildFrame(f, **it);
  return f;
}

bool IsShownOnCanvas(const Node& node) {
  if (!node.ActiveInHierarchy()) return false;
  Canvas* c = FindCanvas(node);
  return c != nullptr && c->IsActiveAndEnabled();
}

Canvas* UiElement::canvas() const { return FindCanvas(node()); }

std::optional<UiFrame> UiElement::Frame() const { return ComputeFrame(node()); }

}  // namespace sb::platform
