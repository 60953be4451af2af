#pragma once
// PhysicalObject: the base of every simulated body (Blob, Rigid). A body is a
// ring of particles wound counter-clockwise; each fixed step it predicts new
// positions `newPos` from `lastPos`, collects contacts (half-planes that one
// particle's predicted position must end in), projects, derives velocities
// and commits. This class holds the particle arrays, the per-step contact
// lists and the body's copies of the world constants, and every contact
// generator, so that each body kind can run them on itself:
//   physical_object.cpp   creation, InitObstacles, side walls, Mod
//   polygon_contacts.cpp  resting and swept contacts against a closed polygon
//   static_contacts.cpp   walls, obstacles, sand and rock of one body
//   body_contacts.cpp     blob/rigid against blob/rigid, pairing and thawing
// Invariant after every contact operation: collidingIndex[k] ==
// collisionConstraints[k].particleIndex for every k.

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "physics/collision_constraint.h"
#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::terrain {
class SDF_ReadWrite;
}

namespace sb::physics {

/// A closed outline (the last point joins the first), world units.
using Polygon = std::vector<vec2>;
using Polygons = std::vector<Polygon>;

class PhysicalObject : public platform::Component {
 public:
  /// Number of particles.
  int32_t nbPoints = 0;
  /// Current particle positions (end of the last step), world units.
  std::vector<vec2> lastPos;
  /// Predicted positions during a step; equal to lastPos between steps.
  std::vector<vec2> newPos;
  /// This step's contacts, in the order found.
  std::vector<CollisionConstraint> collisionConstraints;
  /// The particle of every contact, parallel to collisionConstraints.
  std::vector<int32_t> collidingIndex;
  /// Rigid bodies only, parallel to collisionConstraints: found violated in
  /// the last projection iteration.
  std::vector<bool> collisionRealized;
  /// The terrain store, found by name at creation (nullptr: no terrain).
  terrain::SDF_ReadWrite* sdfReadWrite = nullptr;
  /// Copy of the world's wall half-distance (world units).
  float boundaryWidth = 0.0f;
  /// The world's obstacle outlines (the world's array itself, shared).
  std::shared_ptr<const Polygons> obstacles;
  /// Terrain sampling window: the quad shrunk by 0.5 world units per side.
  /// Until InitObstacles it is empty, so nothing is sampled.
  float xMaxTex = 0.0f, xMinTex = 0.0f, yMaxTex = 0.0f, yMinTex = 0.0f;
  /// The world loop advances the body only while this is true.
  bool simulated = true;

  /// Creation step: finds the terrain store on the scene object
  /// "SDF_ReadWrite".
  void Awake() override;
  /// Called once by the population after the initial values are written.
  virtual void Init();
  /// Copies the world constants and fixes the terrain window.
  void InitObstacles();

  /// Contact of particle i with the wall x = -boundaryWidth (normal (1, 0)).
  /// (Defined here so that the static contact pass inlines both walls.)
  void GetLeftWallCollision(int32_t i) {
    const float w = -boundaryWidth;
    const vec2 L = lastPos[static_cast<size_t>(i)];
    const vec2 N = newPos[static_cast<size_t>(i)];
    vec2 point;
    if (L.x < w && N.x < w) {
      point = vec2(w, N.y);
    } else if (L.x >= w && N.x < w) {
      point = vec2(w, L.y + ((w - L.x) * (N.y - L.y)) / (N.x - L.x));
    } else {
      return;
    }
    AddContact(CollisionConstraint(i, point, vec2(1.0f, 0.0f), kContactStatic));
  }
  /// Contact of particle i with the wall x = +boundaryWidth (normal (-1, 0)).
  void GetRightWallCollision(int32_t i) {
    const float w = boundaryWidth;
    const vec2 L = lastPos[static_cast<size_t>(i)];
    const vec2 N = newPos[static_cast<size_t>(i)];
    vec2 point;
    if (L.x > w && N.x > w) {
      point = vec2(w, N.y);
    } else if (L.x <= w && N.x > w) {
      point = vec2(w, L.y + ((w - L.x) * (N.y - L.y)) / (N.x - L.x));
    } else {
      return;
    }
    AddContact(CollisionConstraint(i, point, vec2(-1.0f, 0.0f), kContactStatic));
  }
  /// Remainder of x / m truncated toward zero, made non-negative: [0, m) for
  /// m > 0. m must not be 0.
  static int32_t Mod(int32_t x, int32_t m) {
    assert(m != 0);
    if (m == 0) return 0;
    const int32_t r = x % m;
    return r < 0 ? r + m : r;
  }

  /// Resting contact: `point` lies inside `poly` (counter-clockwise); nearest
  /// boundary point and the outward normal there (a corner's bisector at an
  /// edge end). Always a contact, `type` 0. `poly` must not be empty.
  static CollisionConstraint GetStaticCollisionConstraintOnPolygon(int32_t particleIndex, vec2 point,
                                                                   std::span<const vec2> poly);
  /// Swept contact: the path p0 -> p1 against the edges of `poly` in vertex
  /// order; the first crossed edge's crossing point and outward normal, or
  /// particleIndex -1 with zero point and normal when no edge is crossed.
  static CollisionConstraint GetContinuousCollisionConstraintOnPolygon(int32_t particleIndex, vec2 p0, vec2 p1,
                                                                       std::span<const vec2> poly);

  /// Appends this step's contacts with walls, obstacles, sand and rock, in
  /// that order, for every particle.
  void GetStaticCollisions();
  /// At most one sand contact of particle `index` (strictly inside the window).
  void GetSandCollision(int32_t index);
  /// At most one rock contact of particle `index`.
  void GetRockCollision(int32_t index);

  /// How a blob's contact against another blob's ring is placed.
  enum class BlobOverlap {
    kFull,    ///< at the ring: the particle is pushed out of it entirely
    kShared,  ///< against a simulated blob, halfway into the overlap: each
              ///< blob of the pair pushes itself out by half, together once
  };
  /// Contacts of blob `index`'s particles against the other blobs' rings
  /// (type 1); runs the pairing rule after each contact. The blob's own step
  /// asks for kShared.
  void GetCollisionsBlobWithBlobs(int32_t index, BlobOverlap overlap = BlobOverlap::kFull);
  /// Contacts of blob `index`'s particles against every rigid outline (type 2).
  void GetCollisionsBlobWithRigids(int32_t index);
  /// Contacts of rigid `index`'s particles against the other rigids (type 2).
  void GetCollisionsRigidWithRigids(int32_t index);
  /// Contacts of rigid `index`'s particles against every blob ring (type 1).
  void GetCollisionsRigidWithBlobs(int32_t index);
  /// Pairing and thawing between blob i1 (the other) and blob i2 (running).
  void CheckStateChange(int32_t i1, int32_t i2);
  /// Starts, on this body, the routine that sets blob `index` simulated at
  /// the end of the current frame.
  void WaitAndStartSimulation(int32_t index);

 protected:
  PhysicalObject() = default;
  PhysicalObject(const PhysicalObject&) = default;

  /// Appends one contact to both parallel lists.
  void AddContact(const CollisionConstraint& c) {
    collisionConstraints.push_back(c);
    collidingIndex.push_back(c.particleIndex);
  }
  /// Contacts of this body's particles against the outlines (`lastPos`) of
  /// the bodies in `others` whose bounding circles meet (centre, radius).
  /// With `share`, a contact against a simulated body is placed kSharedPush
  /// of the particle's depth short of the outline.
  template <class Body, class CentreOf>
  void CollideWithBodies(vec2 centre, float radius, const std::vector<Body*>& others, int32_t skip, int32_t type,
                         bool pairing, bool share, int32_t index, CentreOf centreOf);
  /// The part of a shared overlap that each of the two blobs removes.
  static constexpr float kSharedPush = 0.5f;
};

}  // namespace sb::physics
