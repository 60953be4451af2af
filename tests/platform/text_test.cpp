// Fonts and text layout, without a GPU, and the font's atlas texture.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gpu/gl.h"
#include "platform/gpu/texture.h"
#include "platform/render/font.h"
#include "platform/render/text_layout.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// Checks that a font file loads, that its glyphs are baked into one shared atlas, that the atlas
// texture keeps up with it, and that text is decoded and laid out as quads. The helper here loads
// a real font from the test content, and the tests that use it stop early when it returns null.
// GetGlyph bakes on request, so the order of GetGlyph and AtlasTexture calls decides what a
// texture refresh has to upload. The atlas texture test starts an engine with a GPU; the others
// work on the font and the text alone.
std::shared_ptr<Font> Comfortaa() {
  std::string error;
  auto font = Font::Load(std::filesystem::path(SB_TEST_CONTENT) / "fonts" / "Comfortaa-Bold.ttf", &error);
  EXPECT_TRUE(font) << error;
  return font;
}

TEST(FontTest, UnreadableFontsAreRefusedWithTheirName) {
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
  EXPECT_NE(error.find("font.ttf"), std::string::npos) << error;
  // Neither an empty buffer nor 64 equal bytes can be parsed as a font, so both must give null and
  // an error that names the font.
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(64, 0x41)}) {
    // Cleared in each round, so that a message left by the round before can't satisfy the search
    // for the name.
    error.clear();
    EXPECT_EQ(Font::FromBytes(bytes, "junk.ttf", &error), nullptr);
    EXPECT_NE(error.find("junk.ttf"), std::string::npos) << error;
  }
}

TEST(FontTest, GlyphsAreBakedOnceAsDistanceFields) {
  auto font = Comfortaa();
  ASSERT_TRUE(font);
  EXPECT_GT(font->ascent(), 0.5f);
  EXPECT_LT(font->descent(), 0.0f);
  // The reference is held while other glyphs are requested below, so entries must keep their
  // address as the set of glyphs grows.
  const Glyph& o = font->GetGlyph('O');
  ASSERT_TRUE(o.hasQuad);
  EXPECT_GT(o.advance, 0.3f);
  EXPECT_FALSE(font->GetGlyph(' ').hasQuad);
  EXPECT_GT(font->GetGlyph(' ').advance, 0.0f);
  // The atlas holds the glyph's distance field: the middle of the ring of
  // 'O' is far outside (dark), its stroke inside (bright), and somewhere
  // between lies the outline value.
  const auto& atlas = font->atlas();
  // Maps texture coordinates to a texel by truncation. The atlas holds one byte per texel, row
  // after row, kAtlasSize bytes to a row.
  auto at = [&](float u, float v) {
    int x = static_cast<int>(u * Font::kAtlasSize), y = static_cast<int>(v * Font::kAtlasSize);
    return atlas[static_cast<size_t>(y) * Font::kAtlasSize + x];
  };
  float uMid = 0.5f * (o.uv.x + o.uv.z), vMid = 0.5f * (o.uv.y + o.uv.w);
  EXPECT_LT(at(uMid, vMid), 100) << "the counter of the O";
  uint8_t maxOnRow = 0;
  // Steps a quarter of a texel at a time, so truncation in the lookup can't skip a texel on the
  // row.
  for (float u = o.uv.x; u < o.uv.z; u += 0.25f / Font::kAtlasSize) maxOnRow = std::max(maxOnRow, at(u, vMid));
  EXPECT_GT(maxOnRow, 160) << "the stroke of the O";
  EXPECT_EQ(at(o.uv.x, o.uv.y), 0) << "the padding corner";
  // Asking again gives the same glyph, not a second bake.
  EXPECT_EQ(&font->GetGlyph('O'), &o);
  EXPECT_EQ(font->GetGlyph('O').uv, o.uv);
}

// Glyphs baked after the atlas texture exists reach it (only their rows are
// uploaded again): the texture equals the atlas in every texel of the rows
// that glyphs fill and the row above them (the rows a draw can read), over
// several shelves of glyphs and a refresh with nothing new.
TEST(FontTest, AtlasTextureFollowsGlyphsAddedLater) {
  // Declared before the font and the texture, so it is destroyed after them and its GL context
  // outlives the texture.
  test::TestEngine engine{{.gpu = true, .width = 8, .height = 8}};
  auto font = Comfortaa();
  ASSERT_TRUE(font);
  font->GetGlyph('A');
  // The texture is created while 'A' is the one glyph requested, so the glyphs requested below can
  // reach it through a refresh alone.
  auto texture = font->AtlasTexture();
  ASSERT_TRUE(texture && texture->valid());
  // Runs over 57 code points, including the six punctuation marks that sit between 'Z' and 'a'.
  for (uint32_t c = 'B'; c <= 'z'; ++c) font->GetGlyph(c);
  for (int refresh = 0; refresh < 2; ++refresh) {
    ASSERT_EQ(font->AtlasTexture(), texture) << "the same texture, refreshed";
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // glReadPixels reads from a framebuffer, not from a texture, so the texture is attached to a
    // temporary one.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->GlHandle(), 0);
    std::vector<uint8_t> rgba(static_cast<size_t>(Font::kAtlasSize) * Font::kAtlasSize * 4);
    // Rows are read back without padding, so texel i starts at byte i * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    const auto& atlas = font->atlas();
    float top = 0.0f;
    for (uint32_t c = 'A'; c <= 'z'; ++c) top = std::max(top, font->GetGlyph(c).uv.w);
    // uv.w is a glyph's upper edge in the atlas. If the highest edge is at row 200, glyphs fill
    // rows up to 199 and the count becomes 201, which takes in the row above them.
    const size_t rows = static_cast<size_t>(top * Font::kAtlasSize) + 1;
    ASSERT_LT(rows, static_cast<size_t>(Font::kAtlasSize) / 2) << "glyphs fill the lower rows";
    size_t differ = 0;
    size_t ink = 0;
    for (size_t i = 0; i < rows * Font::kAtlasSize; ++i) {
      // The distance value is compared with the alpha channel; red, green and blue are not looked
      // at.
      differ += rgba[i * 4 + 3] != atlas[i] ? 1 : 0;
      // Counting bright texels keeps the comparison from passing on a blank atlas and an equally
      // blank texture.
      ink += atlas[i] > 128 ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(ink, 10000u) << "some 60 glyphs";
    EXPECT_GT(font->GetGlyph('z').uv.y, font->GetGlyph('B').uv.w) << "the glyphs fill more than one shelf";
  }
}

TEST(FontTest, MissingCodePointsShowAsQuestionMark) {
  auto font = Comfortaa();
  ASSERT_TRUE(font);
  const Glyph& q = font->GetGlyph('?');
  const Glyph& missing = font->GetGlyph(0x10FFFD);  // a private-use code point
  // Compares contents and not addresses, so the missing code point may have an entry of its own.
  EXPECT_EQ(missing.uv, q.uv);
  EXPECT_EQ(missing.advance, q.advance);
}

TEST(TextLayoutTest, Utf8Decoding) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint32_t> expected;
  };
  // "\xC3\xA9" decodes as 0x03 << 6 | 0x29 = 0xE9. A malformed byte yields one U+FFFD and decoding
  // resumes at the very next byte: the cut-off "\xE2\x82" gives two of them, and the '(' after a
  // stray 0xC3 survives.
  const Case cases[] = {
      {"ascii", "A1 ", {'A', '1', ' '}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"lone continuation", "a\x80z", {'a', 0xFFFD, 'z'}},
      {"cut short", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
      {"bad continuation", "\xC3(", {0xFFFD, '('}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.name;
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
  auto font = Comfortaa();
  ASSERT_TRUE(font);
  // The box is 400 x 200 with its centre at (300, 150), the numbers expected below for Center and
  // Middle. The y axis points up, so Top means hi.y.
  const vec2 lo(100.0f, 50.0f), hi(500.0f, 250.0f);
  const float size = 40.0f;
  for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    for (TextVerticalAlign vertical : {TextVerticalAlign::Top, TextVerticalAlign::Middle, TextVerticalAlign::Bottom}) {
      SCOPED_TRACE(testing::Message() << "align " << static_cast<int>(align) << " vertical "
                                      << static_cast<int>(vertical));
      TextLayout l = LayoutText(*font, "Level 12", size, align, vertical, lo, hi);
      ASSERT_EQ(l.lineCount, 1);
      // "Level 12" has eight characters, and the space gives no quad.
      ASSERT_EQ(l.quads.size(), 7u) << "one quad per visible glyph";
      float width = l.boxMax.x - l.boxMin.x;
      EXPECT_GT(width, 3.0f * size);
      // descent is negative, so subtracting it adds the part below the baseline to the height.
      EXPECT_NEAR(l.boxMax.y - l.boxMin.y, (font->ascent() - font->descent()) * size, 0.01f);
      switch (align) {
        case TextAlign::Left:
          EXPECT_FLOAT_EQ(l.boxMin.x, lo.x);
          break;
        case TextAlign::Center:
          EXPECT_NEAR(0.5f * (l.boxMin.x + l.boxMax.x), 300.0f, 0.01f);
          break;
        case TextAlign::Right:
          EXPECT_NEAR(l.boxMax.x, hi.x, 0.01f);
          break;
      }
      switch (vertical) {
        case TextVerticalAlign::Top:
          EXPECT_NEAR(l.boxMax.y, hi.y, 0.01f);
          break;
        case TextVerticalAlign::Middle:
          EXPECT_NEAR(0.5f * (l.boxMin.y + l.boxMax.y), 150.0f, 0.01f);
          break;
        case TextVerticalAlign::Bottom:
          EXPECT_NEAR(l.boxMin.y, lo.y, 0.01f);
          break;
        default:
          break;
      }
      // Glyphs run left to right inside the line's box (their quads carry
      // the distance padding on top of the ink).
      float pad = static_cast<float>(Font::kPadding) / Font::kBakePixels * size;
      for (size_t i = 0; i < l.quads.size(); ++i) {
        // A tenth of the size, 4 units here, is allowed on top of the padding for ink that reaches
        // past the line's box.
        EXPECT_GE(l.quads[i].min.x, l.boxMin.x - pad - 0.1f * size);
        EXPECT_LE(l.quads[i].max.x, l.boxMax.x + pad + 0.1f * size);
        if (i > 0) {
          EXPECT_GT(l.quads[i].min.x, l.quads[i - 1].min.x);
        }
      }
    }
  }
}

TEST(TextLayoutTest, LinesStackDownwardAndEmptyTextHasNoQuads) {
  auto font = Comfortaa();
  ASSERT_TRUE(font);
  // At size 1 the layout is in the font's own units, so lineHeight can be compared without
  // scaling.
  TextLayout one = LayoutText(*font, "10", 1.0f, TextAlign::Center, TextVerticalAlign::Baseline, vec2(0), vec2(0));
  TextLayout two = LayoutText(*font, "10\n5", 1.0f, TextAlign::Center, TextVerticalAlign::Baseline, vec2(0), vec2(0));
  EXPECT_EQ(two.lineCount, 2);
  ASSERT_EQ(two.quads.size(), 3u);
  // The newline gives no quad, so index 2 is the '5'. The tolerance is wide because quads follow
  // the shape of their glyph, and the bottoms of '1' and '5' need not match.
  EXPECT_NEAR(two.quads[2].min.y, two.quads[0].min.y - font->lineHeight(), 0.3f) << "'5' one line below";
  // A second line extends the box downward by one line height and leaves its top where it was.
  EXPECT_NEAR(two.boxMin.y, one.boxMin.y - font->lineHeight(), 1e-4f);
  EXPECT_FLOAT_EQ(two.boxMax.y, one.boxMax.y);

  // Without text the box shrinks to a point, which still obeys the alignment: Right puts it at x =
  // 4.
  TextLayout empty = LayoutText(*font, "", 1.0f, TextAlign::Right, TextVerticalAlign::Middle, vec2(0), vec2(4, 2));
  EXPECT_TRUE(empty.quads.empty());
  EXPECT_EQ(empty.boxMin, empty.boxMax);
  EXPECT_FLOAT_EQ(empty.boxMin.x, 4.0f);
}

}  // namespace
}  // namespace sb::platform
