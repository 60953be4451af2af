// Contacts of one particle against a closed polygon wound counter-clockwise
// (an obstacle, another blob's ring, a rigid outline). The caller chooses
// the form: inside at both ends of the step -> resting form (push to the
// nearest boundary point); inside only at the predicted end -> swept form
// (the first crossed edge in vertex order, not the nearest crossing).
// Both always write type 0; the body contacts copy the record with their own.

#include <limits>

#include "physics/geometry/geometry_helper.h"
#include "physics/physical_object.h"

namespace sb::physics {

CollisionConstraint PhysicalObject::GetStaticCollisionConstraintOnPolygon(int32_t particleIndex, vec2 point,
                                                                          std::span<const vec2> poly) {
  const int32_t n = static_cast<int32_t>(poly.size());
  float bestDist = std::numeric_limits<float>::max();
  int32_t bestEdge = 0;
  vec2 bestPoint(0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const vec2 c = GeometryHelper::GetClosestPointOnEdge(point, poly[static_cast<size_t>(i)],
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
  const vec2 normal = GeometryHelper::GetNormalAtClosestPointOnEdge(point, at(b - 1), at(b), at(b + 1), at(b + 2));
  return CollisionConstraint(particleIndex, bestPoint, normal, kContactStatic);
}

CollisionConstraint PhysicalObject::GetContinuousCollisionConstraintOnPolygon(int32_t particleIndex, vec2 p0, vec2 p1,
                                                                              std::span<const vec2> poly) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    vec2 q(0.0f), nrm(0.0f);
    if (GeometryHelper::GetSegmentsIntersectionPointAndNormal(p0, p1, poly[i], poly[(i + 1) % n], q, nrm)) {
      return CollisionConstraint(particleIndex, q, nrm, kContactStatic);
    }
  }
  return CollisionConstraint(-1, vec2(0.0f), vec2(0.0f), kContactStatic);
}

}  // namespace sb::physics
