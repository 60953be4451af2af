#pragma once
// Interface graphics: the components that draw an interface node's
// rectangle (UiImage: a plain or rounded rectangle, or a picture; UiText:
// text). The canvas calls DrawUi in hierarchy order with the node's frame.

#include <memory>
#include <string>

#include "platform/gpu/material.h"
#include "platform/render/font.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_element.h"
#include "shared/math.h"

namespace sb::platform {

class UiGraphic : public Component {
 public:
  /// RGBA 0..1, times the material's "_Color".
  vec4 color{1.0f};
  /// The look; the renderer's built-in interface material when unset.
  std::shared_ptr<Material> material;

  virtual void DrawUi(UiDrawContext& ctx, const UiFrame& frame) = 0;
};

/// A rectangle of `color`, with rounded corners, or a picture tinted by it.
/// Drawn by shaders/ui_default.glsl: the picture as "_MainTex", the colour as
/// vertex colour, and per draw "_Rect" (centre x, y, half width, half height)
/// and "_Radius" in the element's units; edges are antialiased.
class UiImage : public ComponentOf<UiImage, UiGraphic> {
 public:
  /// The picture; none draws a plain rectangle.
  std::shared_ptr<Sprite> sprite;
  /// Corner radius, canvas units (clamped to half the shorter side).
  float cornerRadius = 0.0f;
  /// Fit the picture inside the rectangle keeping its proportions.
  bool preserveAspect = false;
  /// A touch that begins on this image (while shown) is taken by the
  /// interface and never reaches the game, like a button's.
  bool blocksTouches = false;

  UiImage() = default;
  UiImage(const UiImage& other);
  void DrawUi(UiDrawContext& ctx, const UiFrame& frame) override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

/// Text laid out in the element's rectangle (see text_layout.h for the
/// alignments), drawn from the font's distance atlas.
class UiText : public ComponentOf<UiText, UiGraphic> {
 public:
  /// UTF-8; '\n' breaks lines.
  std::string text;
  /// None: the renderer's default font.
  std::shared_ptr<Font> font;
  /// Em size, canvas units.
  float fontSize = 64.0f;
  TextAlign alignment = TextAlign::Center;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;

  UiText() = default;
  UiText(const UiText& other);
  void DrawUi(UiDrawContext& ctx, const UiFrame& frame) override;
  /// The layout in the element's units for its current frame (nullptr
  /// without a font or a canvas).
  const TextLayout* Layout();

 private:
  const TextLayout* LayoutIn(const UiRect& rect);

  TextMesh text_;
};

}  // namespace sb::platform
