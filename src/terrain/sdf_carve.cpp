#include "terrain/sdf_carve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/geometry_helper.h"
#include "platform/gpu/cpu_texture.h"
#include "shared/lanes.h"
#include "terrain/texel_encoding.h"

namespace sb::terrain {
namespace {

struct Stroke {
  vec2 a, b, mid;
  bool segment;
  float radius, range;
  // b - a and its squared length, as sdgSegment computes them.
  vec2 ba;
  float len2;
  bool rangeIsPowerOfTwo;
  float inverseRange;
};

// The plain rule for one texel whose centre is p.
inline void CarveOne(uint32_t& texel, vec2 p, const Stroke& st) {
  const vec3 s = st.segment ? geometry::GeometryHelper::sdgSegment(p, st.a, st.b, st.radius)
                            : geometry::GeometryHelper::sdgCircle(p - st.mid, st.radius);
  const float r = Clamp01((s.x / st.range + 1.0f) * 0.5f);
  const float g = (s.y + 1.0f) * 0.5f;
  const float b = (s.z + 1.0f) * 0.5f;
  if (r * 255.0f < static_cast<float>(texel & 0xFFu)) {
    texel = platform::Pack({EncodeChannel(r), EncodeGradientChannel(g), EncodeGradientChannel(b), 255});
  }
}

inline float ColumnX(int i, const CarveField& f) {
  return f.quadCenter.x + f.quadScale.x * ((static_cast<float>(i) + 0.5f) / static_cast<float>(f.width) - 0.5f);
}

// The x range of the points of a horizontal line that lie within R of the
// segment a -> b, in double precision: the slices of the two end discs and
// of the rectangle between them (its edges' slopes found once per stroke).
class CapsuleSlices {
 public:
  CapsuleSlices(double ax, double ay, double bx, double by, double R) : ax_(ax), ay_(ay), bx_(bx), by_(by), R_(R) {
    const double ux = bx - ax, uy = by - ay;
    const double len = std::sqrt(ux * ux + uy * uy);
    rectangle_ = len > 0.0;
    if (!rectangle_) return;
    const double nx = -uy / len * R, ny = ux / len * R;
    const double cx[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
    const double cy[4] = {ay + ny, by + ny, by - ny, ay - ny};
    for (int k = 0; k < 4; ++k) {
      const int m = (k + 1) % 4;
      Edge& e = edges_[k];
      e.x0 = cx[k];
      e.y0 = cy[k];
      e.x1 = cx[m];
      e.yLo = std::min(cy[k], cy[m]);
      e.yHi = std::max(cy[k], cy[m]);
      e.flat = cy[k] == cy[m];
      e.slope = e.flat ? 0.0 : (cx[m] - cx[k]) / (cy[m] - cy[k]);
    }
  }
  /// False when the line at height y misses the capsule.
  bool At(double y, double* lo, double* hi) const {
    double l = std::numeric_limits<double>::infinity();
    double h = -l;
    auto disc = [&](double cx, double cy) {
      const double dy = y - cy;
      if (std::fabs(dy) <= R_) {
        const double w = std::sqrt(R_ * R_ - dy * dy);
        l = std::min(l, cx - w);
        h = std::max(h, cx + w);
      }
    };
    disc(ax_, ay_);
    disc(bx_, by_);
    if (rectangle_) {
      for (const Edge& e : edges_) {
        if (y < e.yLo || y > e.yHi) continue;
        if (e.flat) {
          l = std::min({l, e.x0, e.x1});
          h = std::max({h, e.x0, e.x1});
        } else {
          const double x = e.x0 + (y - e.y0) * e.slope;
          l = std::min(l, x);
          h = std::max(h, x);
        }
      }
    }
    *lo = l;
    *hi = h;
    return l <= h;
  }

 private:
  struct Edge {
    double x0, y0, x1, yLo, yHi, slope;
    bool flat;
  };
  double ax_, ay_, bx_, by_, R_;
  bool rectangle_ = false;
  Edge edges_[4];
};

// Dividing by a power of two is exact, so it equals multiplying by the
// reciprocal (also a power of two, unless it is not a normal number).
bool PowerOfTwo(float v, float* reciprocal) {
  const uint32_t bits = BitCast<uint32_t>(v);
  const uint32_t exponent = (bits >> 23) & 0xFFu;
  if ((bits & 0x807FFFFFu) != 0 || exponent == 0 || exponent == 0xFFu) return false;
  const float inv = 1.0f / v;
  const uint32_t invBits = BitCast<uint32_t>(inv);
  const uint32_t invExponent = (invBits >> 23) & 0xFFu;
  if ((invBits & 0x807FFFFFu) != 0 || invExponent == 0 || invExponent == 0xFFu) return false;
  *reciprocal = inv;
  return true;
}

#if defined(__SSE2__)
// The vector loop on four lanes.
struct SseCarve : lanes::Sse4 {
#include "terrain/sdf_carve_kernel.inc"
};
#endif

#if defined(SB_LANES_AVX2)
// Eight lanes, for processors with AVX2 (chosen when the program runs).
#pragma GCC push_options
#pragma GCC target("avx2")
struct Avx2Carve : lanes::Avx2x8 {
#include "terrain/sdf_carve_kernel.inc"
};
#pragma GCC pop_options
#endif

int maxLanes = 8;

}  // namespace

void CarveTexels(const CarveField& f, vec2 a, vec2 b, vec2 mid, bool segment, int iLo, int iHi, int jLo, int jHi) {
  if (iLo >= iHi || jLo >= jHi) return;
  Stroke st{a, b, mid, segment, f.digRadius, f.range, b - a, 0.0f, false, 0.0f};
  st.len2 = Dot(st.ba, st.ba);
  st.rangeIsPowerOfTwo = PowerOfTwo(f.range, &st.inverseRange);
  // Row spans and vector lanes need finite values of moderate size and a
  // positive range; anything else is carved by the plain rule alone. The
  // reach of a span covers digRadius + range with a margin far beyond the
  // rounding of the single-precision distance.
  const float magnitude =
      std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y),
                std::fabs(f.quadCenter.x) + std::fabs(f.quadScale.x),
                std::fabs(f.quadCenter.y) + std::fabs(f.quadScale.y), std::fabs(f.digRadius), std::fabs(f.range)});
  const bool fast = f.range > 0.0f && f.quadScale.x > 0.0f && std::isfinite(magnitude) && magnitude < 1e6f &&
                    std::isfinite(mid.x) && std::isfinite(mid.y);
  const double reach =
      static_cast<double>(f.digRadius) + static_cast<double>(f.range) + 1e-3 + 1e-4 * static_cast<double>(magnitude);
  // The texel centres' x, the same for every row (computed as TexelCentre
  // does), kept for boxes of up to kColumns columns.
  constexpr int kColumns = 1024;
  alignas(32) float columnX[kColumns];
  const bool keepColumns = fast && iHi - iLo <= kColumns;
  if (keepColumns) {
    for (int i = iLo; i < iHi; ++i) columnX[i - iLo] = ColumnX(i, f);
  }
  const CapsuleSlices slices(a.x, a.y, b.x, b.y, reach);
  const double toTexel = static_cast<double>(f.width) / static_cast<double>(f.quadScale.x);
  for (int j = jLo; j < jHi; ++j) {
    const float y =
        f.quadCenter.y + f.quadScale.y * ((static_cast<float>(j) + 0.5f) / static_cast<float>(f.height) - 0.5f);
    int i0 = iLo, i1 = iHi;
    if (fast) {
      double lo, hi;
      if (!slices.At(y, &lo, &hi)) continue;
      // Texel coordinates of the slice, widened by a texel on each side.
      const double tLo = (lo - f.quadCenter.x) * toTexel + 0.5 * f.width - 0.5;
      const double tHi = (hi - f.quadCenter.x) * toTexel + 0.5 * f.width - 0.5;
      i0 = static_cast<int>(std::max(static_cast<double>(iLo), std::floor(tLo) - 1.0));
      i1 = static_cast<int>(std::min(static_cast<double>(iHi), std::ceil(tHi) + 2.0));
      if (i0 >= i1) continue;
    }
    uint32_t* row = f.data + static_cast<size_t>(j) * static_cast<size_t>(f.width);
    int i = i0;
    if (fast && maxLanes > 1) {
      [[maybe_unused]] const float* cols = keepColumns ? columnX : nullptr;
#if defined(SB_LANES_AVX2)
      if (maxLanes >= 8 && lanes::HasAvx2()) i = Avx2Carve::CarveRowVector(row, i, i1, cols, iLo, y, f, st);
#endif
#if defined(__SSE2__)
      i = SseCarve::CarveRowVector(row, i, i1, cols, iLo, y, f, st);
#endif
    }
    for (; i < i1; ++i) CarveOne(row[i], vec2(keepColumns ? columnX[i - iLo] : ColumnX(i, f), y), st);
  }
}

void SetCarveLanes(int lanes) { maxLanes = lanes; }

}  // namespace sb::terrain
