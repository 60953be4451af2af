// The rigid body: box outlines, mass properties, the projection of one
// contact, the velocity response and the velocity limits.

#include <cmath>

#include <gtest/gtest.h>

#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using testing::RecordingRigidView;
using testing::TerrainField;

class RigidTest : public ::testing::Test {
 protected:
  void SetUp() override { engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>(); }

  Rigid* MakeBox(vec2 size, int32_t requested, vec2 centre = vec2(0.0f), float angle = 0.0f) {
    platform::Node* n = engine->scene().CreateRoot("rigid");
    view = n->AddComponent<RecordingRigidView>();
    Rigid* r = n->AddComponent<Rigid>();
    r->nbPoints = requested;
    r->size = size;
    r->initialPosCM = centre;
    r->initialAngle = angle;
    r->Init();
    r->dt = 1.0f / 60.0f;
    return r;
  }

  test::TestEngine engine;
  TerrainField terrain{engine->scene()};
  RecordingRigidView* view = nullptr;
};

TEST_F(RigidTest, BoxOutlineTwoByOneWith24Particles) {
  Rigid* r = MakeBox({2, 1}, 24);
  ASSERT_EQ(r->nbPoints, 24);
  ASSERT_EQ(r->objSpPos.size(), 24u);
  struct Point {
    size_t index;
    vec2 p;
  };
  for (const Point& e : {Point{0, {1, 0.5f}}, Point{7, {-0.75f, 0.5f}}, Point{8, {-1, 0.5f}}, Point{12, {-1, -0.5f}},
                         Point{20, {1, -0.5f}}, Point{23, {1, 0.25f}}}) {
    EXPECT_NEAR(r->objSpPos[e.index].x, e.p.x, 1e-6f) << e.index;
    EXPECT_NEAR(r->objSpPos[e.index].y, e.p.y, 1e-6f) << e.index;
  }
  EXPECT_GT(testing::RingArea(r->objSpPos), 0.0f) << "counter-clockwise";
  EXPECT_EQ(r->lastPos, r->newPos);
  EXPECT_EQ(view->inits, 1);
}

TEST_F(RigidTest, BoxParticleCountsAreRoundedPerSide) {
  struct Case {
    vec2 size;
    int32_t requested, actual;
  };
  // half = 5 on a square: round(2.5) is 2 (halves to even), so 8 particles.
  // A very long thin box gets at least one particle per vertical side.
  const Case cases[] = {{{1, 1}, 10, 8}, {{2, 1}, 24, 24}, {{1, 1}, 4, 4}, {{10, 0.1f}, 8, 8}, {{0.1f, 10}, 8, 8}};
  for (const auto& c : cases) {
    Rigid* r = MakeBox(c.size, c.requested);
    EXPECT_EQ(r->nbPoints, c.actual) << c.size.x << " x " << c.size.y << " asking " << c.requested;
    EXPECT_EQ(r->objSpPos.size(), static_cast<size_t>(c.actual));
  }
}

TEST_F(RigidTest, MassPropertiesOfTheUnitBox) {
  Rigid* r = MakeBox({1, 1}, 4);
  EXPECT_FLOAT_EQ(r->mass, 1.0f);
  EXPECT_FLOAT_EQ(r->Iz, 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(r->wM, 1.0f);
  EXPECT_FLOAT_EQ(r->wI, 6.0f);
  EXPECT_NEAR(r->boundingRadius, 0.7071f, 1e-4f);
}

TEST_F(RigidTest, InitialAngleTurnsTheOutline) {
  Rigid* r = MakeBox({2, 1}, 24, {3, 4}, 90.0f);
  EXPECT_NEAR(r->lastPos[0].x, 3.0f - 0.5f, 1e-5f);
  EXPECT_NEAR(r->lastPos[0].y, 4.0f + 1.0f, 1e-5f);
}

TEST_F(RigidTest, OneCornerContactMovesAFifthOrAHundredth) {
  struct Case {
    int32_t type;
    float rise, turn;
  };
  for (const Case c : {Case{kContactStatic, 0.008f, 0.024f}, Case{kContactRigid, 0.008f, 0.024f},
                       Case{kContactBlob, 0.0004f, 0.0012f}}) {
    Rigid* r = MakeBox({1, 1}, 4);
    r->nbSolverIter = 1;
    ASSERT_EQ(r->objSpPos[3], vec2(0.5f, -0.5f));
    // Corner (0.5, -0.5) sits 0.1 below the surface y = -0.4 (normal up).
    r->collisionConstraints = {CollisionConstraint(3, {0.5f, -0.4f}, {0, 1}, c.type)};
    r->collidingIndex = {3};
    r->ConstraintsProjection();
    EXPECT_NEAR(r->newPosCM.x, 0.0f, 1e-7f) << c.type;
    EXPECT_NEAR(r->newPosCM.y, c.rise, 1e-6f) << c.type;
    EXPECT_NEAR(r->newAngle, c.turn, 1e-6f) << c.type;
    ASSERT_EQ(r->collisionRealized.size(), 1u);
    EXPECT_TRUE(r->collisionRealized[0]);
  }
}

TEST_F(RigidTest, ContactAgainstAnotherRigidGetsNoVelocityResponse) {
  // The same violated contact: against the world the response changes the
  // velocities, against another rigid only the pose moves.
  auto run = [&](int32_t type) {
    Rigid* r = MakeBox({1, 1}, 4);
    r->nbSolverIter = 1;
    r->frictDynCoeff = 0.5f;
    r->restitutionCoeff = 0.5f;
    r->velocity = vec2(1.0f, -2.0f);
    r->collisionConstraints = {CollisionConstraint(3, {0.5f, -0.4f}, {0, 1}, type)};
    r->collidingIndex = {3};
    r->Simulate_Part2();
    return std::pair<vec2, float>(r->velocity, r->angularVelocity);
  };
  const auto [vRigid, wRigid] = run(kContactRigid);
  EXPECT_NEAR(vRigid.y, 0.008f * 60.0f, 1e-4f);  // the pose change over one step
  EXPECT_NEAR(wRigid, 0.024f * 60.0f, 1e-3f);
  const auto [vWorld, wWorld] = run(kContactStatic);
  EXPECT_GT(std::fabs(vWorld.y - vRigid.y) + std::fabs(wWorld - wRigid), 0.1f);
}

TEST_F(RigidTest, VelocityUpdateGivesTheContactPointTheBounce) {
  // A unit box falling flat at 2 units/s with one violated contact at a
  // bottom corner, no friction: after the response the corner's normal
  // velocity is -e times the approach speed. The lever arm is the corner's
  // offset as the projection refreshed it, before its pose move (angle 0).
  Rigid* r = MakeBox({1, 1}, 4);
  r->nbSolverIter = 1;
  r->restitutionCoeff = 0.5f;
  r->frictDynCoeff = 0.0f;
  r->collisionConstraints = {CollisionConstraint(3, {0.5f, -0.45f}, {0, 1}, kContactStatic)};
  r->collidingIndex = {3};
  r->velocity = vec2(0.0f, -2.0f);
  r->Simulate_Part2();
  const vec2 arm(0.5f, -0.5f);
  const vec2 vp = r->velocity + r->angularVelocity * vec2(-arm.y, arm.x);
  EXPECT_NEAR(vp.y, 1.0f, 1e-4f);  // -0.5 * (-2)
  // The upward impulse at the right corner turns the box anticlockwise.
  EXPECT_GT(r->angularVelocity, 0.0f);
}

TEST_F(RigidTest, PredictionLimitsTheVelocities) {
  struct Case {
    float angular, expectedAngular;
    vec2 linear;
    float expectedSpeed;
  };
  const Case cases[] = {{-20.0f, -10.0f, {0, 0}, 0.0f}, {20.0f, 10.0f, {30, 40}, 20.0f}, {5.0f, 5.0f, {3, 4}, 5.0f}};
  for (const auto& c : cases) {
    Rigid* r = MakeBox({1, 1}, 4);
    r->gravity = vec2(0.0f);
    r->linearVelocityDamping = 0.0f;
    r->angularVelocityDamping = 0.0f;
    r->angularVelocityMax = 10.0f;
    r->velocityMax = 20.0f;
    r->angularVelocity = c.angular;
    r->velocity = c.linear;
    r->Simulate_Part1();
    EXPECT_FLOAT_EQ(r->angularVelocity, c.expectedAngular);
    EXPECT_NEAR(glm::length(r->velocity), c.expectedSpeed, 1e-4f);
    EXPECT_NEAR(r->newAngle, c.expectedAngular / 60.0f, 1e-6f);
  }
}

TEST_F(RigidTest, CommitLeavesTheParticlesOnThePose) {
  Rigid* r = MakeBox({2, 1}, 24, {0, 3}, 30.0f);
  r->gravity = vec2(0.0f, -9.81f);
  r->angularVelocity = 2.0f;
  for (int step = 0; step < 5; ++step) {
    r->Simulate_Part1();
    r->Simulate_Part2();
  }
  EXPECT_EQ(r->newPosCM, r->lastPosCM);
  EXPECT_EQ(r->newAngle, r->lastAngle);
  for (size_t i = 0; i < r->lastPos.size(); ++i) {
    const vec2 expected =
        r->lastPosCM + vec2(std::cos(r->lastAngle) * r->objSpPos[i].x - std::sin(r->lastAngle) * r->objSpPos[i].y,
                            std::sin(r->lastAngle) * r->objSpPos[i].x + std::cos(r->lastAngle) * r->objSpPos[i].y);
    EXPECT_NEAR(r->lastPos[i].x, expected.x, 1e-5f);
    EXPECT_NEAR(r->lastPos[i].y, expected.y, 1e-5f);
    EXPECT_EQ(r->newPos[i], r->lastPos[i]);
  }
}

}  // namespace
}  // namespace sb::physics
