#include "geometry/geometry_helper.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sb::geometry::GeometryHelper {

bool PointInPolygon(vec2 test, std::span<const vec2> vert) {
  const size_t n = vert.size();
  if (n < 1) return false;
  bool inside = false;
  size_t i = 0;
#if defined(__SSE2__)
  // Four edges (vert[i - 1], vert[i]) at a time, from i = 1: the same
  // operations per edge, the flips counted instead of applied one by one
  // (only the parity of their number matters). A quotient of an edge that
  // does not count (possibly 0 / 0) is computed and dropped.
  if (n >= 5) {
    const __m128 tx = _mm_set1_ps(test.x), ty = _mm_set1_ps(test.y);
    int flips = 0;  // the flips of each lane, as bits (only their parity counts)
    for (i = 1; i + 4 <= n; i += 4) {
      // vi = vert[i .. i + 3], vj = vert[i - 1 .. i + 2], de-interleaved.
      const __m128 a = _mm_loadu_ps(&vert[i].x), b = _mm_loadu_ps(&vert[i + 2].x);
      const __m128 c = _mm_loadu_ps(&vert[i - 1].x), d = _mm_loadu_ps(&vert[i + 1].x);
      const __m128 vix = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 viy = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 vjx = _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 vjy = _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 counts = _mm_xor_ps(_mm_cmpgt_ps(viy, ty), _mm_cmpgt_ps(vjy, ty));
      if (_mm_movemask_ps(counts) == 0) continue;
      const __m128 cx =
          _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(vjx, vix), _mm_sub_ps(ty, viy)), _mm_sub_ps(vjy, viy)), vix);
      flips ^= _mm_movemask_ps(_mm_and_ps(counts, _mm_cmplt_ps(tx, cx)));
    }
    inside = ((flips ^ (flips >> 1) ^ (flips >> 2) ^ (flips >> 3)) & 1) != 0;
    // The edge (vert[n - 1], vert[0]) and the edges left over.
    auto edge = [&](size_t k, size_t j) {
      const vec2 vi = vert[k];
      const vec2 vj = vert[j];
      if ((vi.y > test.y) != (vj.y > test.y)) {
        const float cx = ((vj.x - vi.x) * (test.y - vi.y)) / (vj.y - vi.y) + vi.x;
        if (test.x < cx) inside = !inside;
      }
    };
    edge(0, n - 1);
    for (; i < n; ++i) edge(i, i - 1);
    return inside;
  }
#endif
  for (size_t j = n - 1; i < n; j = i++) {
    const vec2 vi = vert[i];
    const vec2 vj = vert[j];
    if ((vi.y > test.y) != (vj.y > test.y)) {
      const float cx = ((vj.x - vi.x) * (test.y - vi.y)) / (vj.y - vi.y) + vi.x;
      if (test.x < cx) inside = !inside;
    }
  }
  return inside;
}

vec2 GetClosestPointOnEdge(vec2 p, vec2 p1, vec2 p2) {
  const vec2 e = p2 - p1;
  const float t = Dot(p - p1, e);
  if (t <= 0.0f) return p1;
  const float len = Dot(e, e);
  if (t >= len) return p2;
  return p1 + (t / len) * e;
}

vec2 GetNormalAtClosestPointOnEdge(vec2 p, vec2 p0, vec2 p1, vec2 p2, vec2 p3) {
  const vec2 e = p2 - p1;
  const float t = Dot(p - p1, e);
  if (t <= 0.0f) return Normalize(Normalize(Perp(e)) + Normalize(Perp(p1 - p0)));
  if (t >= Dot(e, e)) return Normalize(Normalize(Perp(e)) + Normalize(Perp(p3 - p2)));
  return Normalize(Perp(e));
}

bool GetSegmentsIntersectionPointAndNormal(vec2 p0, vec2 p1, vec2 p2, vec2 p3, vec2& q, vec2& n) {
  const vec2 s1 = p1 - p0;
  const vec2 s2 = p3 - p2;
  const float den = s1.x * s2.y - s1.y * s2.x;
  const float t = ((p0.y - p2.y) * s2.x - (p0.x - p2.x) * s2.y) / den;
  // Written as "not inside" so that a NaN (parallel segments) fails too.
  if (!(t >= 0.0f && t <= 1.0f)) return false;
  const float u = (s1.x * (p0.y - p2.y) - s1.y * (p0.x - p2.x)) / den;
  if (!(u >= 0.0f && u <= 1.0f)) return false;
  q = p0 + t * s1;
  n = Normalize(vec2(s2.y, -s2.x));
  return true;
}

float GetDistanceBetweenSegments(vec2 a0, vec2 a1, vec2 b0, vec2 b1) {
  const vec2 u = a1 - a0;
  const vec2 v = b1 - b0;
  const vec2 r = b0 - a0;
  const float ru = Dot(r, u);
  const float rv = Dot(r, v);
  const float uu = Dot(u, u);
  const float uv = Dot(u, v);
  const float vv = Dot(v, v);
  // A zero-length segment is a point: the general formula would divide by
  // its zero squared length.
  if (uu == 0.0f && vv == 0.0f) return Length(b0 - a0);
  if (uu == 0.0f) return Length((b0 + Clamp01(-rv / vv) * v) - a0);
  if (vv == 0.0f) return Length(b0 - (a0 + Clamp01(ru / uu) * u));
  const float det = uu * vv - uv * uv;
  float s;
  float t;
  if (det < (uu * 1e-6f) * vv) {
    s = Clamp01(ru / uu);
    t = 0.0f;
  } else {
    s = Clamp01((ru * vv - rv * uv) / det);
    t = Clamp01((ru * uv - rv * uu) / det);
  }
  const float sA = Clamp01((ru + uv * t) / uu);
  const float tB = Clamp01((uv * s - rv) / vv);
  return Length((b0 + tB * v) - (a0 + sA * u));
}

vec3 sdgSegment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 ba = b - a;
  const vec2 pa = p - a;
  const float len2 = Dot(ba, ba);
  // A segment of zero length is its end point (0 / 0 would give NaN).
  const float h = len2 > 0.0f ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
  const vec2 q = pa - h * ba;
  const float d = Length(q);
  if (d == 0.0f) return vec3(d - r, 0.0f, 0.0f);
  return vec3(d - r, q.x / d, q.y / d);
}

vec3 sdgCircle(vec2 p, float r) {
  const float d = Length(p);
  if (d == 0.0f) return vec3(d - r, 0.0f, 0.0f);
  return vec3(d - r, p.x / d, p.y / d);
}

}  // namespace sb::geometry::GeometryHelper
