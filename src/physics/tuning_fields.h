#pragma once
// The authored values of the body templates (content/scene.json
// "blobTemplates" and "rigidTemplates"), each written once:
//
//   X(type, name, default on a body, reader, reader's range...)
//
// blob.h and rigid.h declare them as the bodies' fields (SB_DECLARE_TUNING),
// tuning.h as the fields of BlobTuning and RigidTuning, and tuning.cpp reads
// each from the key of the same name with the JsonSection reader and range
// given here, in this order, and copies it onto a body. The values that
// are not fields of their own (`simulated` of the body base, a blob's
// initial pairing `state`, a rigid body's outline) are read and applied
// beside the lists.

/// Blob (blob.h).
#define SB_BLOB_TUNING(X)                                                                           \
  /* Acceleration, world units / s^2. */                                                            \
  X(vec2, gravity, vec2(0.0f, -9.81f), Vector, NumberRange::Any())                                  \
  /* Fraction of the velocity removed every step, [0, 1). */                                        \
  X(float, velocityDamping, 0.0f, Number, NumberRange::HalfOpen(0.0, 1.0))                          \
  /* Factor on the reversed normal velocity at a contact, [0, 1]. */                                \
  X(float, bouncingFactor, 0.0f, Number, NumberRange::Closed(0.0, 1.0))                             \
  /* Tangential factor at a contact: kept fraction in bouncing mode, removed fraction otherwise, */ \
  /* [0, 1]. */                                                                                     \
  X(float, frictionFactor, 0.0f, Number, NumberRange::Closed(0.0, 1.0))                             \
  /* Velocity rule: reflect at the first contact (true) or derive from the positions and then */    \
  /* correct at every contact (false). */                                                           \
  X(bool, bouncingMode, false, Bool)                                                                \
  /* Pressure stiffness over a whole step, [0, 1]. */                                               \
  X(float, k_surf, 1.0f, Number, NumberRange::Closed(0.0, 1.0))                                     \
  /* Target area as a multiple of S0 (> 1 keeps the blob taut). */                                  \
  X(float, overPressure, 1.0f, Number, NumberRange::Positive())                                     \
  /* Edge-length stiffness per iteration, [0, 1]. */                                                \
  X(float, k_dist, 1.0f, Number, NumberRange::Closed(0.0, 1.0))                                     \
  /* Projection iterations per step, 0 to 200 (0: no projection). */                                \
  X(int32_t, nbSolverIter, 1, Integer, 0, 200)                                                      \
  /* The pressure constraint is applied. */                                                         \
  X(bool, surf_Constraint, true, Bool)                                                              \
  /* The edge-length constraints are applied. */                                                    \
  X(bool, dist_Constraint, true, Bool)

/// Rigid (rigid.h).
#define SB_RIGID_TUNING(X)                                                        \
  /* Acceleration, world units / s^2. */                                          \
  X(vec2, gravity, vec2(0.0f, -9.81f), Vector, NumberRange::Any())                \
  /* Fractions of the linear and angular velocity removed each step, [0, 1). */   \
  X(float, linearVelocityDamping, 0.0f, Number, NumberRange::HalfOpen(0.0, 1.0))  \
  X(float, angularVelocityDamping, 0.0f, Number, NumberRange::HalfOpen(0.0, 1.0)) \
  /* Limit on |angularVelocity|, radians / s. */                                  \
  X(float, angularVelocityMax, 10.0f, Number, NumberRange::Positive())            \
  /* Limit on |velocity|, world units / s. */                                     \
  X(float, velocityMax, 20.0f, Number, NumberRange::Positive())                   \
  /* Projection iterations per step, 1 to 200. */                                 \
  X(int32_t, nbSolverIter, 1, Integer, 1, 200)                                    \
  /* Fraction of the tangential contact velocity removed, [0, 1]. */              \
  X(float, frictDynCoeff, 0.0f, Number, NumberRange::Closed(0.0, 1.0))            \
  /* Bounce factor on the approach speed, [0, 1]. */                              \
  X(float, restitutionCoeff, 0.0f, Number, NumberRange::Closed(0.0, 1.0))

/// Declares one value of a list as a field with its default.
#define SB_DECLARE_TUNING(type, name, value, ...) type name = value;
