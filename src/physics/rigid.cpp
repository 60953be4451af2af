#include "physics/rigid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "physics/body_views.h"
#include "platform/engine.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

constexpr float kDegToRad = 0.017453292f;
// Contacts reserved per particle at Init (see Blob).
constexpr size_t kContactsPerParticle = 8;

}  // namespace

void Rigid::Awake() {
  PhysicalObject::Awake();
  type = 0;
  rend = node().GetComponent<RigidView>();
}

void Rigid::SetRotation(float angle) {
  const uint32_t bits = BitCast<uint32_t>(angle);
  // Compared bit for bit (so -0 and +0, or two NaNs, are not confused), and
  // only while cos and sin still hold what this function stored.
  if (rotationKnown_ && bits == rotationAngleBits_ && BitCast<uint32_t>(cos) == BitCast<uint32_t>(rotationCos_) &&
      BitCast<uint32_t>(sin) == BitCast<uint32_t>(rotationSin_)) {
    return;
  }
  cos = std::cos(angle);
  sin = std::sin(angle);
  rotationAngleBits_ = bits;
  rotationCos_ = cos;
  rotationSin_ = sin;
  rotationKnown_ = true;
}

void Rigid::Init() {
  assert(size.x > 0.0f && size.y > 0.0f && "a rigid body needs a positive size");
  InitObstacles();
  if (type == 0) {
    const int32_t half = nbPoints / 2;
    int32_t nH = static_cast<int32_t>(RoundHalfEven(size.x * static_cast<float>(half) / (size.x + size.y)));
    int32_t nV = static_cast<int32_t>(RoundHalfEven(size.y * static_cast<float>(half) / (size.y + size.x)));
    if (nH == 0) {
      nH = 1;
      nV = half - 1;
    }
    if (nV == 0) {
      nV = 1;
      nH = half - 1;
    }
    nbPoints = 2 * (nH + nV);
    objSpPos.assign(static_cast<size_t>(nbPoints), vec2(0.0f));
    const float w = size.x;
    const float h = size.y;
    const float fH = static_cast<float>(nH);
    const float fV = static_cast<float>(nV);
    for (int32_t k = 0; k < nH; ++k) {
      const float fk = static_cast<float>(k);
      objSpPos[static_cast<size_t>(k)] = vec2(w / 2.0f, h / 2.0f) + fk * vec2(-w / fH, 0.0f);
      objSpPos[static_cast<size_t>(nH + nV + k)] = vec2(-w / 2.0f, -h / 2.0f) + fk * vec2(w / fH, 0.0f);
    }
    for (int32_t k = 0; k < nV; ++k) {
      const float fk = static_cast<float>(k);
      objSpPos[static_cast<size_t>(nH + k)] = vec2(-w / 2.0f, h / 2.0f) + fk * vec2(0.0f, -h / fV);
      objSpPos[static_cast<size_t>(2 * nH + nV + k)] = vec2(w / 2.0f, -h / 2.0f) + fk * vec2(0.0f, h / fV);
    }
  } else {
    // An authored outline: its length is the particle count.
    nbPoints = static_cast<int32_t>(objSpPos.size());
  }

  lastPosCM = newPosCM = initialPosCM;
  velocity = initialVelocity;
  lastAngle = newAngle = initialAngle * kDegToRad;
  angularVelocity = initialAngularVelocity * kDegToRad;
  boundingRadius = Length(size) * 0.5f;
  SetRotation(newAngle);

  lastPos.assign(static_cast<size_t>(nbPoints), vec2(0.0f));
  for (size_t i = 0; i < lastPos.size(); ++i) lastPos[i] = ToWorld(newPosCM, objSpPos[i]);
  newPos = lastPos;

  mass = size.x * size.y;
  wM = 1.0f / mass;
  Iz = (mass / 12.0f) * (size.x * size.x + size.y * size.y);
  wI = 1.0f / Iz;

  const size_t capacity = static_cast<size_t>(nbPoints) * kContactsPerParticle;
  collisionConstraints.clear();
  collisionRealized.clear();
  collidingIndex.clear();
  collisionConstraints.reserve(capacity);
  collisionRealized.reserve(capacity);
  collidingIndex.reserve(capacity);

  if (rend != nullptr) rend->Init();
}

void Rigid::Update() {
  if (rend != nullptr) rend->Render();
}

void Rigid::Simulate_Part1() {
  dt = engine().time().fixedDeltaTime;
  velocity = velocity + gravity * dt;
  velocity = velocity * (1.0f - linearVelocityDamping);
  angularVelocity = angularVelocity * (1.0f - angularVelocityDamping);
  if (std::fabs(angularVelocity) > angularVelocityMax) {
    angularVelocity = std::copysign(angularVelocityMax, angularVelocity);
  }
  const float speed = Length(velocity);
  if (speed > velocityMax) velocity = (velocityMax * velocity) / speed;
  newPosCM = lastPosCM + velocity * dt;
  newAngle = lastAngle + angularVelocity * dt;
  SetRotation(newAngle);
  for (size_t i = 0; i < newPos.size(); ++i) newPos[i] = ToWorld(newPosCM, objSpPos[i]);
  GenerateCollisionConstraints();
}

void Rigid::GenerateCollisionConstraints() {
  collisionConstraints.clear();
  collidingIndex.clear();
  GetStaticCollisions();
  GetCollisionsRigidWithRigids(index);
  GetCollisionsRigidWithBlobs(index);
}

inline void Rigid::ProjectContact(size_t k) {
  const CollisionConstraint& c = collisionConstraints[k];
  const size_t d = static_cast<size_t>(c.particleIndex);
  const vec2 n = c.contactNormal;
  SetRotation(newAngle);
  newPos[d] = ToWorld(newPosCM, objSpPos[d]);
  const float delta = Dot(newPos[d] - c.contactPoint, n);
  if (delta >= 0.0f) return;
  collisionRealized[k] = true;
  anyRealized_ = true;
  const vec2 r = newPos[d] - newPosCM;
  const float rn = r.x * n.y - r.y * n.x;
  const float deltaP = c.type == kContactBlob ? delta / 100.0f : delta / 5.0f;
  const float J = wM + rn * (wI * rn);
  newPosCM = newPosCM + (-deltaP * (wM / J)) * n;
  newAngle = newAngle - rn * ((wI / J) * deltaP);
}

void Rigid::ConstraintsProjection() {
  const size_t nbContacts = collisionConstraints.size();
  // Without an iteration no contact is known to be violated, so no velocity
  // response follows (the templates ask for at least one).
  if (nbSolverIter < 1) collisionRealized.clear();
  for (int32_t iter = 0; iter < nbSolverIter; ++iter) {
    collisionRealized.assign(nbContacts, false);
    anyRealized_ = false;
    for (size_t k = 0; k < nbContacts; ++k) ProjectContact(k);
    // An iteration that moved nothing leaves the pose, the particles and
    // the realized flags (all false) as every later iteration would.
    if (!anyRealized_) break;
  }
}

void Rigid::ConstraintsProjection(std::span<Rigid* const> rigids) {
  // Each body's projection is a chain of dependent steps (a violated contact
  // turns the body, and the next contact needs the sine and cosine of the
  // new angle); bodies do not read each other's data here. So a few bodies
  // take their steps in turn, contact k of each before contact k + 1 of any:
  // every body still sees exactly its own sequence of steps, and the
  // processor overlaps the chains.
  constexpr size_t kTogether = 8;
  for (size_t first = 0; first < rigids.size(); first += kTogether) {
    const std::span<Rigid* const> group = rigids.subspan(first, std::min(kTogether, rigids.size() - first));
    // The bodies still iterating: a body leaves after its last iteration,
    // or after one that moved nothing (as in the one-body projection).
    Rigid* active[kTogether];
    size_t nbActive = 0;
    for (Rigid* r : group) {
      if (r->nbSolverIter < 1) r->collisionRealized.clear();
      if (r->nbSolverIter >= 1) active[nbActive++] = r;
    }
    for (int32_t iter = 0; nbActive > 0; ++iter) {
      size_t maxContacts = 0;
      for (size_t j = 0; j < nbActive; ++j) {
        Rigid* r = active[j];
        r->collisionRealized.assign(r->collisionConstraints.size(), false);
        r->anyRealized_ = false;
        maxContacts = std::max(maxContacts, r->collisionConstraints.size());
      }
      for (size_t k = 0; k < maxContacts; ++k) {
        for (size_t j = 0; j < nbActive; ++j) {
          if (k < active[j]->collisionConstraints.size()) active[j]->ProjectContact(k);
        }
      }
      size_t kept = 0;
      for (size_t j = 0; j < nbActive; ++j) {
        if (active[j]->anyRealized_ && iter + 1 < active[j]->nbSolverIter) active[kept++] = active[j];
      }
      nbActive = kept;
    }
  }
}

void Rigid::Simulate_Part2() {
  ConstraintsProjection();
  FinishStep();
}

void Rigid::FinishStep() {
  preUpdateVelocity = velocity;
  velocity = (newPosCM - lastPosCM) / dt;
  angularVelocity = (newAngle - lastAngle) / dt;
  VelocityUpdate();
  lastPosCM = newPosCM;
  lastAngle = newAngle;
  SetRotation(newAngle);
  for (size_t i = 0; i < lastPos.size(); ++i) {
    lastPos[i] = ToWorld(newPosCM, objSpPos[i]);
    newPos[i] = lastPos[i];
  }
}

void Rigid::VelocityUpdate() {
  const size_t nbRealized = collisionRealized.size();
  for (size_t k = 0; k < collisionConstraints.size() && k < nbRealized; ++k) {
    const CollisionConstraint& c = collisionConstraints[k];
    if (!collisionRealized[k] || c.type == kContactRigid) continue;
    const vec2 n = c.contactNormal;
    const size_t d = static_cast<size_t>(c.particleIndex);
    const vec2 t(n.y, -n.x);
    const vec2 r = newPos[d] - newPosCM;
    const float len = Length(r);
    // A contact at the centre itself has no lever arm (and no direction).
    const vec2 rHat = len > 0.0f ? r / len : vec2(0.0f);
    const vec2 vp = velocity + (len * angularVelocity) * vec2(-rHat.y, rHat.x);
    const vec2 vt = Dot(vp, t) * t;
    const vec2 vn = Dot(vp, n) * n;
    const float e = c.type == kContactBlob ? 0.0f : restitutionCoeff;
    const vec2 change = (-frictDynCoeff) * vt - vn - (e * Dot(preUpdateVelocity, n)) * n;
    const float rn = r.x * n.y - r.y * n.x;
    const float J = wM + rn * (wI * rn);
    const vec2 P = change / J;
    velocity = velocity + wM * P;
    angularVelocity = angularVelocity + wI * (r.x * P.y - r.y * P.x);
  }
}

}  // namespace sb::physics
