#pragma once
// CpuTexture: RGBA 8-bit texels in CPU memory, filled from a render target by
// one read-back and then read and written directly. Texel (i, j) is column i
// from the left and row j from the bottom, element i + j * width; as a
// little-endian 32-bit word, R is bits 0-7, G 8-15, B 16-23 and A 24-31.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sb::platform {

class RenderTarget;

class CpuTexture {
 public:
  CpuTexture() = default;
  CpuTexture(int width, int height)
      : width_(width), height_(height), texels_(static_cast<size_t>(width * height), 0u) {}

  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<uint32_t>& texels() { return texels_; }
  const std::vector<uint32_t>& texels() const { return texels_; }
  uint32_t At(int i, int j) const { return texels_[static_cast<size_t>(i + j * width_)]; }

  /// Copies the rectangle (x, y, w, h) of `rt` (its current texture) into
  /// this texture at (destX, destY). Rows are bottom-up on both sides.
  void ReadPixels(const RenderTarget& rt, int x, int y, int w, int h, int destX, int destY);
  /// Marks the texels final (kept for symmetry with engines that upload on
  /// commit; a CPU texture is never drawn here).
  void Apply() {}

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> texels_;
};

/// One texel as its four bytes.
struct Rgba8 {
  uint8_t r, g, b, a;
};
inline Rgba8 Unpack(uint32_t t) {
  return {static_cast<uint8_t>(t & 0xFF), static_cast<uint8_t>((t >> 8) & 0xFF), static_cast<uint8_t>((t >> 16) & 0xFF),
          static_cast<uint8_t>(t >> 24)};
}
inline uint32_t Pack(Rgba8 c) {
  return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16) |
         (static_cast<uint32_t>(c.a) << 24);
}

}  // namespace sb::platform
