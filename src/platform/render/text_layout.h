#pragma once
// Text layout: places the glyphs of a UTF-8 text, line by line ('\n' breaks
// a line), in a box. The same layout serves world text (a box of zero size
// at the node's origin) and interface text (the element's rectangle).
//
// Horizontal alignment puts each line's left end, centre or right end on the
// box's left edge, centre or right edge. Vertical alignment puts the first
// line's ascent on the top edge (Top), the middle of the block of lines
// (first ascent to last descent) on the box's middle (Middle), the last
// line's descent on the bottom edge (Bottom), or the first baseline on the
// box's middle (Baseline).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/font.h"
#include "shared/math.h"

namespace sb::platform {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom, Baseline };

struct TextQuad {
  vec2 min{0.0f};  // bottom-left, in the box's units
  vec2 max{0.0f};  // top-right
  vec4 uv{0.0f};   // atlas (u0, v0, u1, v1)
};

struct TextLayout {
  std::vector<TextQuad> quads;
  /// The lines' boxes: from the widest line's ends and the first ascent to
  /// the last descent. Empty text gives min == max at the anchor point.
  vec2 boxMin{0.0f};
  vec2 boxMax{0.0f};
  int lineCount = 0;
};

/// Code points of a UTF-8 text; a malformed byte gives U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

/// Lays out `text` at `size` units per em in the box (boxMin, boxMax).
TextLayout LayoutText(Font& font, std::string_view text, float size, TextAlign align, TextVerticalAlign vertical,
                      vec2 boxMin, vec2 boxMax);

}  // namespace sb::platform
