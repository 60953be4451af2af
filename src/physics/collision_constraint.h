#pragma once
// CollisionConstraint: one contact of one particle, the record shared by every
// contact generator and both body solvers. After projection the particle p
// must satisfy (p - contactPoint) . contactNormal >= 0, that is lie on the
// free side of the line through contactPoint perpendicular to contactNormal.

#include <cstdint>

#include "shared/math.h"

namespace sb::physics {

/// What a contact's surface belongs to (the record's `type`).
inline constexpr int32_t kContactStatic = 0;  ///< a side wall, sand, rock or an obstacle polygon
inline constexpr int32_t kContactBlob = 1;    ///< the ring of a blob
inline constexpr int32_t kContactRigid = 2;   ///< the outline of a rigid body

struct CollisionConstraint {
  /// The particle of the owning body; negative only in the "no contact"
  /// answer of the swept polygon test, never stored in a list.
  int32_t particleIndex = -1;
  /// A point on the surface that was hit (world units).
  vec2 contactPoint{0.0f};
  /// Surface normal at contactPoint, out of the obstacle toward free space.
  /// Unit length for walls and polygons; for sand and rock the reversed field
  /// gradient, which may be shorter.
  vec2 contactNormal{0.0f};
  /// kContactStatic, kContactBlob or kContactRigid.
  int32_t type = kContactStatic;

  CollisionConstraint() = default;
  CollisionConstraint(int32_t particle, vec2 point, vec2 normal, int32_t kind)
      : particleIndex(particle), contactPoint(point), contactNormal(normal), type(kind) {}
};

}  // namespace sb::physics
