#pragma once
// Blob: the jelly creature, a closed counter-clockwise ring of particles held
// in shape by position constraints solved together with its contacts.
//
// One fixed step, called by the world in three passes:
//   Simulate_Part1               velocity += gravity*dt, damping, newPos =
//                                lastPos + velocity*dt, contact lists emptied
//   GenerateCollisionConstraints static contacts, other blobs (shared with
//                                them: body_contacts.cpp), rigid bodies
//   Simulate_Part2               ConstraintsProjection, velocities, commit
// ConstraintsProjection runs nbSolverIter iterations of, in this order:
// contacts (push each violating particle onto its half-plane), edge lengths
// (towards the rest length d, stiffness k_dist), pressure (towards the target
// area overPressure * S0, stiffness k_surf over the whole step). The sweep
// direction, fixed for the step, is backward when the blob spins
// anticlockwise (angularMomentum > 0) and forward otherwise; every group
// is Gauss-Seidel, each correction seeing the ones before it.

#include <cstdint>
#include <vector>

#include "physics/physical_object.h"
#include "physics/tuning_fields.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::physics {

class BlobView;

class Blob : public platform::ComponentOf<Blob, PhysicalObject> {
 public:
  /// Radius of the initial ring, world units (population: half the scale x).
  float radius = 0.5f;
  /// Largest distance from centerMass to a particle (broad phase).
  float boundingRadius = 0.0f;
  /// Rest area: signed area of the initial ring, world units^2.
  float S0 = 0.0f;
  /// Rest edge length: initial distance between particles 0 and 1.
  float d = 0.0f;
  /// Mean of the predicted positions of the last step, before projection.
  vec2 centerMass{0.0f};
  /// Sum of (newPos - centerMass) x velocity; its sign picks the sweep.
  float angularMomentum = 0.0f;

  // Tuning, authored on the template (content/scene.json "blobTemplates"):
  // gravity, velocityDamping, bouncingFactor, frictionFactor, bouncingMode,
  // k_surf, overPressure, k_dist, nbSolverIter, surf_Constraint,
  // dist_Constraint. Units, ranges and defaults: physics/tuning_fields.h.
  SB_BLOB_TUNING(SB_DECLARE_TUNING)

  // Written by the population before Init.
  vec2 initialPos{0.0f};
  vec2 initialVelocity{0.0f};
  /// Particle velocities, world units / s.
  std::vector<vec2> velocity;
  /// The fixed step length, seconds, read at every step.
  float dt = 0.0f;
  /// Position in PhysicsManager::blobs.
  int32_t index = 0;
  /// The view on the same node (nullptr: nothing is drawn).
  BlobView* rend = nullptr;
  ElementColor color = ElementColor::Blue;
  /// Pairing state, set by the contact pass (CheckStateChange).
  PairingState state = PairingState::NotPaired;

  /// Creation step: terrain store and view.
  void Awake() override;
  /// Builds the ring (26 particles, 52 when radius > 1) and its rest shape,
  /// reserves the contact lists, then initialises the view.
  void Init() override;
  /// Per frame: the view redraws the blob.
  void Update() override;

  void Simulate_Part1();
  void GenerateCollisionConstraints();
  /// ConstraintsProjection, then FinishStep.
  void Simulate_Part2();
  void ClearCollisionConstraints();
  void ConstraintsProjection();

  // The steps of ConstraintsProjection and Simulate_Part2, for the world's
  // solver of several blobs at once (blob_batch.h), which runs the same
  // operations on several blobs side by side.
  /// centerMass, angularMomentum and boundingRadius of the predicted
  /// positions; true when the sweep is backward (angularMomentum > 0).
  /// Needs nbPoints >= 1.
  bool BeginProjection();
  /// The pressure stiffness per iteration k' = 1 - (1 - k_surf)^(1 /
  /// nbSolverIter), 0 without iterations.
  float PressureStiffness() const;
  /// The part of Simulate_Part2 after the projection: velocities from the
  /// positions or reflected at contacts, then newPos becomes lastPos.
  void FinishStep();
};

}  // namespace sb::physics
