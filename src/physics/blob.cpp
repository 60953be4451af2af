/*
 * Simulates a soft body as a ring of particles using position-based dynamics. Init fixes the rest
 * area and edge length that the projection later pulls the ring back to. Each step predicts newPos
 * from lastPos, corrects it in place against contacts and shape, then derives the velocities from
 * the result. The two contact lists run in parallel, entry k of one belonging to entry k of the
 * other, and must be filled and cleared together.
 */
#include "physics/blob.h"

#include <cmath>

#include "physics/body_views.h"
#include "platform/engine.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

constexpr float kPi = 3.14159265358979f;
// Contacts reserved per particle at Init: walls, a few obstacles, sand,
// rock and a few neighbouring bodies. The lists only grow beyond it in an
// unusually crowded step and keep that capacity afterwards.
constexpr size_t kContactsPerParticle = 8;

// Ring neighbours of v in [0, n): Mod(v + 1, n) and Mod(v - 1, n) without a
// division in the solver's inner loops.
inline int32_t Next(int32_t v, int32_t n) { return v + 1 == n ? 0 : v + 1; }
inline int32_t Prev(int32_t v, int32_t n) { return v == 0 ? n - 1 : v - 1; }

}  // namespace

void Blob::Awake() {
  PhysicalObject::Awake();
  // May be null on a node without a view, so each use below tests it.
  rend = node().GetComponent<BlobView>();
}

void Blob::Init() {
  PhysicalObject::Init();
  nbPoints = radius > 1.0f ? 52 : 26;
  const int32_t n = nbPoints;
  const float fn = static_cast<float>(n);
  lastPos.assign(static_cast<size_t>(n), vec2(0.0f));
  for (int32_t i = 0; i < n; ++i) {
    // Angles grow with i, which makes the ring counter-clockwise and its signed area positive. The
    // half step kPi / fn puts particles 0 and n - 1 on either side of the top: with 26 particles,
    // about 6.9 degrees each way.
    const float a = kPi / fn + (2.0f * kPi * static_cast<float>(i) / fn + kPi / 2.0f);
    lastPos[static_cast<size_t>(i)] = initialPos + vec2(radius * std::cos(a), radius * std::sin(a));
  }
  newPos = lastPos;
  velocity.assign(static_cast<size_t>(n), initialVelocity);

  float area2 = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const vec2 p = newPos[static_cast<size_t>(i)];
    const vec2 q = newPos[static_cast<size_t>((i + 1) % n)];
    area2 += p.x * q.y - p.y * q.x;
  }
  S0 = area2 * 0.5f;
  // The ring is regular, so one edge stands for them all: radius 0.5 with 26 particles gives about
  // 0.12.
  d = Length(newPos[0] - newPos[1]);

  vec2 sum(0.0f);
  for (const vec2& p : newPos) sum += p;
  centerMass = sum / fn;
  float maxDist2 = 0.0f;
  for (const vec2& p : newPos) {
    const vec2 r = p - centerMass;
    maxDist2 = std::fmax(maxDist2, Dot(r, r));
  }
  boundingRadius = std::sqrt(maxDist2);

  collisionConstraints.clear();
  collidingIndex.clear();
  collisionConstraints.reserve(static_cast<size_t>(n) * kContactsPerParticle);
  collidingIndex.reserve(static_cast<size_t>(n) * kContactsPerParticle);

  if (rend != nullptr) rend->Init();
}

void Blob::Update() {
  if (rend != nullptr) rend->Render();
}

void Blob::ClearCollisionConstraints() {
  collisionConstraints.clear();
  collidingIndex.clear();
}

void Blob::Simulate_Part1() {
  dt = engine().time().fixedDeltaTime;
  for (vec2& v : velocity) v = v + gravity * dt;
  // Damping follows gravity and so also scales this step's gain: from rest, gravity -10, dt 0.02
  // and damping 0.1 give -0.2, then -0.18.
  for (vec2& v : velocity) v = v * (1.0f - velocityDamping);
  for (size_t i = 0; i < newPos.size(); ++i) newPos[i] = lastPos[i] + velocity[i] * dt;
  ClearCollisionConstraints();
}

void Blob::GenerateCollisionConstraints() {
  GetStaticCollisions();
  GetCollisionsBlobWithBlobs(index, BlobOverlap::kShared);
  GetCollisionsBlobWithRigids(index);
}

bool Blob::BeginProjection() {
  const int32_t n = nbPoints;
  std::vector<vec2>& p = newPos;
  auto P = [&p](int32_t k) -> vec2& { return p[static_cast<size_t>(k)]; };

  vec2 sum(0.0f);
  for (int32_t i = 0; i < n; ++i) sum += P(i);
  centerMass = sum / static_cast<float>(n);
  angularMomentum = 0.0f;
  float maxDist2 = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const vec2 r = P(i) - centerMass;
    const vec2 v = velocity[static_cast<size_t>(i)];
    // Uses the velocities left by Simulate_Part1, with gravity and damping applied but no contact
    // response yet.
    angularMomentum += r.x * v.y - r.y * v.x;
    maxDist2 = std::fmax(maxDist2, Dot(r, r));
  }
  boundingRadius = std::sqrt(maxDist2);
  return angularMomentum > 0.0f;
}

// With k_surf = 0.75 and 2 iterations this gives 1 - 0.25^0.5 = 0.5, and two halvings leave a
// quarter of the error. k_surf must not exceed 1, or the power gets a negative base.
float Blob::PressureStiffness() const {
  // k' such that nbSolverIter iterations together apply k_surf.
  return nbSolverIter >= 1 ? 1.0f - std::pow(1.0f - k_surf, 1.0f / static_cast<float>(nbSolverIter)) : 0.0f;
}

void Blob::ConstraintsProjection() {
  const int32_t n = nbPoints;
  // BeginProjection divides by the particle count, so an empty ring must leave here.
  if (n < 1) return;
  std::vector<vec2>& p = newPos;
  auto P = [&p](int32_t k) -> vec2& { return p[static_cast<size_t>(k)]; };

  const bool backward = BeginProjection();
  const int32_t nbContacts = static_cast<int32_t>(collisionConstraints.size());
  const float kPrime = PressureStiffness();

  for (int32_t iter = 0; iter < nbSolverIter; ++iter) {
    // 1. Contacts.
    for (int32_t s = 0; s < nbContacts; ++s) {
      const CollisionConstraint& c = collisionConstraints[static_cast<size_t>(backward ? nbContacts - 1 - s : s)];
      vec2& q = P(c.particleIndex);
      // Signed distance along the normal, taken as unit length: -0.1 moves the particle 0.1
      // outwards, while zero or more leaves it alone.
      const float delta = Dot(q - c.contactPoint, c.contactNormal);
      if (delta < 0.0f) q = q + (-delta) * c.contactNormal;
    }
    // 2. Edge lengths. A zero-length edge has no direction to correct along
    // and is left for this iteration.
    if (dist_Constraint) {
      for (int32_t s = 0; s < n; ++s) {
        const int32_t i = backward ? n - 1 - s : s;
        const int32_t j = Next(i, n);
        const vec2 delta = P(i) - P(j);
        const float len = Length(delta);
        if (len == 0.0f) continue;
        // Each end takes half the correction: with k_dist = 1, len = 3 and d = 1, k is 1/3, both
        // ends move by 1 and the edge gets length 1.
        const float k = (k_dist * 0.5f) * (len - d) / len;
        P(i) = P(i) - k * delta;
        P(j) = P(j) + k * delta;
      }
    }
    // 3. Pressure. A ring collapsed to one point (Q = 0) has no gradient and
    // is left for this iteration.
    if (surf_Constraint) {
      float area2 = 0.0f;
      for (int32_t i = 0; i < n; ++i) {
        const vec2 a = P(i);
        const vec2 b = P(Next(i, n));
        area2 += a.x * b.y - a.y * b.x;
      }
      float Q = 0.0f;
      // Starts at vertex 1 and ends with vertex 0, the order the batch solver also uses. Float
      // sums depend on their order, so changing it here alone could make the two solvers differ.
      for (int32_t s = 1; s <= n; ++s) {
        const int32_t v = s == n ? 0 : s;
        const vec2 chord = P(Next(v, n)) - P(Prev(v, n));
        Q += Dot(chord, chord);
      }
      if (Q != 0.0f) {
        // The area gradient at a vertex is half of g, so Q * 0.25 is the sum of squared gradients
        // and the final 0.5 is the other half. Too large an area makes lambda negative and pulls
        // the ring inwards.
        const float lambda = ((area2 * 0.5f - overPressure * S0) / (Q * 0.25f)) * kPrime * -0.5f;
        for (int32_t s = 0; s < n; ++s) {
          const int32_t v = backward ? n - 1 - s : s;
          const vec2 next = P(Next(v, n));
          const vec2 prev = P(Prev(v, n));
          const vec2 g(next.y - prev.y, prev.x - next.x);
          P(v) = P(v) + lambda * g;
        }
      }
    }
  }
}

void Blob::Simulate_Part2() {
  ConstraintsProjection();
  FinishStep();
}

void Blob::FinishStep() {
  const size_t nbContacts = collidingIndex.size();
  for (int32_t i = 0; i < nbPoints; ++i) {
    const size_t ui = static_cast<size_t>(i);
    // nbContacts stands for "no contact". In bouncing mode only a particle's first contact in the
    // list decides its reflection.
    size_t first = nbContacts;
    if (bouncingMode) {
      for (size_t k = 0; k < nbContacts; ++k) {
        if (collidingIndex[k] == i) {
          first = k;
          break;
        }
      }
    }
    if (first < nbContacts) {
      const vec2 nrm = collisionConstraints[first].contactNormal;
      const vec2 t(nrm.y, -nrm.x);
      const vec2 v = velocity[ui];
      // Reflects the velocity from before the projection. For normal (0, 1), v = (2, -3),
      // bouncingFactor 0.5 and frictionFactor 0.9 the result is (1.8, 1.5): here frictionFactor is
      // the share of sliding speed kept, in the other mode the share lost.
      velocity[ui] = (-Dot(v, nrm) * bouncingFactor) * nrm + (Dot(v, t) * frictionFactor) * t;
    } else {
      // Needs the non-zero dt that Simulate_Part1 stored, and the old lastPos, which is
      // overwritten only afterwards.
      velocity[ui] = (newPos[ui] - lastPos[ui]) / dt;
    }
    lastPos[ui] = newPos[ui];
  }
  // Runs after the loop above because it alters velocities already derived from the positions.
  // Contacts apply one after another, so a particle with two is changed twice.
  if (!bouncingMode) {
    for (const CollisionConstraint& c : collisionConstraints) {
      vec2& v = velocity[static_cast<size_t>(c.particleIndex)];
      const vec2 nrm = c.contactNormal;
      const vec2 t(nrm.y, -nrm.x);
      v = (-Dot(v, nrm) * bouncingFactor) * nrm + (Dot(v, t) * (1.0f - frictionFactor)) * t;
    }
  }
}

}  // namespace sb::physics
