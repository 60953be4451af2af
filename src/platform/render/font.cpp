#include "platform/render/font.h"

#include <algorithm>
#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/io/files.h"

namespace sb::platform {

struct Font::Face {
  stbtt_fontinfo info;
};

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
  auto bytes = ReadFile(file, error);
  if (!bytes) return nullptr;
  return FromBytes(std::move(*bytes), file.string(), error);
}

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string name, std::string* error) {
  std::shared_ptr<Font> font(new Font());
  font->name_ = std::move(name);
  font->bytes_ = std::move(bytes);
  font->face_ = std::make_unique<Face>();
  const unsigned char* data = font->bytes_.data();
  int offset = font->bytes_.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font->face_->info, data, offset)) {
    if (error) *error = font->name_ + ": not a TrueType font";
    return nullptr;
  }
  font->emScale_ = stbtt_ScaleForMappingEmToPixels(&font->face_->info, 1.0f);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font->face_->info, &ascent, &descent, &lineGap);
  font->ascent_ = static_cast<float>(ascent) * font->emScale_;
  font->descent_ = static_cast<float>(descent) * font->emScale_;
  font->lineGap_ = static_cast<float>(lineGap) * font->emScale_;
  font->atlas_ = std::make_unique<uint8_t[]>(static_cast<size_t>(kAtlasSize) * kAtlasSize);
  return font;
}

Font::~Font() = default;

bool Font::Bake(uint32_t codepoint, Glyph* glyph) {
  const stbtt_fontinfo* info = &face_->info;
  int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
  if (index == 0) return false;
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
  glyph->advance = static_cast<float>(advance) * emScale_;
  glyph->hasQuad = false;
  if (stbtt_IsGlyphEmpty(info, index)) return true;

  int w = 0, h = 0, xoff = 0, yoff = 0;
  float pixelScale = emScale_ * static_cast<float>(kBakePixels);
  unsigned char* sdf = stbtt_GetGlyphSDF(info, pixelScale, index, kPadding, 128, kDistanceScale, &w, &h, &xoff, &yoff);
  if (sdf == nullptr) return true;
  // Shelf packing with one empty texel between glyphs, so that linear
  // filtering never reads a neighbour.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (w + 2 > kAtlasSize || shelfY_ + h + 1 > kAtlasSize) {
    if (!atlasFull_) std::fprintf(stderr, "font '%s': glyph atlas full, later glyphs are blank\n", name_.c_str());
    atlasFull_ = true;
    stbtt_FreeSDF(sdf, nullptr);
    return true;
  }
  int ax = shelfX_, ay = shelfY_;
  // The bitmap runs top row first; the atlas keeps row 0 at the bottom.
  for (int r = 0; r < h; ++r) {
    std::copy(sdf + static_cast<size_t>(r) * w, sdf + static_cast<size_t>(r + 1) * w,
              atlas_.get() + static_cast<size_t>(ay + h - 1 - r) * kAtlasSize + ax);
  }
  stbtt_FreeSDF(sdf, nullptr);
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  dirtyLo_ = dirty_ ? std::min(dirtyLo_, ay) : ay;
  dirtyHi_ = dirty_ ? std::max(dirtyHi_, ay + h) : ay + h;
  dirty_ = true;

  float px = 1.0f / static_cast<float>(kBakePixels);
  glyph->hasQuad = true;
  glyph->offset = vec2(static_cast<float>(xoff), -static_cast<float>(yoff + h)) * px;
  glyph->size = vec2(static_cast<float>(w), static_cast<float>(h)) * px;
  float inv = 1.0f / static_cast<float>(kAtlasSize);
  glyph->uv = vec4(static_cast<float>(ax) * inv, static_cast<float>(ay) * inv, static_cast<float>(ax + w) * inv,
                   static_cast<float>(ay + h) * inv);
  return true;
}

const Glyph& Font::GetGlyph(uint32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (!Bake(codepoint, &g)) {
    if (codepoint != '?') {
      Glyph fallback = GetGlyph('?');
      return glyphs_.emplace(codepoint, fallback).first->second;
    }
  }
  return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left), static_cast<int>(right))) *
         emScale_;
}

std::shared_ptr<Texture2D> Font::AtlasTexture() {
  if (texture_ && !dirty_) return texture_;
  // Only the rows glyphs went into since the last upload, from the bottom row
  // the first time (a glyph drawn for the first time mid-game cost a 4 MB
  // upload, and so did the first screen's few rows of glyphs), and one empty
  // row above them: linear filtering at a glyph's top edge reads it. The
  // rows above that are never read before glyphs go into them and they are
  // uploaded.
  const int lo = texture_ ? dirtyLo_ : 0;
  const int hi = std::min(kAtlasSize, dirtyHi_ + 1);
  const size_t first = static_cast<size_t>(lo) * kAtlasSize;
  const size_t count = static_cast<size_t>(hi - lo) * kAtlasSize;
  std::vector<uint8_t> rgba(count * 4, 255);
  for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = atlas_[first + i];
  if (!texture_) texture_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize, nullptr, TextureFilter::Linear);
  texture_->UploadRows(lo, hi - lo, rgba.data());
  dirty_ = false;
  return texture_;
}

}  // namespace sb::platform
