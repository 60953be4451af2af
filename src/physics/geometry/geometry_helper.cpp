/*
 * Plane geometry on points, segments and closed polygons, working from the arguments alone with no
 * shared state. Degenerate input is mostly caught by an early branch ahead of the division it
 * would spoil.
 */
#include "physics/geometry/geometry_helper.h"

namespace sb::physics::GeometryHelper {

bool PointInPolygon(vec2 test, std::span<const vec2> vert) {
  const size_t n = vert.size();
  if (n < 1) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vec2 vi = vert[i];
    const vec2 vj = vert[j];
    // Strict on both ends, so a ray passing through a shared vertex toggles once, not twice.
    // Horizontal edges never qualify, which keeps the divisor below nonzero.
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
  // A zero-length edge gives t = 0 and leaves here, before the division by len.
  if (t <= 0.0f) return p1;
  const float len = Dot(e, e);
  if (t >= len) return p2;
  return p1 + (t / len) * e;
}

vec2 GetNormalAtClosestPointOnEdge(vec2 p, vec2 p0, vec2 p1, vec2 p2, vec2 p3) {
  const vec2 e = p2 - p1;
  const float t = Dot(p - p1, e);
  // Corner bisector with the preceding edge; each perpendicular is normalised first so the longer
  // edge does not dominate.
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
  // Right-hand side of p2 -> p3, outward on a counter-clockwise ring: (0,0) -> (2,0) gives (0,-1).
  // q and n stay untouched on failure.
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
  // det is uu * vv times the squared sine of the angle, so the limit ignores lengths: below about
  // 0.001 radian the segments count as parallel.
  if (det < (uu * 1e-6f) * vv) {
    s = Clamp01(ru / uu);
    t = 0.0f;
  } else {
    s = Clamp01((ru * vv - rv * uv) / det);
    t = Clamp01((ru * uv - rv * uu) / det);
  }
  // Clamping one parameter can move the best value of the other, so each is solved again from the
  // other's clamped value.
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
  // On the segment itself no direction exists, so the gradient is zero and the distance is -r.
  if (d == 0.0f) return vec3(d - r, 0.0f, 0.0f);
  return vec3(d - r, q.x / d, q.y / d);
}

// Negative inside the circle; p = (3,4) with r = 2 gives (3, 0.6, 0.8).
vec3 sdgCircle(vec2 p, float r) {
  const float d = Length(p);
  if (d == 0.0f) return vec3(d - r, 0.0f, 0.0f);
  return vec3(d - r, p.x / d, p.y / d);
}

}  // namespace sb::physics::GeometryHelper
