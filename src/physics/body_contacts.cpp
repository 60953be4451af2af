// Body-versus-body contacts and the pairing rule.
//
// Each generator runs for one body (the running body, found by its index in
// the array of its kind) and appends to that body's own lists only: one
// record per particle of the running body that is inside another body's
// outline as it stood at the start of the step (`lastPos`). Bodies are
// visited by index, particles by index; a bounding-circle test on the
// centres discards far bodies first (touching circles are examined), then
// the bounds of the outline discard particles that cannot be inside it
// without changing any answer of the inside test (polygon_bounds.h).
//   BlobWithBlobs    against other blobs, type 1, pairing after each contact.
//                    Shared, as the blob's own step asks, against a
//                    simulated blob (a frozen one does not move, and is
//                    pushed against in full): the contact point is moved
//                    half the particle's depth toward it, because the other
//                    blob pushes itself out of this one's ring in the same
//                    step. Both pushing fully opened a gap as wide as the
//                    overlap, and a blob resting on another sank in and
//                    sprang out every other step (a shimmer of several
//                    pixels).
//   BlobWithRigids   against rigids,      type 2
//   RigidWithRigids  against other rigids, type 2
//   RigidWithBlobs   against blobs,       type 1
// Pairing: blue touching pink pairs both (state 1, happy eyes, except a pink
// blob in a Descent level keeps its eyes); blue touching frozen blue thaws
// it at once (colour, look) and makes it simulated at the end of the frame.

#include "geometry/geometry_helper.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/body_views.h"
#include "physics/physics_manager.h"
#include "physics/polygon_bounds.h"
#include "physics/rigid.h"
#include "physics/step_outlines.h"

namespace sb::physics {

namespace {

// The bounds of others[k]'s outline: those the world found for this step's
// contact passes, or found now.
const PolygonBounds OutlineBounds(const std::vector<Blob*>& others, int32_t k) {
  if (&others == stepOutlines.blobList && static_cast<size_t>(k) < stepOutlines.blobs.size()) {
    return stepOutlines.blobs[static_cast<size_t>(k)];
  }
  return PolygonBounds(others[static_cast<size_t>(k)]->lastPos);
}
const PolygonBounds OutlineBounds(const std::vector<Rigid*>& others, int32_t k) {
  if (&others == stepOutlines.rigidList && static_cast<size_t>(k) < stepOutlines.rigids.size()) {
    return stepOutlines.rigids[static_cast<size_t>(k)];
  }
  return PolygonBounds(others[static_cast<size_t>(k)]->lastPos);
}

}  // namespace

template <class Body, class CentreOf>
void PhysicalObject::CollideWithBodies(vec2 centre, float radius, const std::vector<Body*>& others, int32_t skip,
                                       int32_t type, bool pairing, bool share, int32_t index, CentreOf centreOf) {
  const int32_t nbOthers = static_cast<int32_t>(others.size());
  // The box of the predicted positions, to pass over whole outlines at once
  // (found only when a bounding circle is met).
  bool haveBox = false;
  vec2 boxLo(0.0f), boxHi(0.0f);
  for (int32_t k = 0; k < nbOthers; ++k) {
    if (k == skip) continue;
    const Body* other = others[static_cast<size_t>(k)];
    if (other == nullptr) continue;
    const vec2 diff = centre - centreOf(*other);
    const float reach = radius + other->boundingRadius;
    if (Dot(diff, diff) > reach * reach) continue;
    if (nbPoints < 1) continue;
    const std::vector<vec2>& poly = other->lastPos;
    if (poly.empty()) continue;
    // Outside the outline's bounds a particle is outside the outline (see
    // polygon_bounds.h), and then the inside test of its last position
    // cannot matter: only particles found inside now are looked at further.
    const PolygonBounds bounds = OutlineBounds(others, k);
    if (!haveBox) {
      PointBox(std::span<const vec2>(newPos.data(), static_cast<size_t>(nbPoints)), boxLo, boxHi);
      haveBox = true;
    }
    if (bounds.CertainlyApart(boxLo, boxHi)) continue;
    const bool shared = share && other->simulated;
    for (int32_t i = 0; i < nbPoints; ++i) {
      const vec2 next = newPos[static_cast<size_t>(i)];
      if (bounds.CertainlyOutside(next) || !geometry::GeometryHelper::PointInPolygon(next, poly)) continue;
      const vec2 last = lastPos[static_cast<size_t>(i)];
      const bool inLast = !bounds.CertainlyOutside(last) && geometry::GeometryHelper::PointInPolygon(last, poly);
      CollisionConstraint cc;
      if (inLast) {
        cc = GetStaticCollisionConstraintOnPolygon(i, next, poly);
      } else {
        cc = GetContinuousCollisionConstraintOnPolygon(i, last, next, poly);
        if (cc.particleIndex < 0) continue;
      }
      vec2 point = cc.contactPoint;
      if (shared) {
        // Half the overlap: the other body pushes itself out by the other
        // half in the same step.
        const float depth = Dot(next - point, cc.contactNormal);
        if (depth < 0.0f) point = point + (kSharedPush * depth) * cc.contactNormal;
      }
      AddContact(CollisionConstraint(cc.particleIndex, point, cc.contactNormal, type));
      if (pairing) CheckStateChange(k, index);
    }
  }
}

namespace {

// Function objects rather than functions, so that the scan inlines them.
struct BlobCentre {
  vec2 operator()(const Blob& b) const { return b.centerMass; }
};
struct RigidCentre {
  vec2 operator()(const Rigid& r) const { return r.newPosCM; }
};

template <class Body>
const Body* At(const std::vector<Body*>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

}  // namespace

void PhysicalObject::GetCollisionsBlobWithBlobs(int32_t index, BlobOverlap overlap) {
  const Blob* self = At(PhysicsManager::blobs, index);
  if (self == nullptr) return;
  CollideWithBodies(self->centerMass, self->boundingRadius, PhysicsManager::blobs, index, kContactBlob, true,
                    overlap == BlobOverlap::kShared, index, BlobCentre{});
}

void PhysicalObject::GetCollisionsBlobWithRigids(int32_t index) {
  const Blob* self = At(PhysicsManager::blobs, index);
  if (self == nullptr) return;
  CollideWithBodies(self->centerMass, self->boundingRadius, PhysicsManager::rigids, -1, kContactRigid, false, false,
                    index, RigidCentre{});
}

void PhysicalObject::GetCollisionsRigidWithRigids(int32_t index) {
  const Rigid* self = At(PhysicsManager::rigids, index);
  if (self == nullptr) return;
  CollideWithBodies(self->newPosCM, self->boundingRadius, PhysicsManager::rigids, index, kContactRigid, false, false,
                    index, RigidCentre{});
}

void PhysicalObject::GetCollisionsRigidWithBlobs(int32_t index) {
  const Rigid* self = At(PhysicsManager::rigids, index);
  if (self == nullptr) return;
  CollideWithBodies(self->newPosCM, self->boundingRadius, PhysicsManager::blobs, -1, kContactBlob, false, false, index,
                    BlobCentre{});
}

void PhysicalObject::CheckStateChange(int32_t i1, int32_t i2) {
  Blob* b1 = const_cast<Blob*>(At(PhysicsManager::blobs, i1));
  Blob* b2 = const_cast<Blob*>(At(PhysicsManager::blobs, i2));
  if (b1 == nullptr || b2 == nullptr) return;

  const bool blueAndPink = (b1->color == ElementColor::Blue && b2->color == ElementColor::Pink) ||
                           (b1->color == ElementColor::Pink && b2->color == ElementColor::Blue);
  if (blueAndPink) {
    const auto& level = level::LevelManager::data;
    const bool descent = level != nullptr && level->gameType == GameType::Descent;
    for (Blob* b : {b1, b2}) {
      if (b->state != PairingState::NotPaired) continue;
      const bool keepEyes = descent && b->color == ElementColor::Pink;
      if (!keepEyes && b->rend != nullptr) b->rend->EyesHappy();
      b->state = PairingState::Paired;
    }
  }

  auto thaw = [this](Blob& frozen, int32_t frozenIndex) {
    WaitAndStartSimulation(frozenIndex);
    frozen.color = ElementColor::Blue;
    if (frozen.rend != nullptr) frozen.rend->UnFreeze();
  };
  if (b1->color == ElementColor::Blue && b2->color == ElementColor::FrozenBlue) {
    thaw(*b2, i2);
  } else if (b1->color == ElementColor::FrozenBlue && b2->color == ElementColor::Blue) {
    thaw(*b1, i1);
  }
}

void PhysicalObject::WaitAndStartSimulation(int32_t index) {
  StartRoutine(platform::Routine().WaitEndOfFrame().Then([index] {
    // The array is read when the routine resumes; a reset in between
    // destroys this body and cancels the routine.
    if (index >= 0 && static_cast<size_t>(index) < PhysicsManager::blobs.size()) {
      if (Blob* b = PhysicsManager::blobs[static_cast<size_t>(index)]) b->simulated = true;
    }
  }));
}

}  // namespace sb::physics
