// The blob: its initial ring, the solver's sweep and guards, the two
// velocity rules.

#include <cmath>

#include <gtest/gtest.h>

#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using testing::RecordingBlobView;
using testing::TerrainField;

// Drives one soft-body ring directly, without running frames, so each stage can be checked against
// hand-computed numbers. A test builds a ring, overwrites its predicted positions, velocities or
// contact records, then calls prediction, constraint projection or the velocity update and reads
// the public fields back. Contacts are written by hand as two parallel lists: the records and the
// particle index of each. newPos holds the positions being solved and lastPos those of the
// previous step, so tests that inject motion change newPos and leave lastPos as the reference.
class BlobTest : public ::testing::Test {
 protected:
  void SetUp() override { engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>(); }

  // Radius and centre have to be set before Init, which builds the ring from them. dt is filled in
  // by hand because some tests call Simulate_Part2 without Simulate_Part1, and velocities there
  // are displacement divided by dt.
  Blob* MakeBlob(float radius, vec2 centre = vec2(0.0f)) {
    platform::Node* n = engine->scene().CreateRoot("blob");
    view = n->AddComponent<RecordingBlobView>();
    Blob* b = n->AddComponent<Blob>();
    b->radius = radius;
    b->initialPos = centre;
    b->Init();
    b->dt = 1.0f / 60.0f;
    return b;
  }
  // Turns off every constraint but the contacts.
  static void ContactsOnly(Blob& b, int iterations) {
    b.surf_Constraint = false;
    b.dist_Constraint = false;
    b.nbSolverIter = iterations;
  }

  // Declared before terrain, whose initialiser uses the engine's scene; members are constructed in
  // declaration order.
  test::TestEngine engine;
  TerrainField terrain{engine->scene()};
  // Non-owning, and overwritten by each MakeBlob call, so it refers to the view of the latest blob
  // only.
  RecordingBlobView* view = nullptr;
};

TEST_F(BlobTest, RingOfRadiusHalf) {
  Blob* b = MakeBlob(0.5f);
  ASSERT_EQ(b->nbPoints, 26);
  EXPECT_NEAR(b->lastPos[0].x, -0.0603f, 1e-4f);
  EXPECT_NEAR(b->lastPos[0].y, 0.4964f, 1e-4f);
  EXPECT_NEAR(b->lastPos[1].x, -0.1773f, 1e-4f);
  EXPECT_NEAR(b->lastPos[1].y, 0.4675f, 1e-4f);
  EXPECT_NEAR(b->S0, 0.77778f, 1e-5f);
  EXPECT_NEAR(b->d, 0.12054f, 1e-5f);
  EXPECT_EQ(b->newPos, b->lastPos);
  EXPECT_NEAR(glm::length(b->centerMass), 0.0f, 1e-6f);
  EXPECT_NEAR(b->boundingRadius, 0.5f, 1e-6f);
  EXPECT_GT(testing::RingArea(b->lastPos), 0.0f) << "counter-clockwise";
  EXPECT_EQ(b->velocity.size(), 26u);
  EXPECT_EQ(view->inits, 1);
}

TEST_F(BlobTest, ParticleCountByRadius) {
  struct Case {
    float radius;
    int32_t nbPoints;
  };
  // The count doubles just above radius 1; exactly 1.0 still gives 26. The off-origin centre shows
  // that the bounding radius is measured from the ring's centre.
  for (const Case c : {Case{0.25f, 26}, Case{1.0f, 26}, Case{1.0001f, 52}, Case{1.5f, 52}}) {
    Blob* b = MakeBlob(c.radius, vec2(1.0f, 2.0f));
    EXPECT_EQ(b->nbPoints, c.nbPoints) << c.radius;
    EXPECT_NEAR(b->boundingRadius, c.radius, 1e-5f) << c.radius;
  }
}

TEST_F(BlobTest, ZeroIterationsMeasureButMoveNothing) {
  Blob* b = MakeBlob(0.5f, vec2(1.0f, 0.0f));
  b->nbSolverIter = 0;
  for (size_t i = 0; i < b->newPos.size(); ++i) {
    b->newPos[i] = b->lastPos[i] * vec2(1.2f, 0.8f);  // squashed: every constraint would act
    const vec2 r = b->newPos[i] - vec2(1.2f, 0.0f);
    b->velocity[i] = vec2(-r.y, r.x);  // anticlockwise spin
  }
  const std::vector<vec2> before = b->newPos;
  b->ConstraintsProjection();
  EXPECT_EQ(b->newPos, before);
  EXPECT_NEAR(b->centerMass.x, 1.2f, 1e-5f);
  EXPECT_GT(b->angularMomentum, 0.0f);
  // Particle 6 lies exactly at 180 degrees, so stretching x by 1.2 puts the farthest particle 0.5
  // * 1.2 = 0.6 from the centre.
  EXPECT_NEAR(b->boundingRadius, 0.6f, 1e-3f);
}

TEST_F(BlobTest, SweepDirectionFollowsTheSpin) {
  // Two contacts on particle 0 that disagree: y >= 1 then y <= 0.5. The
  // record applied last decides.
  struct Case {
    const char* name;
    float spin;  // sign of the angular momentum
    float expectedY;
  };
  const Case cases[] = {{"anticlockwise: last record first", 1.0f, 1.0f},
                        {"clockwise: first record first", -1.0f, 0.5f},
                        {"no spin: forward", 0.0f, 0.5f}};
  for (const auto& c : cases) {
    Blob* b = MakeBlob(0.5f);
    ContactsOnly(*b, 1);
    for (size_t i = 0; i < b->velocity.size(); ++i) {
      const vec2 r = b->newPos[i];
      b->velocity[i] = c.spin * vec2(-r.y, r.x);
    }
    // At y = 0 only the first record is violated. Forward, y goes 0 to 1 to 0.5; backward, the
    // second record is already satisfied and the first then leaves y at 1. A single iteration
    // keeps that order visible.
    b->newPos[0] = vec2(0.0f);
    b->collisionConstraints = {CollisionConstraint(0, {0, 1}, {0, 1}, kContactStatic),
                               CollisionConstraint(0, {0, 0.5f}, {0, -1}, kContactStatic)};
    b->collidingIndex = {0, 0};
    b->ConstraintsProjection();
    EXPECT_FLOAT_EQ(b->newPos[0].y, c.expectedY) << c.name;
  }
}

// Particle 3 starts 0.2 behind its plane and is moved exactly onto it, while particle 4 is 0.3 in
// front and stays, since a contact is one-sided. Three iterations also show that a satisfied
// contact is not pushed further.
TEST_F(BlobTest, ContactProjectionIgnoresTheKindAndKeepsSatisfiedOnes) {
  Blob* b = MakeBlob(0.5f);
  ContactsOnly(*b, 3);
  b->newPos[3] = vec2(0.0f, -0.2f);
  b->newPos[4] = vec2(0.0f, 0.3f);
  b->collisionConstraints = {CollisionConstraint(3, {0, 0}, {0, 1}, kContactRigid),
                             CollisionConstraint(4, {0, 0}, {0, 1}, kContactBlob)};
  b->collidingIndex = {3, 4};
  b->ConstraintsProjection();
  EXPECT_NEAR(b->newPos[3].y, 0.0f, 1e-7f);
  EXPECT_FLOAT_EQ(b->newPos[4].y, 0.3f);
}

TEST_F(BlobTest, DegenerateRingsNeverProduceNaN) {
  struct Case {
    const char* name;
    bool allAtOnePoint;  // Q = 0 and every edge of zero length
  };
  for (const Case c : {Case{"two coincident neighbours", false}, Case{"ring collapsed to a point", true}}) {
    Blob* b = MakeBlob(0.5f);
    b->nbSolverIter = 4;
    if (c.allAtOnePoint) {
      for (vec2& p : b->newPos) p = vec2(0.3f, -0.2f);
    } else {
      // Gives one edge zero length, so it has no direction to normalise.
      b->newPos[1] = b->newPos[0];
    }
    b->ConstraintsProjection();
    EXPECT_FALSE(testing::HasNonFinite(b->newPos)) << c.name;
    // Carries the solved positions into lastPos and velocity, where a NaN would otherwise persist
    // into later steps.
    b->Simulate_Part2();
    EXPECT_FALSE(testing::HasNonFinite(b->lastPos)) << c.name;
    EXPECT_FALSE(testing::HasNonFinite(b->velocity)) << c.name;
  }
}

TEST_F(BlobTest, PressureAndEdgesPullASquashedRingBack) {
  Blob* b = MakeBlob(0.5f);
  b->k_surf = 1.0f;
  b->k_dist = 1.0f;
  b->overPressure = 1.0f;
  b->nbSolverIter = 20;
  // Halving y halves the area, from 0.778 to about 0.389, which is below the 0.55 bound checked
  // later.
  for (vec2& p : b->newPos) p *= vec2(1.0f, 0.5f);
  const float squashed = testing::RingArea(b->newPos);
  b->ConstraintsProjection();
  const float restored = testing::RingArea(b->newPos);
  EXPECT_LT(squashed, 0.55f * b->S0);
  EXPECT_GT(restored, 0.95f * b->S0);
  EXPECT_LT(restored, 1.05f * b->S0);
}

TEST_F(BlobTest, BouncingModeReflectsAtTheFirstContactOnly) {
  Blob* b = MakeBlob(0.5f);
  ContactsOnly(*b, 0);
  b->bouncingMode = true;
  b->bouncingFactor = 0.5f;
  b->frictionFactor = 0.2f;
  b->velocity[5] = vec2(0.0f, -2.0f);
  b->newPos[5] = b->lastPos[5] + vec2(0.3f, -0.7f);  // the corrected position does not matter
  // A second contact of the same particle with another normal is ignored.
  b->collisionConstraints = {CollisionConstraint(5, {0, -1}, {0, 1}, kContactStatic),
                             CollisionConstraint(5, {0, -1}, {1, 0}, kContactStatic)};
  b->collidingIndex = {5, 5};
  b->velocity[6] = vec2(1.0f, 1.0f);
  b->newPos[6] = b->lastPos[6] + vec2(0.01f, 0.02f);
  // Has to be computed before Simulate_Part2, which copies newPos into lastPos and would make the
  // difference zero.
  const vec2 expected6 = (b->newPos[6] - b->lastPos[6]) / b->dt;
  b->Simulate_Part2();
  EXPECT_NEAR(b->velocity[5].x, 0.0f, 1e-6f);
  // The stored velocity is reflected, not the displacement: -2 along the normal becomes 2 * 0.5 =
  // 1. Applying the second record as well would treat this as tangential motion and let friction
  // reduce it to 0.8.
  EXPECT_NEAR(b->velocity[5].y, 1.0f, 1e-6f);
  // Without a contact the velocity comes from the displacement, here (0.01, 0.02) * 60 = (0.6,
  // 1.2), replacing the stored (1, 1).
  EXPECT_FLOAT_EQ(b->velocity[6].x, expected6.x);
  EXPECT_FLOAT_EQ(b->velocity[6].y, expected6.y);
  EXPECT_EQ(b->newPos, b->lastPos);
}

TEST_F(BlobTest, NonBouncingModeCorrectsEveryContactInTurn) {
  Blob* b = MakeBlob(0.5f);
  ContactsOnly(*b, 0);
  b->bouncingMode = false;
  b->bouncingFactor = 0.5f;
  b->frictionFactor = 0.2f;
  b->newPos[2] = b->lastPos[2] + vec2(3.0f, -1.0f) * b->dt;
  b->collisionConstraints = {CollisionConstraint(2, {0, -1}, {0, 1}, kContactStatic)};
  b->collidingIndex = {2};
  b->Simulate_Part2();
  // The displacement gives (3, -1). Friction keeps 1 - 0.2 of the tangential part, 3 * 0.8 = 2.4,
  // and the normal part is reversed and halved, 1 * 0.5 = 0.5.
  EXPECT_NEAR(b->velocity[2].x, 2.4f, 1e-4f);
  EXPECT_NEAR(b->velocity[2].y, 0.5f, 1e-4f);

  // Two records of one particle: the second sees the first's result.
  Blob* c = MakeBlob(0.5f);
  ContactsOnly(*c, 0);
  c->bouncingFactor = 0.5f;
  c->frictionFactor = 0.2f;
  c->newPos[2] = c->lastPos[2] + vec2(3.0f, -1.0f) * c->dt;
  c->collisionConstraints = {CollisionConstraint(2, {0, -1}, {0, 1}, kContactStatic),
                             CollisionConstraint(2, {0, -1}, {0, 1}, kContactStatic)};
  c->collidingIndex = {2, 2};
  c->Simulate_Part2();
  EXPECT_NEAR(c->velocity[2].x, 2.4f * 0.8f, 1e-4f);
  // The second record starts from (2.4, 0.5), so the normal part flips sign again: -0.5 * 0.5 =
  // -0.25.
  EXPECT_NEAR(c->velocity[2].y, -0.25f, 1e-4f);
}

TEST_F(BlobTest, PredictionAddsGravityDampsAndClearsContacts) {
  Blob* b = MakeBlob(0.5f);
  b->gravity = vec2(0.0f, -10.0f);
  b->velocityDamping = 0.1f;
  b->velocity.assign(b->velocity.size(), vec2(1.0f, 0.0f));
  b->collisionConstraints = {CollisionConstraint(0, {0, 0}, {0, 1}, kContactStatic)};
  b->collidingIndex = {0};
  b->Simulate_Part1();
  const float dt = 1.0f / 60.0f;
  EXPECT_FLOAT_EQ(b->dt, dt);
  // Gravity is added before damping, so it is damped too: (1, -0.1667) * 0.9 = (0.9, -0.15). The
  // factor is applied once per step and is not scaled by dt.
  const vec2 v = (vec2(1.0f, 0.0f) + vec2(0.0f, -10.0f) * dt) * 0.9f;
  EXPECT_FLOAT_EQ(b->velocity[7].x, v.x);
  EXPECT_FLOAT_EQ(b->velocity[7].y, v.y);
  EXPECT_FLOAT_EQ(b->newPos[7].y, b->lastPos[7].y + v.y * dt);
  // Both lists are emptied together, as they must stay parallel for the contacts found next.
  EXPECT_TRUE(b->collisionConstraints.empty());
  EXPECT_TRUE(b->collidingIndex.empty());
}

}  // namespace
}  // namespace sb::physics
