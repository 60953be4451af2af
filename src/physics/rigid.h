#pragma once
// Rigid: a solid box (outline built from its size) or an authored round
// outline, carried rigidly by a pose (centre, angle). Its particles are points
// of the outline and detect contacts exactly like a blob's.
//
// One fixed step, called by the world in two passes:
//   Simulate_Part1  gravity, damping and limits on the velocities, predicted
//                   pose and particles, then GenerateCollisionConstraints
//                   (static contacts, other rigids, blobs) at once
//   Simulate_Part2  ConstraintsProjection (nbSolverIter iterations; each
//                   violated contact moves the pose by a fifth of its
//                   penetration, a hundredth against a blob, shared between
//                   translation and rotation by the effective inverse mass),
//                   velocities from the pose change, VelocityUpdate (friction
//                   and restitution at the contacts of the last iteration that
//                   were violated, none against another rigid), commit.
// Particle i always lies at centre + R(angle) * objSpPos[i].

#include <cstdint>
#include <span>
#include <vector>

#include "physics/physical_object.h"
#include "physics/tuning_fields.h"
#include "shared/math.h"

namespace sb::physics {

class RigidView;

class Rigid : public platform::ComponentOf<Rigid, PhysicalObject> {
 public:
  /// size.x * size.y (unit density).
  float mass = 0.0f;
  /// Moment of inertia mass / 12 * (size.x^2 + size.y^2).
  float Iz = 0.0f;
  float wM = 0.0f;  ///< 1 / mass
  float wI = 0.0f;  ///< 1 / Iz
  /// Width and height, world units (population: the element's scale).
  vec2 size{1.0f};
  /// Half the diagonal (broad phase), world units.
  float boundingRadius = 0.0f;
  vec2 lastPosCM{0.0f};
  vec2 newPosCM{0.0f};
  float lastAngle = 0.0f;        ///< radians, anticlockwise
  float newAngle = 0.0f;         ///< radians
  vec2 velocity{0.0f};           ///< world units / s
  float angularVelocity = 0.0f;  ///< radians / s, anticlockwise positive
  /// Cosine and sine of the angle last turned into particle positions.
  float cos = 1.0f;
  float sin = 0.0f;
  /// Outline relative to the centre at angle 0: built for a box, authored
  /// (counter-clockwise) for a circle.
  std::vector<vec2> objSpPos;
  vec2 initialPosCM{0.0f};
  float initialAngle = 0.0f;  ///< degrees
  vec2 initialVelocity{0.0f};
  float initialAngularVelocity = 0.0f;  ///< degrees / s
  /// The view on the same node (nullptr: nothing is drawn).
  RigidView* rend = nullptr;
  /// Shape: 0 box, 1 circle.
  int32_t type = 0;
  /// The fixed step length, seconds, read every step.
  float dt = 0.0f;

  /// Position in PhysicsManager::rigids.
  int32_t index = 0;
  // Tuning, authored on the template (content/scene.json "rigidTemplates"):
  // gravity, linearVelocityDamping, angularVelocityDamping,
  // angularVelocityMax, velocityMax, nbSolverIter, frictDynCoeff,
  // restitutionCoeff. Units, ranges and defaults: physics/tuning_fields.h.
  SB_RIGID_TUNING(SB_DECLARE_TUNING)
  /// The linear velocity predicted in Simulate_Part1 (restitution).
  vec2 preUpdateVelocity{0.0f};

  /// Creation step: terrain store, type 0, view.
  void Awake() override;
  /// Outline (a box from size and the requested nbPoints), pose, particles,
  /// mass properties, contact lists, then the view.
  void Init() override;
  /// Per frame: the view places the drawing at the pose.
  void Update() override;

  void Simulate_Part1();
  void GenerateCollisionConstraints();
  void ConstraintsProjection();
  /// ConstraintsProjection, then FinishStep.
  void Simulate_Part2();
  void VelocityUpdate();
  /// The part of Simulate_Part2 after the projection: velocities from the
  /// pose change, VelocityUpdate, commit.
  void FinishStep();
  /// ConstraintsProjection of every body of `rigids` (none twice), a few
  /// side by side, with the same results as one by one.
  static void ConstraintsProjection(std::span<Rigid* const> rigids);

  /// centre + R(angle) * local, with R built from the stored cos and sin.
  vec2 ToWorld(vec2 centre, vec2 local) const {
    return centre + vec2(cos * local.x - sin * local.y, sin * local.x + cos * local.y);
  }

 private:
  /// One contact record k of the projection (see the file comment).
  inline void ProjectContact(size_t k);
  /// Stores cos and sin of `angle`. The projection asks for the same angle
  /// again and again; the cosine and sine of the angle last turned are kept,
  /// and are recomputed only when the angle (or the stored cos and sin) has
  /// changed since, which gives the same values as computing them anew.
  void SetRotation(float angle);
  /// Whether the running projection iteration has realized a contact.
  bool anyRealized_ = false;
  uint32_t rotationAngleBits_ = 0;
  float rotationCos_ = 0.0f, rotationSin_ = 0.0f;
  bool rotationKnown_ = false;
};

}  // namespace sb::physics
