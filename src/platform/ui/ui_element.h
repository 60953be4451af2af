#pragma once
// UiElement: the rectangle of an interface node, in canvas units, relative
// to its parent's rectangle.
//
// Placement, as in the usual anchored layout: the anchor picks a point of the
// parent's rectangle (a corner, an edge's middle or the centre), or the whole
// rectangle (Stretch). The element's pivot (0..1 of its own rectangle) sits
// at that point moved by `anchoredPosition`. Its size is `size`, or with
// Stretch the parent's size plus `size` (so size (0, 0) fills the parent and
// (-40, -40) leaves a 20-unit margin all round).
//   Top anchor, pivot (0.5, 0.5), anchoredPosition (0, -95): the element's
//   centre is 95 units below the middle of the parent's top edge.
//
// The node's localScale and localRotation scale and turn the element (and
// its children) about its pivot; its localPosition is not used. A node below
// a canvas without a UiElement takes its parent's rectangle.

#include <optional>

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Canvas;
class Node;

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

/// An axis-aligned rectangle.
struct UiRect {
  vec2 min{0.0f};
  vec2 max{0.0f};
  vec2 Size() const { return max - min; }
  vec2 Center() const { return 0.5f * (min + max); }
  bool Contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// Where an element is: its rectangle in its own units (pivot at the
/// origin) and the transform from those units to canvas units.
struct UiFrame {
  mat4 toCanvas{1.0f};
  UiRect rect;
  /// The rectangle's bounds in canvas units (after scale and rotation).
  UiRect CanvasBounds() const;
  /// A canvas point in the element's own units.
  vec2 CanvasToLocal(vec2 canvasPoint) const;
};

class UiElement : public ComponentOf<UiElement> {
 public:
  Anchor anchor = Anchor::Center;
  /// Offset of the pivot from the anchor point, canvas units.
  vec2 anchoredPosition{0.0f};
  /// Size, canvas units (with Stretch: added to the parent's size).
  vec2 size{100.0f, 100.0f};
  /// 0..1 of the element's rectangle; scale and rotation turn about it.
  vec2 pivot{0.5f, 0.5f};

  /// The canvas above this node (nearest ancestor with one), or nullptr.
  Canvas* canvas() const;
  /// This element's frame, or nullopt when no canvas is above it.
  std::optional<UiFrame> Frame() const;
};

/// The frame of `child` inside its parent's frame.
UiFrame ChildFrame(const UiFrame& parent, const Node& child);
/// The frame of any node below a canvas (nullopt when there is none).
std::optional<UiFrame> ComputeFrame(const Node& node);
/// The nearest canvas at or above `node`, or nullptr.
Canvas* FindCanvas(const Node& node);

/// True when `node` is visible on the interface: active in the hierarchy
/// and below a running canvas.
bool IsShownOnCanvas(const Node& node);

}  // namespace sb::platform
