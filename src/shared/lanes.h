#pragma once
// Lanes: W single-precision floats side by side, for the loops that do the
// work of several bodies or texels at once (physics/blob_batch.cpp,
// terrain/sdf_carve.cpp). Every operation is the IEEE single-precision
// operation of each lane (no fused multiply-add, no estimates), so a lane
// computes bit for bit what the same scalar expression computes.
//
// Three sets, each a struct of types and static functions:
//   Portable4  four plain floats, on every processor (the web build; tests
//              compare it with the others)
//   Sse4       SSE2, four lanes (x86 with __SSE2__)
//   Avx2x8     AVX2, eight lanes (x86-64 with GCC, SB_LANES_AVX2 defined);
//              its functions are compiled for AVX2 whatever the build's
//              flags, so its users check the processor at run time
//              (HasAvx2) and compile their own loops for AVX2 too
//
// Members of a set:
//   F, M, W          float lanes, lane masks, the lane count
//   + - * /          on F
//   Set1 LoadF StoreF Sqrt Neg Clamp01 Iota
//   Less Greater GreaterEqual Equal NotEqual   F, F -> M (NaN: false, but
//                    NotEqual true, like the scalar comparisons)
//   M & M, And(M, F), AndNot(M, F), Select(M, a, b), Any(M), MaskOf, AllLanes
//   I, LoadI StoreI Set1I AndI OrI ShiftLeftI ToInt ToFloat BlendI
//                    32-bit integer lanes (Sse4 and Avx2x8 only)
// A loop is written once, either as a template over the set or inside a
// struct derived from it, where the members need no prefix.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace sb::lanes {

struct Portable4 {
  static constexpr int W = 4;
#define SB_LANEWISE(op)                                    \
  friend F operator op(F a, F b) {                         \
    F r;                                                   \
    for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] op b.v[k]; \
    return r;                                              \
  }
  struct F {
    float v[4];
    SB_LANEWISE(+)
    SB_LANEWISE(-)
    SB_LANEWISE(*)
    SB_LANEWISE(/)
  };
#undef SB_LANEWISE
  struct M {
    bool v[4];
    friend M operator&(M a, M b) {
      M r;
      for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] && b.v[k];
      return r;
    }
  };
  static F Set1(float f) { return {{f, f, f, f}}; }
  static F LoadF(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  static void StoreF(float* p, F a) {
    for (int k = 0; k < 4; ++k) p[k] = a.v[k];
  }
  static F Sqrt(F a) {
    F r;
    for (int k = 0; k < 4; ++k) r.v[k] = std::sqrt(a.v[k]);
    return r;
  }
  static F Neg(F a) {
    F r;
    for (int k = 0; k < 4; ++k) r.v[k] = -a.v[k];
    return r;
  }
  static M NotEqual(F a, F b) {
    M r;
    for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] != b.v[k];
    return r;
  }
  static F Select(M m, F a, F b) {
    F r;
    for (int k = 0; k < 4; ++k) r.v[k] = m.v[k] ? a.v[k] : b.v[k];
    return r;
  }
  static M MaskOf(const bool* lanes) { return {{lanes[0], lanes[1], lanes[2], lanes[3]}}; }
  static M AllLanes() { return {{true, true, true, true}}; }
};

#if defined(__SSE2__)
// SSE arithmetic, square root and division are correctly rounded like their
// scalar forms.
struct Sse4 {
  static constexpr int W = 4;
  struct F {
    __m128 v;
    friend F operator+(F a, F b) { return {_mm_add_ps(a.v, b.v)}; }
    friend F operator-(F a, F b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend F operator*(F a, F b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend F operator/(F a, F b) { return {_mm_div_ps(a.v, b.v)}; }
  };
  struct M {
    __m128 v;
    friend M operator&(M a, M b) { return {_mm_and_ps(a.v, b.v)}; }
  };
  struct I {
    __m128i v;
  };
  static F Set1(float f) { return {_mm_set1_ps(f)}; }
  static F LoadF(const float* p) { return {_mm_loadu_ps(p)}; }
  static void StoreF(float* p, F a) { _mm_storeu_ps(p, a.v); }
  static F Sqrt(F a) { return {_mm_sqrt_ps(a.v)}; }
  // The sign bit flipped, as the scalar unary minus does.
  static F Neg(F a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
  // max(0, x) keeps x when x is -0 or not a number (the second operand is
  // returned then), min(1, .) likewise, as the scalar Clamp01.
  static F Clamp01(F x) { return {_mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), x.v))}; }
  /// (i, i + 1, i + 2, i + 3) as floats.
  static F Iota(int i) { return {_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_set_epi32(3, 2, 1, 0)))}; }
  static M Less(F a, F b) { return {_mm_cmplt_ps(a.v, b.v)}; }
  static M Greater(F a, F b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
  static M GreaterEqual(F a, F b) { return {_mm_cmpge_ps(a.v, b.v)}; }
  static M Equal(F a, F b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
  // a != b, true for NaN like the scalar comparison.
  static M NotEqual(F a, F b) { return {_mm_cmpneq_ps(a.v, b.v)}; }
  static F And(M m, F x) { return {_mm_and_ps(m.v, x.v)}; }
  static F AndNot(M m, F x) { return {_mm_andnot_ps(m.v, x.v)}; }
  static F Select(M m, F a, F b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
  static bool Any(M m) { return _mm_movemask_ps(m.v) != 0; }
  static M MaskOf(const bool* lanes) {
    return {
        _mm_castsi128_ps(_mm_set_epi32(lanes[3] ? -1 : 0, lanes[2] ? -1 : 0, lanes[1] ? -1 : 0, lanes[0] ? -1 : 0))};
  }
  static M AllLanes() { return {_mm_castsi128_ps(_mm_set1_epi32(-1))}; }
  static I LoadI(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  static void StoreI(uint32_t* p, I a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }
  static I Set1I(uint32_t u) { return {_mm_set1_epi32(static_cast<int>(u))}; }
  static I AndI(I a, I b) { return {_mm_and_si128(a.v, b.v)}; }
  static I OrI(I a, I b) { return {_mm_or_si128(a.v, b.v)}; }
  template <int kBits>
  static I ShiftLeftI(I a) {
    return {_mm_slli_epi32(a.v, kBits)};
  }
  // Rounds in the current mode, halves to even by default, as nearbyint.
  static I ToInt(F a) { return {_mm_cvtps_epi32(a.v)}; }
  static F ToFloat(I a) { return {_mm_cvtepi32_ps(a.v)}; }
  static I BlendI(M m, I a, I b) {
    const __m128i k = _mm_castps_si128(m.v);
    return {_mm_or_si128(_mm_and_si128(k, a.v), _mm_andnot_si128(k, b.v))};
  }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SB_LANES_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
// Eight lanes. No fused multiply-add is enabled, so every operation stays a
// separate IEEE operation. (The pragma does not reach functions declared
// friend; they carry the target themselves.)
#define SB_AVX2 __attribute__((target("avx2")))
struct Avx2x8 {
  static constexpr int W = 8;
  struct F {
    __m256 v;
    SB_AVX2 friend F operator+(F a, F b) { return {_mm256_add_ps(a.v, b.v)}; }
    SB_AVX2 friend F operator-(F a, F b) { return {_mm256_sub_ps(a.v, b.v)}; }
    SB_AVX2 friend F operator*(F a, F b) { return {_mm256_mul_ps(a.v, b.v)}; }
    SB_AVX2 friend F operator/(F a, F b) { return {_mm256_div_ps(a.v, b.v)}; }
  };
  struct M {
    __m256 v;
    SB_AVX2 friend M operator&(M a, M b) { return {_mm256_and_ps(a.v, b.v)}; }
  };
  struct I {
    __m256i v;
  };
  static F Set1(float f) { return {_mm256_set1_ps(f)}; }
  static F LoadF(const float* p) { return {_mm256_loadu_ps(p)}; }
  static void StoreF(float* p, F a) { _mm256_storeu_ps(p, a.v); }
  static F Sqrt(F a) { return {_mm256_sqrt_ps(a.v)}; }
  static F Neg(F a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
  static F Clamp01(F x) { return {_mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), x.v))}; }
  /// (i, i + 1, ..., i + 7) as floats.
  static F Iota(int i) {
    return {_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))};
  }
  static M Less(F a, F b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
  static M Greater(F a, F b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
  static M GreaterEqual(F a, F b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
  static M Equal(F a, F b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
  static M NotEqual(F a, F b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_NEQ_UQ)}; }
  static F And(M m, F x) { return {_mm256_and_ps(m.v, x.v)}; }
  static F AndNot(M m, F x) { return {_mm256_andnot_ps(m.v, x.v)}; }
  static F Select(M m, F a, F b) { return {_mm256_or_ps(_mm256_and_ps(m.v, a.v), _mm256_andnot_ps(m.v, b.v))}; }
  static bool Any(M m) { return _mm256_movemask_ps(m.v) != 0; }
  static M AllLanes() { return {_mm256_castsi256_ps(_mm256_set1_epi32(-1))}; }
  static I LoadI(const uint32_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
  static void StoreI(uint32_t* p, I a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v); }
  static I Set1I(uint32_t u) { return {_mm256_set1_epi32(static_cast<int>(u))}; }
  static I AndI(I a, I b) { return {_mm256_and_si256(a.v, b.v)}; }
  static I OrI(I a, I b) { return {_mm256_or_si256(a.v, b.v)}; }
  template <int kBits>
  static I ShiftLeftI(I a) {
    return {_mm256_slli_epi32(a.v, kBits)};
  }
  static I ToInt(F a) { return {_mm256_cvtps_epi32(a.v)}; }
  static F ToFloat(I a) { return {_mm256_cvtepi32_ps(a.v)}; }
  static I BlendI(M m, I a, I b) {
    const __m256i k = _mm256_castps_si256(m.v);
    return {_mm256_or_si256(_mm256_and_si256(k, a.v), _mm256_andnot_si256(k, b.v))};
  }
};
#undef SB_AVX2
#pragma GCC pop_options

/// True when the processor runs AVX2 (asked once).
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace sb::lanes
