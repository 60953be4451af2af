#pragma once
// TextMesh: the layout and glyph mesh of one piece of text, kept between
// frames and built again only when what they were built from changes (the
// text, font, size, alignments and box for the layout; the layout and the
// colour for the mesh). World text (TextRenderer) and interface text
// (UiText) each keep one.

#include <memory>
#include <string>

#include "platform/render/font.h"
#include "platform/render/mesh.h"
#include "platform/render/text_layout.h"
#include "shared/math.h"

namespace sb::platform {

class TextMesh {
 public:
  TextMesh() = default;
  /// A copy starts empty (a copied text lays itself out again).
  TextMesh(const TextMesh&) {}
  TextMesh& operator=(const TextMesh&) { return *this = TextMesh(); }
  TextMesh(TextMesh&&) = default;
  TextMesh& operator=(TextMesh&&) = default;

  /// The layout of `text` at `size` units per em in the box (boxMin, boxMax).
  const TextLayout& Layout(Font& font, const std::string& text, float size, TextAlign align, TextVerticalAlign vertical,
                           vec2 boxMin, vec2 boxMax);
  /// The glyph quads of the last layout, in `color`.
  Mesh& GlyphMesh(vec4 color);
  /// The font of the last layout (nullptr before the first).
  Font* font() const { return font_; }

 private:
  TextLayout layout_;
  bool hasLayout_ = false;
  std::string text_;
  Font* font_ = nullptr;
  float size_ = 0.0f;
  TextAlign align_ = TextAlign::Center;
  TextVerticalAlign vertical_ = TextVerticalAlign::Middle;
  vec2 boxMin_{0.0f}, boxMax_{0.0f};
  bool meshCurrent_ = false;
  vec4 meshColor_{-1.0f};
  std::shared_ptr<Mesh> mesh_;
};

/// Fills `mesh` with one quad per glyph of `layout` in the plane z = 0.
void BuildTextMesh(const TextLayout& layout, vec4 color, Mesh& mesh);

}  // namespace sb::platform
