// The static contact pass of one body: everything that does not move. Order
// of the records (the solvers depend on it): all wall contacts (left then
// right per particle), then per obstacle polygon all its particles, then the
// sand of every particle, then the rock. Obstacles are exact polygons tested
// with the resting and swept forms; sand and rock are signed distance fields
// sampled only at the predicted position (a thin strip crossed within one
// step is not seen).

#include <algorithm>

#include "geometry/geometry_helper.h"
#include "physics/physical_object.h"
#include "physics/polygon_bounds.h"
#include "terrain/sdf_read_write.h"

namespace sb::physics {

void PhysicalObject::GetStaticCollisions() {
  for (int32_t i = 0; i < nbPoints; ++i) {
    GetLeftWallCollision(i);
    GetRightWallCollision(i);
  }
  if (obstacles && !obstacles->empty() && nbPoints > 0) {
    vec2 boxLo, boxHi;
    PointBox(std::span<const vec2>(newPos.data(), static_cast<size_t>(nbPoints)), boxLo, boxHi);
    for (const Polygon& poly : *obstacles) {
      // Only particles inside the polygon now get a contact, so the inside
      // test of the last position is needed for those alone; the polygon's
      // bounds rule most particles out without the crossing test.
      const PolygonBounds bounds(poly);
      if (bounds.CertainlyApart(boxLo, boxHi)) continue;
      for (int32_t i = 0; i < nbPoints; ++i) {
        const vec2 next = newPos[static_cast<size_t>(i)];
        if (bounds.CertainlyOutside(next) || !geometry::GeometryHelper::PointInPolygon(next, poly)) continue;
        const vec2 last = lastPos[static_cast<size_t>(i)];
        if (!bounds.CertainlyOutside(last) && geometry::GeometryHelper::PointInPolygon(last, poly)) {
          AddContact(GetStaticCollisionConstraintOnPolygon(i, next, poly));
        } else {
          CollisionConstraint c = GetContinuousCollisionConstraintOnPolygon(i, last, next, poly);
          if (c.particleIndex >= 0) AddContact(c);
        }
      }
    }
  }
  // Sand, then rock: GetSandCollision and GetRockCollision of every
  // particle, the samples taken by the store many at once (same records in
  // the same order).
  if (sdfReadWrite != nullptr && nbPoints > 0) {
    const vec4 window(xMinTex, xMaxTex, yMinTex, yMaxTex);
    constexpr int kChunk = 64;
    int32_t inside[kChunk];
    vec3 samples[kChunk];
    for (int field = 0; field < 2; ++field) {
      for (int32_t first = 0; first < nbPoints; first += kChunk) {
        const int count = std::min<int32_t>(kChunk, nbPoints - first);
        const vec2* points = newPos.data() + first;
        const int found = field == 0 ? sdfReadWrite->SandSamplesInside(points, count, window, inside, samples)
                                     : sdfReadWrite->RockSamplesInside(points, count, window, inside, samples);
        for (int k = 0; k < found; ++k) {
          const int32_t index = first + inside[k];
          const vec3 s = samples[k];
          const vec2 normal(-s.y, -s.z);
          AddContact(
              CollisionConstraint(index, newPos[static_cast<size_t>(index)] + s.x * normal, normal, kContactStatic));
        }
      }
    }
  }
}

// The sample s is (distance, gradient) with the distance positive inside the
// material and the gradient pointing into it; the contact normal is the
// reversed gradient, not renormalised. Only samples with a positive distance
// make a contact, and the store answers those alone.

void PhysicalObject::GetSandCollision(int32_t index) {
  if (sdfReadWrite == nullptr) return;
  const vec2 p = newPos[static_cast<size_t>(index)];
  if (!(xMinTex < p.x && p.x < xMaxTex && yMinTex < p.y && p.y < yMaxTex)) return;
  vec3 s;
  if (sdfReadWrite->SandSampleIfInside(p, &s)) {
    const vec2 normal(-s.y, -s.z);
    AddContact(CollisionConstraint(index, p + s.x * normal, normal, kContactStatic));
  }
}

void PhysicalObject::GetRockCollision(int32_t index) {
  if (sdfReadWrite == nullptr) return;
  const vec2 p = newPos[static_cast<size_t>(index)];
  if (!(xMinTex < p.x && p.x < xMaxTex && yMinTex < p.y && p.y < yMaxTex)) return;
  vec3 s;
  if (sdfReadWrite->RockSampleIfInside(p, &s)) {
    const vec2 normal(-s.y, -s.z);
    AddContact(CollisionConstraint(index, p + s.x * normal, normal, kContactStatic));
  }
}

}  // namespace sb::physics
