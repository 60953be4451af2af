#pragma once
// The texel loop of the CPU carve (SDF_ReadWrite::UpdateDataSand), kept
// apart because it is the terrain's hot loop. Its result is the plain rule's,
// texel for texel and byte for byte: every texel of the box whose encoded
// capsule distance r * 255 is below its stored R byte takes the capsule's
// encoding (see sdf_read_write.h). It is faster in exact ways only:
//   - rows are walked along memory (a texel's result does not depend on the
//     order of the texels);
//   - in each row only the texels within digRadius + range (plus a margin
//     hundreds of times the rounding error of the distance) of the stroke
//     are computed: further out the encoded distance is 255, which is never
//     below a stored byte, so those texels cannot change;
//   - the texel centres' x are worked out once per column, not per texel;
//   - 8 texels (AVX2, chosen when the program runs) or 4 (SSE2) are
//     computed at once with the same single-precision operations as the
//     scalar rule (vector arithmetic, division and square root are
//     correctly rounded, and the conversion to a byte rounds halves to even
//     like nearbyint); the gradient and the bytes are worked out for every
//     group without a branch on whether one of its texels changes (a blend
//     keeps the unchanged ones), the division by range is a multiplication when range
//     is a power of two (then both are exact), and the projection's division
//     is skipped where every lane lies beyond an end of the segment (where it
//     would clamp to 0 or 1).
// Without SSE2 (the web build) the row spans still apply and the texels are
// computed one by one.

#include <cstdint>

#include "shared/math.h"

namespace sb::terrain {

struct CarveField {
  uint32_t* data = nullptr;  // texel (i, j) is data[i + j * width]
  int width = 0, height = 0;
  vec2 quadCenter{0.0f}, quadScale{1.0f};
  float digRadius = 0.0f, range = 0.0f;
};

/// The carve of the capsule from `a` to `b` (a disc of radius digRadius
/// around `mid` when `segment` is false) over columns [iLo, iHi) and rows
/// [jLo, jHi), which must lie inside the field.
void CarveTexels(const CarveField& f, vec2 a, vec2 b, vec2 mid, bool segment, int iLo, int iHi, int jLo, int jHi);

/// The widest lanes the carve may use: 8 (the default; AVX2 when the
/// processor has it), 4 (SSE2) or 1 (texel by texel). For the tests, which
/// compare every width with the plain rule.
void SetCarveLanes(int lanes);

}  // namespace sb::terrain
