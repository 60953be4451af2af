#include "platform/gpu/mip_levels.h"

#include <algorithm>
#include <cmath>

namespace sb::platform {
namespace {

// Where a texel of the smaller level samples the larger one along one axis:
// the two texels it lies between and the weight (of 256) of the second.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    Tap& tap = taps[static_cast<size_t>(i)];
    if (to == from) {  // an axis already 1 texel long
      tap = {i, i, 0};
    } else if (to * 2 == from) {  // the centre of two texels
      tap = {2 * i, 2 * i + 1, 128};
    } else {  // an odd length: the centre falls elsewhere between two texels
      const float u = ((static_cast<float>(i) + 0.5f) / static_cast<float>(to)) * static_cast<float>(from) - 0.5f;
      const long fixed = std::lrint(u * 256.0f);
      const int first = static_cast<int>(fixed >> 8);
      tap = {first, std::min(first + 1, from - 1), static_cast<int>(fixed & 255)};
    }
  }
  return taps;
}

int Lerp(int a, int b, int weight) { return (a * 256 + (b - a) * weight + 128) >> 8; }

MipLevel Halve(int width, int height, const uint8_t* rgba) {
  MipLevel level;
  level.width = std::max(width / 2, 1);
  level.height = std::max(height / 2, 1);
  level.rgba.resize(static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4);
  const std::vector<Tap> xs = Taps(width, level.width), ys = Taps(height, level.height);
  const auto at = [&](int x, int y, int c) { return int{rgba[(static_cast<size_t>(y) * width + x) * 4 + c]}; };
  uint8_t* out = level.rgba.data();
  for (const Tap& ty : ys) {
    for (const Tap& tx : xs) {
      for (int c = 0; c < 4; ++c) {
        const int bottom = Lerp(at(tx.first, ty.first, c), at(tx.second, ty.first, c), tx.weight);
        const int top = Lerp(at(tx.first, ty.second, c), at(tx.second, ty.second, c), tx.weight);
        *out++ = static_cast<uint8_t>(Lerp(bottom, top, ty.weight));
      }
    }
  }
  return level;
}

}  // namespace

std::vector<MipLevel> MipLevels(int width, int height, const uint8_t* rgba) {
  std::vector<MipLevel> levels;
  levels.reserve(32);  // more than any texture has (the pointer below stays valid)
  if (width <= 0 || height <= 0 || rgba == nullptr) return levels;
  int w = width, h = height;
  const uint8_t* from = rgba;
  while (w > 1 || h > 1) {
    levels.push_back(Halve(w, h, from));
    w = levels.back().width;
    h = levels.back().height;
    from = levels.back().rgba.data();
  }
  return levels;
}

}  // namespace sb::platform
