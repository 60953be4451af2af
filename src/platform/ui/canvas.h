#pragma once
// Canvas: the root of an interface, drawn after the world in screen space.
//
// The interface is authored in canvas units for a reference resolution
// (1080 x 1920, portrait). Each frame the canvas takes the screen's shape:
// one canvas unit is ScaleFactor() pixels, and the canvas covers the whole
// screen, Size() = screen / ScaleFactor() units, origin at the bottom left.
// With the default scale mode (Expand) the reference rectangle always fits:
// a taller phone gets a taller canvas (1080 x 2376 units on 1080 x 2376
// pixels), a wider window a wider one, and elements anchored to the edges
// follow the edges.
//
// Below the canvas node, each node's rectangle comes from its UiElement
// (ui_element.h); its UiImage, UiText and other UiGraphic components draw
// in hierarchy order (a parent before its children, children in order), so
// later siblings are drawn over earlier ones and take touches first.

#include "platform/scene/component.h"
#include "platform/ui/ui_element.h"
#include "shared/math.h"

namespace sb::platform {

class Gpu;
class Renderer;

enum class CanvasScaleMode {
  Expand,       // scale = min(width ratio, height ratio): the reference always fits
  MatchWidth,   // scale = screen width / reference width
  MatchHeight,  // scale = screen height / reference height
};

/// What interface graphics draw with.
struct UiDrawContext {
  Gpu& gpu;
  Renderer& renderer;
  /// Canvas units to clip space.
  mat4 canvasToClip;
  /// Screen pixels per canvas unit.
  float pixelsPerUnit;
};

class Canvas : public ComponentOf<Canvas> {
 public:
  /// The authored resolution, canvas units.
  vec2 referenceResolution{1080.0f, 1920.0f};
  CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
  /// Canvases draw (and take touches) in ascending order.
  int sortingOrder = 0;

  /// Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  /// The canvas in canvas units (the whole screen; RootFrame, where the
  /// elements are placed and touched, keeps inside the screen's safe area).
  vec2 Size() const;
  /// The canvas's own frame: the rectangle (0, 0)-(Size()) less the screen's
  /// safe-area insets.
  UiFrame RootFrame() const;
  /// Screen pixels (bottom-left origin) to canvas units, and back.
  vec2 ScreenToCanvas(vec2 pixels) const { return pixels / ScaleFactor(); }
  vec2 CanvasToScreen(vec2 units) const { return units * ScaleFactor(); }

  /// Draws the canvas's tree (called by the renderer).
  void Draw(UiDrawContext& ctx);
};

}  // namespace sb::platform
