#pragma once
// The texel encoding of the sand and rock fields, shared by the CPU carve,
// the tests and (in GLSL) the terrain shaders. A texel holds one
// distance-with-gradient triple (d, gx, gy), d positive inside the material,
// the gradient pointing into it:
//   R = round(clamp01((d / range + 1) * 0.5) * 255)   d  = (R / 255 - 0.5) * 2 * range
//   G = round(clamp01((gx + 1) * 0.5) * 254)          gx = (G - 127) / 127
//   B = round(clamp01((gy + 1) * 0.5) * 254)          gy = (B - 127) / 127
// Rounding is to the nearest integer, halves to even. Distances saturate at
// +-range (0 or 255); the surface lies between the stored values 127 and 128.
// The gradient channels use the bytes 0 .. 254, so that a zero component is
// stored exactly (127) and a gradient and its mirror image store mirrored
// bytes: on flat ground the normal is exactly vertical. (With 255 steps zero
// would fall on 127.5 and round to 128, a sideways normal of 1/255 on which a
// resting body creeps.)

#include <cmath>
#include <cstdint>

#include "platform/gpu/cpu_texture.h"
#include "shared/math.h"

namespace sb::terrain {

/// The distance byte from an already encoded value in [0, 1]:
/// round(clamp01(v) * 255), halves to even. A NaN stores 128.
inline uint8_t EncodeChannel(float v) {
  if (std::isnan(v)) v = 0.5f;
  return static_cast<uint8_t>(RoundHalfEven(Clamp01(v) * 255.0f));
}

/// The byte stored for a gradient component g: `v` = (g + 1) * 0.5 gives
/// round(clamp01(v) * 254), halves to even, in 0 .. 254. A NaN (the gradient
/// of a point exactly on a carve's centre line) stores 127, the encoding of
/// a zero component, instead of an undefined byte.
inline uint8_t EncodeGradientChannel(float v) {
  if (std::isnan(v)) v = 0.5f;
  return static_cast<uint8_t>(RoundHalfEven(Clamp01(v) * 254.0f));
}

/// The stored byte of a zero gradient component, and the bytes per unit.
inline constexpr float kGradientZero = 127.0f;
inline constexpr float kGradientScale = 127.0f;

/// A gradient component from a (blended) byte value b: (b - 127) / 127.
inline float DecodeGradient(float b) { return (b - kGradientZero) / kGradientScale; }

/// The stored texel of (d, gx, gy) with alpha 255 (as the CPU carve writes).
inline uint32_t EncodeTexel(float d, float gx, float gy, float range) {
  return platform::Pack({EncodeChannel((d / range + 1.0f) * 0.5f), EncodeGradientChannel((gx + 1.0f) * 0.5f),
                         EncodeGradientChannel((gy + 1.0f) * 0.5f), 255});
}

/// The triple (d, gx, gy) stored in a texel (alpha ignored).
inline vec3 DecodeTexel(uint32_t texel, float range) {
  platform::Rgba8 c = platform::Unpack(texel);
  return vec3((static_cast<float>(c.r) / 255.0f - 0.5f) * 2.0f * range, DecodeGradient(static_cast<float>(c.g)),
              DecodeGradient(static_cast<float>(c.b)));
}

/// Texel coordinates of a world point over a field of `width` x `height`
/// texels covering the quad (texel centres at integer coordinates).
inline float TexelX(float x, float quadCenterX, float quadScaleX, int width) {
  return ((x - quadCenterX) / quadScaleX + 0.5f) * static_cast<float>(width) - 0.5f;
}
inline float TexelY(float y, float quadCenterY, float quadScaleY, int height) {
  return ((y - quadCenterY) / quadScaleY + 0.5f) * static_cast<float>(height) - 0.5f;
}

/// The world centre of texel (i, j).
inline vec2 TexelCentre(int i, int j, vec2 quadCenter, vec2 quadScale, int width, int height) {
  return vec2(quadCenter.x + quadScale.x * ((static_cast<float>(i) + 0.5f) / static_cast<float>(width) - 0.5f),
              quadCenter.y + quadScale.y * ((static_cast<float>(j) + 0.5f) / static_cast<float>(height) - 0.5f));
}

}  // namespace sb::terrain
