#pragma once
// TextRenderer: text in the world (the Descent counter), laid out in the
// node's xy plane around its origin and drawn from the font's distance atlas
// (sharp at any distance and window size; see font.h).
//
// Without a font the renderer's default font (content/fonts/Comfortaa-Bold.ttf)
// is used; without a material the built-in shaders/text_sdf.glsl. A material
// of one's own receives the atlas as "_MainTex" (distance in alpha, edge at
// 0.5) and the colour as the vertex colour.

#include <memory>
#include <string>

#include "platform/render/font.h"
#include "platform/render/mesh.h"
#include "platform/render/renderable.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_mesh.h"
#include "shared/math.h"

namespace sb::platform {

class TextRenderer : public ComponentOf<TextRenderer, Renderable> {
 public:
  /// UTF-8; '\n' breaks lines.
  std::string text;
  std::shared_ptr<Font> font;
  /// Em size, world units (before the node's scale); capitals are about 0.7 of it.
  float fontSize = 1.0f;
  TextAlign alignment = TextAlign::Center;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
  /// RGBA 0..1, times the material's "_Color".
  vec4 color{1.0f};

  TextRenderer() = default;
  TextRenderer(const TextRenderer& other);

  /// The laid-out text in the node's local units (boxes and glyph quads);
  /// needs a font (this one, or the default font of a running renderer).
  const TextLayout* Layout();

  void Draw(RenderContext& ctx) override;

 private:
  Font* ResolveFont();

  TextMesh text_;
};

}  // namespace sb::platform
