// Contacts of one particle against a closed polygon wound counter-clockwise
// (an obstacle, another blob's ring, a rigid outline). The caller chooses
// the form: inside at both ends of the step -> resting form (push to the
// nearest boundary point); inside only at the predicted end -> swept form
// (the first crossed edge in vertex order, not the nearest crossing).
// Both always write type 0; the body contacts copy the record with their own.

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/geometry_helper.h"
#include "physics/physical_object.h"

namespace sb::physics {

CollisionConstraint PhysicalObject::GetStaticCollisionConstraintOnPolygon(int32_t particleIndex, vec2 point,
                                                                          std::span<const vec2> poly) {
  const int32_t n = static_cast<int32_t>(poly.size());
  float bestDist = std::numeric_limits<float>::max();
  int32_t bestEdge = 0;
  vec2 bestPoint(0.0f);
  int32_t i = 0;
#if defined(__SSE2__)
  // The squared distances of four edges at a time, by GetClosestPointOnEdge's
  // operations (both of its early answers selected per lane); the nearest
  // edge is then picked in edge order exactly as below, and its closest
  // point computed again by GetClosestPointOnEdge itself.
  if (n >= 8) {
    float dist[4];
    const __m128 px = _mm_set1_ps(point.x), py = _mm_set1_ps(point.y), zero = _mm_setzero_ps();
    for (; i + 4 < n; i += 4) {
      const __m128 a = _mm_loadu_ps(&poly[static_cast<size_t>(i)].x);
      const __m128 b = _mm_loadu_ps(&poly[static_cast<size_t>(i) + 2].x);
      const __m128 c = _mm_loadu_ps(&poly[static_cast<size_t>(i) + 1].x);
      const __m128 d = _mm_loadu_ps(&poly[static_cast<size_t>(i) + 3].x);
      const __m128 p1x = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 p1y = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 p2x = _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 p2y = _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 ex = _mm_sub_ps(p2x, p1x), ey = _mm_sub_ps(p2y, p1y);
      const __m128 t = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(px, p1x), ex), _mm_mul_ps(_mm_sub_ps(py, p1y), ey));
      const __m128 len = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
      const __m128 f = _mm_div_ps(t, len);
      __m128 cx = _mm_add_ps(p1x, _mm_mul_ps(f, ex)), cy = _mm_add_ps(p1y, _mm_mul_ps(f, ey));
      // t >= len gives p2, t <= 0 gives p1 (the first test wins).
      const __m128 atP2 = _mm_cmpge_ps(t, len), atP1 = _mm_cmple_ps(t, zero);
      cx = _mm_or_ps(_mm_and_ps(atP2, p2x), _mm_andnot_ps(atP2, cx));
      cy = _mm_or_ps(_mm_and_ps(atP2, p2y), _mm_andnot_ps(atP2, cy));
      cx = _mm_or_ps(_mm_and_ps(atP1, p1x), _mm_andnot_ps(atP1, cx));
      cy = _mm_or_ps(_mm_and_ps(atP1, p1y), _mm_andnot_ps(atP1, cy));
      const __m128 dx = _mm_sub_ps(px, cx), dy = _mm_sub_ps(py, cy);
      _mm_storeu_ps(dist, _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
      for (int k = 0; k < 4; ++k) {
        if (dist[k] < bestDist) {
          bestDist = dist[k];
          bestEdge = i + k;
        }
      }
    }
    if (bestDist < std::numeric_limits<float>::max()) {
      bestPoint = geometry::GeometryHelper::GetClosestPointOnEdge(point, poly[static_cast<size_t>(bestEdge)],
                                                                  poly[static_cast<size_t>(bestEdge + 1)]);
    }
  }
#endif
  for (; i < n; ++i) {
    const vec2 c = geometry::GeometryHelper::GetClosestPointOnEdge(point, poly[static_cast<size_t>(i)],
                                                                   poly[static_cast<size_t>((i + 1) % n)]);
    const vec2 diff = point - c;
    const float d = Dot(diff, diff);
    if (d < bestDist) {
      bestDist = d;
      bestEdge = i;
      bestPoint = c;
    }
  }
  if (n < 1) return CollisionConstraint(particleIndex, bestPoint, vec2(0.0f), kContactStatic);
  const int32_t b = bestEdge;
  auto at = [&](int32_t k) { return poly[static_cast<size_t>(Mod(k, n))]; };
  const vec2 normal =
      geometry::GeometryHelper::GetNormalAtClosestPointOnEdge(point, at(b - 1), at(b), at(b + 1), at(b + 2));
  return CollisionConstraint(particleIndex, bestPoint, normal, kContactStatic);
}

CollisionConstraint PhysicalObject::GetContinuousCollisionConstraintOnPolygon(int32_t particleIndex, vec2 p0, vec2 p1,
                                                                              std::span<const vec2> poly) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    vec2 q(0.0f), nrm(0.0f);
    if (geometry::GeometryHelper::GetSegmentsIntersectionPointAndNormal(p0, p1, poly[i], poly[(i + 1) % n], q, nrm)) {
      return CollisionConstraint(particleIndex, q, nrm, kContactStatic);
    }
  }
  return CollisionConstraint(-1, vec2(0.0f), vec2(0.0f), kContactStatic);
}

}  // namespace sb::physics
