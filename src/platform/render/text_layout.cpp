/*
 * Places text in two passes. The first decodes the bytes to code points, splits them at '\n' and
 * measures each line in em; the second scales those widths, finds each line's left end and walks a
 * pen along its baseline, emitting quads. Both passes must skip '\r' and add advance and kerning
 * in the same way, or aligned lines would not end where their measured width says. y grows
 * upwards, so later lines have smaller baselines.
 */
#include "platform/render/text_layout.h"

#include <algorithm>

namespace sb::platform {

// The lead byte's high bits tell how many continuation bytes follow, and each of those adds six
// bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is refused here, before its missing bytes could be
    // read.
    bool ok = i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    if (!ok || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so a valid character right after it survives: C3 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

TextLayout LayoutText(Font& font, std::string_view text, float size, TextAlign align, TextVerticalAlign vertical,
                      vec2 boxMin, vec2 boxMax) {
  TextLayout layout;
  std::vector<uint32_t> cps = DecodeUtf8(text);

  // Lines as ranges of code points, and their widths in em.
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  size_t start = 0;
  // Runs one step past the last code point so that the end of the text closes a line too. Empty
  // text gives one line and "a\n" gives two, so lines.size() - 1 below cannot wrap around.
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i < cps.size() && cps[i] != '\n') continue;
    float pen = 0.0f;
    for (size_t k = start; k < i; ++k) {
      if (cps[k] == '\r') continue;
      pen += font.GetGlyph(cps[k]).advance;
      if (k + 1 < i) pen += font.Kerning(cps[k], cps[k + 1]);
    }
    lines.push_back({start, i, pen});
    start = i + 1;
  }
  layout.lineCount = static_cast<int>(lines.size());

  const float lineStep = font.lineHeight() * size;
  // Descent is negative below the baseline, hence the subtraction. With ascent 0.8, descent -0.2,
  // line height 1.2 and size 10, three lines are 10 + 24 = 34 high.
  const float blockHeight = (font.ascent() - font.descent()) * size + lineStep * static_cast<float>(lines.size() - 1);
  float firstBaseline = 0.0f;
  switch (vertical) {
    case TextVerticalAlign::Top:
      firstBaseline = boxMax.y - font.ascent() * size;
      break;
    case TextVerticalAlign::Middle:
      firstBaseline = 0.5f * (boxMin.y + boxMax.y) + 0.5f * blockHeight - font.ascent() * size;
      break;
    case TextVerticalAlign::Bottom:
      firstBaseline = boxMin.y + blockHeight - font.ascent() * size;
      break;
    case TextVerticalAlign::Baseline:
      firstBaseline = 0.5f * (boxMin.y + boxMax.y);
      break;
  }

  float left = 0.0f, right = 0.0f;
  bool any = false;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float width = line.width * size;
    float x = boxMin.x;
    if (align == TextAlign::Center) x = 0.5f * (boxMin.x + boxMax.x) - 0.5f * width;
    if (align == TextAlign::Right) x = boxMax.x - width;
    // The first line sets both ends, because the initial zeros may lie outside the text.
    if (!any || x < left) left = x;
    if (!any || x + width > right) right = x + width;
    any = true;
    float baseline = firstBaseline - lineStep * static_cast<float>(li);
    float pen = x;
    for (size_t k = line.begin; k < line.end; ++k) {
      if (cps[k] == '\r') continue;
      const Glyph& g = font.GetGlyph(cps[k]);
      if (g.hasQuad) {
        TextQuad q;
        q.min = vec2(pen, baseline) + g.offset * size;
        q.max = q.min + g.size * size;
        q.uv = g.uv;
        layout.quads.push_back(q);
      }
      pen += g.advance * size;
      if (k + 1 < line.end) pen += font.Kerning(cps[k], cps[k + 1]) * size;
    }
  }
  layout.boxMin = vec2(left, firstBaseline - lineStep * static_cast<float>(lines.size() - 1) + font.descent() * size);
  layout.boxMax = vec2(right, firstBaseline + font.ascent() * size);
  // Empty text still has one line, whose box would be an ascent and descent high, so it is
  // collapsed to a point.
  if (cps.empty()) {
    vec2 anchor(align == TextAlign::Left    ? boxMin.x
                : align == TextAlign::Right ? boxMax.x
                                            : 0.5f * (boxMin.x + boxMax.x),
                firstBaseline);
    layout.boxMin = layout.boxMax = anchor;
  }
  return layout;
}

}  // namespace sb::platform
