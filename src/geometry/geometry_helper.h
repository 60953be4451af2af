#pragma once
// GeometryHelper: the stateless 2D geometry shared by the contact passes, the
// sand carve, the hint playback and the Fit goal. Single precision, in the
// order of operations written in each function; nothing allocates, nothing
// reports failures.
//
// Polygons are closed implicitly (the last vertex joins the first) and are
// passed as views of existing arrays. perp(v) = (v.y, -v.x) is the outward
// normal direction of an edge of a counter-clockwise outline.
//
// Degenerate inputs that would divide by zero are given defined answers:
// sdgSegment / sdgCircle at distance 0 return a zero gradient, and
// GetDistanceBetweenSegments measures a zero-length segment as a point.

#include <span>

#include "shared/math.h"

namespace sb::geometry::GeometryHelper {

/// Even-odd crossing test. Points on a left or bottom side count as inside,
/// on a right or top side as outside; an empty polygon contains nothing.
bool PointInPolygon(vec2 test, std::span<const vec2> vert);

/// Closest point to `p` on the segment p1 -> p2 (p1 for a zero-length edge).
vec2 GetClosestPointOnEdge(vec2 p, vec2 p1, vec2 p2);

/// Unit outward normal at the point of edge p1 -> p2 closest to `p`; at an end
/// of the edge, the bisector with the neighbouring edge p0 -> p1 or p2 -> p3.
/// (0, 0) where the two edges fold back onto each other.
vec2 GetNormalAtClosestPointOnEdge(vec2 p, vec2 p0, vec2 p1, vec2 p2, vec2 p3);

/// True when segment p0 -> p1 meets segment p2 -> p3 (end points included;
/// parallel segments never meet). On true, `q` is the meeting point and `n`
/// the unit normal perp(p3 - p2) of the second segment; on false both are
/// left untouched.
bool GetSegmentsIntersectionPointAndNormal(vec2 p0, vec2 p1, vec2 p2, vec2 p3, vec2& q, vec2& n);

/// Distance between segment a0 -> a1 and segment b0 -> b1 (world units).
/// A zero-length segment is measured as its point.
float GetDistanceBetweenSegments(vec2 a0, vec2 a1, vec2 b0, vec2 b1);

/// Distance-with-gradient (d, gx, gy) of the capsule of radius `r` around
/// segment a -> b at `p`: d negative inside, gradient pointing away from the
/// shape. On the segment itself the gradient is (0, 0).
vec3 sdgSegment(vec2 p, vec2 a, vec2 b, float r);

/// Distance-with-gradient of the circle of radius `r` centred at the origin,
/// at `p` (relative to the centre). At the centre the gradient is (0, 0).
vec3 sdgCircle(vec2 p, float r);

}  // namespace sb::geometry::GeometryHelper
