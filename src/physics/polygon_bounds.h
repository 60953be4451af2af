#pragma once
// PolygonBounds: a cheap test that answers "certainly outside" for points
// that GeometryHelper::PointInPolygon would find outside, so that the
// contact passes can skip the full crossing test. It never changes an
// answer: when it cannot be sure it says "maybe", and the full test runs.
//
// Why the answer is exact. PointInPolygon counts an edge (i, j) only when
// (vi.y > ty) differs from (vj.y > ty), and flips when tx < cx with cx the
// edge's crossing abscissa:
//   - ty >= the largest vertex y, or ty < the smallest: no edge counts, so
//     the result is false (pure comparisons, no rounding involved);
//   - for a counted edge, |ty - vi.y| <= |vj.y - vi.y| after rounding too
//     (subtraction is monotone), so the computed cx lies within a few units
//     in the last place of the edge's x range: within `slack` of [minX, maxX];
//   - tx >= maxX + slack: no counted edge flips, so the result is false;
//   - tx < minX - slack: every counted edge flips, and a closed ring has an
//     even number of counted edges (the flag (v.y > ty) changes an even
//     number of times around it), so the result is false.
// slack = 1e-5 * (1 + max |x|) is some hundred times the rounding bound.

#include <algorithm>
#include <cmath>
#include <span>

#include "shared/math.h"

namespace sb::physics {

struct PolygonBounds {
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  float slack = 0.0f;
  /// No vertex: nothing is inside.
  bool empty = true;
  /// Every coordinate finite. Otherwise nothing is ever "certainly outside"
  /// (a vertex that is not a number breaks the even count of crossings).
  bool finite = true;

  PolygonBounds() = default;
  explicit PolygonBounds(std::span<const vec2> poly) {
    if (poly.empty()) return;
    empty = false;
    minX = maxX = poly[0].x;
    minY = maxY = poly[0].y;
    for (const vec2& v : poly) {
      finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    slack = 1e-5f * (1.0f + std::max(std::fabs(minX), std::fabs(maxX)));
  }

  /// True only when PointInPolygon(p, poly) is false.
  bool CertainlyOutside(vec2 p) const {
    if (empty) return true;
    if (!finite) return false;
    return p.y >= maxY || p.y < minY || p.x >= maxX + slack || p.x < minX - slack;
  }

  /// True only when no point of the box [lo, hi] can be inside the polygon.
  bool CertainlyApart(vec2 lo, vec2 hi) const {
    if (empty) return true;
    if (!finite) return false;
    return lo.y >= maxY || hi.y < minY || lo.x >= maxX + slack || hi.x < minX - slack;
  }
};

/// The smallest box holding every point that is a number (an empty span
/// gives lo > hi). A point that is not a number is never inside a polygon.
inline void PointBox(std::span<const vec2> points, vec2& lo, vec2& hi) {
  lo = vec2(INFINITY);
  hi = vec2(-INFINITY);
  for (const vec2& p : points) {
    lo = vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
    hi = vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
  }
}

}  // namespace sb::physics
