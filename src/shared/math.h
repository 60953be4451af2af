#pragma once
// Single-precision vector rules shared by the whole game. glm supplies the
// vector, quaternion and matrix types; the few rules below are the game's own
// and differ from glm's (glm::normalize of a zero vector is NaN).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

// The web build is compiled for size (-Oz), which turns inlining off: every
// glm operation on a vector or a matrix becomes a call (even in the
// libraries built for speed), and in the code that runs for every object in
// every frame (node transforms, the renderers' culling)
// those calls were the page's largest share of a frame in WebAssembly. A
// file of that code defines SB_INLINE_GLM before its first include, which
// turns glm's own switch on there; elsewhere size wins (inlining glm
// everywhere took the first visit past its budget).
#if defined(__EMSCRIPTEN__) && defined(SB_INLINE_GLM) && !defined(GLM_FORCE_INLINE)
#define GLM_FORCE_INLINE
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sb {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

/// Vectors no longer than this normalise to zero.
inline constexpr float kNormalizeEpsilon = 0.00001f;

/// The bits of `from` read as a `To` of the same size (std::bit_cast, which
/// the web toolchain's library lacks).
template <class To, class From>
inline To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}

/// v / |v|, or the zero vector when |v| <= 0.00001.
inline vec2 Normalize(vec2 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > kNormalizeEpsilon ? v / len : vec2(0.0f);
}
inline vec3 Normalize(vec3 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > kNormalizeEpsilon ? v / len : vec3(0.0f);
}

/// 0 below 0, 1 above 1, otherwise x (a NaN passes through unchanged).
inline float Clamp01(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

/// Clamp01(x) * 255 rounded to the nearest byte, halves up (as std::lround
/// rounds them), a NaN to 0: the byte of a colour channel. Inline, without
/// the C library's call, for the pixel loops of the pictures made in code.
inline uint8_t UnitToByte(float x) {
  const float v = Clamp01(x) * 255.0f;
  if (!(v >= 0.0f)) return 0;
  const int whole = static_cast<int>(v);
  // The fraction of a float is exact, so this is the test lround makes.
  return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

/// Nearest integer, halves to even (the rounding of the texel encoding and of
/// box outlines).
inline float RoundHalfEven(float x) { return std::nearbyint(x); }

/// |v| in single precision, evaluated as sqrt(x*x + y*y).
inline float Length(vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

/// v.x * w.x + v.y * w.y.
inline float Dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }

/// The 2D cross product a.x * b.y - a.y * b.x.
inline float Cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

/// Twice the signed area of the closed outline `pts`: positive when it turns
/// counter-clockwise. Summed in double precision, where each product of two
/// floats is exact, so the sign holds for small outlines far from the origin
/// (a float sum there can call a clockwise triangle counter-clockwise).
inline double SignedArea2(std::span<const vec2> pts) {
  double a = 0.0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
    a += double(p.x) * double(q.y) - double(p.y) * double(q.x);
  }
  return a;
}

/// v turned a quarter turn clockwise: (v.y, -v.x). For a counter-clockwise
/// outline, Perp of an edge points out of the shape.
inline vec2 Perp(vec2 v) { return vec2(v.y, -v.x); }

/// A turn about the z axis by `degrees`.
inline quat RotationZ(float degrees) { return glm::angleAxis(glm::radians(degrees), vec3(0.0f, 0.0f, 1.0f)); }

/// The shortest rotation taking unit-free direction `from` onto `to`
/// (identity when either is zero).
quat FromToRotation(vec3 from, vec3 to);

/// The z angle of the rotation's Euler angles, in degrees in [0, 360).
float AngleZDegrees(quat q);

}  // namespace sb
