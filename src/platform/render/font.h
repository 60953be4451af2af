#pragma once
// Font: one TrueType face (read by stb_truetype) and its signed-distance
// glyph atlas.
//
// Each glyph is baked once, on first use, at kBakePixels atlas pixels per em
// into one kAtlasSize x kAtlasSize atlas. A texel holds the distance to the
// glyph's outline: 0.5 (128) on the outline, rising inside, 1/255 per
// 1/kDistanceScale atlas pixels, clamped at kPadding pixels either side. The
// text shader cuts the outline at 0.5 with a one-pixel ramp, so text stays
// sharp at every size, window size and scale without rebaking.
//
// All metrics are in em units (1 = the font size), y up from the baseline.
// Layout needs no GPU; the atlas texture is made, or refreshed after new
// glyphs, when text is drawn (AtlasTexture, GL context current).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpu/texture.h"
#include "shared/math.h"

namespace sb::platform {

struct Glyph {
  /// Pen advance to the next glyph, em.
  float advance = 0.0f;
  /// Whether the glyph has a quad (spaces have none).
  bool hasQuad = false;
  /// Bottom-left corner of the quad relative to the pen on the baseline, em.
  vec2 offset{0.0f};
  /// Width and height of the quad, em (includes the distance padding).
  vec2 size{0.0f};
  /// Atlas coordinates (u0, v0, u1, v1) of the quad's bottom-left and top-right.
  vec4 uv{0.0f};
};

class Font {
 public:
  static constexpr int kBakePixels = 48;
  static constexpr int kPadding = 6;
  static constexpr int kAtlasSize = 1024;
  static constexpr float kDistanceScale = 128.0f / kPadding;

  /// Reads a .ttf file. nullptr with a message naming the file on failure.
  static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string* error);
  /// A font from the bytes of a .ttf file; `name` appears in messages.
  static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> bytes, std::string name, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  /// Height above the baseline of the tallest glyphs, em (positive).
  float ascent() const { return ascent_; }
  /// Depth below the baseline, em (negative).
  float descent() const { return descent_; }
  /// Baseline to baseline distance, em.
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  /// The glyph of a Unicode code point, baked on first use. A code point the
  /// font lacks shows as '?'.
  const Glyph& GetGlyph(uint32_t codepoint);
  /// Extra advance between two consecutive code points, em (usually <= 0).
  float Kerning(uint32_t left, uint32_t right) const;

  /// The atlas: one distance byte per texel, row 0 at the bottom.
  std::span<const uint8_t> atlas() const { return {atlas_.get(), static_cast<size_t>(kAtlasSize) * kAtlasSize}; }
  /// The atlas as a texture (distance in alpha, white colour), uploaded again
  /// when glyphs were added since the last call. Needs a current GL context.
  std::shared_ptr<Texture2D> AtlasTexture();
  /// Drops the GL texture (before the context goes away).
  void ReleaseGpu() { texture_.reset(); }

 private:
  struct Face;
  Font() = default;
  bool Bake(uint32_t codepoint, Glyph* glyph);

  std::string name_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<Face> face_;
  float emScale_ = 0.0f;  // font units to em
  float ascent_ = 0.0f;
  float descent_ = 0.0f;
  float lineGap_ = 0.0f;
  std::unordered_map<uint32_t, Glyph> glyphs_;  // references stay valid as it grows
  // Zeroed as an array (one memset), not filled byte by byte as a vector
  // is in the web build's size-optimised code: 1 MB at start-up.
  std::unique_ptr<uint8_t[]> atlas_;
  int shelfX_ = 1;
  int shelfY_ = 1;
  int shelfHeight_ = 0;
  bool atlasFull_ = false;
  bool dirty_ = true;
  // Rows of the atlas changed since the last upload: [dirtyLo_, dirtyHi_).
  int dirtyLo_ = 0;
  int dirtyHi_ = 0;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace sb::platform
