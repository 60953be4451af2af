// The world loop: the single-world rule, the simulate switch, the
// out-of-bounds rule, resets and the shared arrays.

#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using testing::World;

TEST(PhysicsManager, ASecondWorldDestroysItselfAtCreation) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Blue, {0.0f, 0.0f});
  w.Reset();
  platform::Node* second = engine->scene().CreateRoot("Physics 2");
  auto* other = second->AddComponent<PhysicsManager>();
  // Switched on by hand so that the frame below would reveal a destroyed world that still steps.
  other->simulate = true;
  EXPECT_TRUE(second->destroyed());
  EXPECT_EQ(PhysicsManager::instance, w.manager);
  ASSERT_EQ(PhysicsManager::blobs.size(), 1u) << "the first world keeps its bodies";
  // Averages the 26 particles, so that movements within the ring largely cancel and the fall of
  // the whole blob remains.
  auto mean = [&] {
    vec2 sum(0.0f);
    for (const vec2& p : w.blob(0).lastPos) sum += p;
    return sum / 26.0f;
  };
  const vec2 before = mean();
  w.Frames(1);
  // One step of the first world only: the centre falls by one step of
  // gravity, v * dt with v = g * dt * (1 - damping).
  const float damping = w.tuning.blobTemplates[0].velocityDamping;
  // Without damping one step is 9.81 / 3600, about 0.0027 units, more than ten times the
  // tolerance.
  EXPECT_NEAR(mean().y - before.y, -9.81f / 60.0f * (1.0f - damping) / 60.0f, 2e-4f);
}

// The blob starts with its lowest point at 0.45 - 0.5 = -0.05, slightly in the sand, and 90 frames
// let it settle. The pause is then compared on a state that holds contacts as well as positions.
TEST(PhysicsManager, NothingChangesWhileSimulateIsOff) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillSand([](vec2 p) { return testing::GroundBelow(0.0f, p); });
  w.AddBlob(ElementColor::Blue, {0.0f, 0.45f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.5f, 0.2f}, {1.0f, 0.5f});
  w.Reset();
  w.Frames(90);
  w.manager->SimulationOff();
  // Full copies, since references would compare the bodies with themselves.
  const Blob blobBefore = w.blob(0);
  const Rigid rigidBefore = w.rigid(0);
  // Without contacts here, the later comparisons of the contact lists would pass on empty lists.
  ASSERT_FALSE(blobBefore.collisionConstraints.empty());
  w.Frames(30);
  EXPECT_EQ(w.blob(0).lastPos, blobBefore.lastPos);
  EXPECT_EQ(w.blob(0).newPos, blobBefore.newPos);
  EXPECT_EQ(w.blob(0).velocity, blobBefore.velocity);
  EXPECT_EQ(w.blob(0).collidingIndex, blobBefore.collidingIndex);
  EXPECT_EQ(w.blob(0).collisionConstraints.size(), blobBefore.collisionConstraints.size());
  EXPECT_EQ(w.rigid(0).lastPosCM, rigidBefore.lastPosCM);
  EXPECT_EQ(w.rigid(0).velocity, rigidBefore.velocity);
  EXPECT_EQ(w.rigid(0).collidingIndex, rigidBefore.collidingIndex);
  w.manager->SimulationOn();
  // A settled blob might barely move in a single step; a sideways velocity makes the resumed step
  // visible.
  w.blob(0).velocity.assign(26, vec2(1.0f, 0.0f));
  w.Frames(1);
  EXPECT_NE(w.blob(0).lastPos, blobBefore.lastPos);
}

// The blobs at 101 and 99 lie on either side of the limit, and the rigid shares the first blob's
// position to show that the rule leaves rigids alone. The limit is applied after the movement, so
// the first blob still makes one step.
TEST(PhysicsManager, ABlobBeyondAHundredUnitsStopsARigidKeepsFalling) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Blue, {101.0f, 5.0f});
  w.AddBlob(ElementColor::Blue, {99.0f, 5.0f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {101.0f, 5.0f}, {1.0f, 1.0f});
  w.Reset();
  const vec2 start = w.blob(0).lastPos[0];
  w.Frames(1);
  EXPECT_FALSE(w.blob(0).simulated);
  EXPECT_NE(w.blob(0).lastPos[0], start) << "it made the step in which it was found out";
  EXPECT_TRUE(w.blob(1).simulated);
  const std::vector<vec2> stopped = w.blob(0).lastPos;
  const float rigidY = w.rigid(0).lastPosCM.y;
  w.Frames(20);
  EXPECT_EQ(w.blob(0).lastPos, stopped);
  EXPECT_FALSE(w.blob(0).simulated);
  // Free fall over 20 frames would cover about 0.5 units, so 0.1 leaves room for damping.
  EXPECT_LT(w.rigid(0).lastPosCM.y, rigidY - 0.1f);
  EXPECT_TRUE(w.rigid(0).simulated);
  ASSERT_EQ(PhysicsManager::blobs.size(), 2u) << "a stopped blob stays in the list";
}

// The blobs have diameter 1 and centres about 1.2 apart, so the upper one falls roughly 0.2 before
// it touches. The terrain is left empty, which makes the held blob its only support.
TEST(PhysicsManager, AnUnsimulatedBlobIsSkippedButSeenByOthers) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Grey, {0.0f, 0.0f});
  w.AddBlob(ElementColor::Grey, {0.1f, 1.2f});
  w.Reset();
  w.blob(0).simulated = false;
  const std::vector<vec2> held = w.blob(0).lastPos;
  bool touched = false;
  for (int f = 0; f < 60; ++f) {
    w.Frames(1);
    // Collected over all frames, because a contact need not be present in the last one.
    for (const auto& c : w.blob(1).collisionConstraints) touched |= c.type == kContactBlob;
  }
  EXPECT_EQ(w.blob(0).lastPos, held);
  EXPECT_TRUE(w.blob(0).collisionConstraints.empty());
  EXPECT_TRUE(touched);
  // A full second of unhindered fall would take the centre several units below zero.
  EXPECT_GT(w.blob(1).centerMass.y, 0.5f) << "rests on the held blob";
}

TEST(PhysicsManager, ResetReplacesTheArraysAndTheRuntimeNodes) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Blue, {0.0f, 0.0f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.0f, 0.0f}, {1.0f, 1.0f});
  w.AddBoxObstacle({-1.0f, -2.0f}, {1.0f, 1.0f});
  w.Reset();
  // A copy of the list, because Reset replaces the shared one. The old bodies are examined right
  // after the second Reset, before another frame runs.
  const std::vector<Blob*> oldBlobs = PhysicsManager::blobs;
  platform::Node* oldBlobNode = w.manager->blobParentTrans;
  platform::Node* oldObstacleNode = w.manager->obstacleParentTrans;
  auto oldObstacles = w.manager->obstacles;
  w.Frames(2);
  w.Reset();
  ASSERT_EQ(PhysicsManager::blobs.size(), 1u);
  EXPECT_NE(PhysicsManager::blobs[0], oldBlobs[0]);
  EXPECT_TRUE(oldBlobs[0]->destroyed()) << "the old array still names the destroyed body";
  EXPECT_TRUE(oldBlobNode->destroyed());
  EXPECT_TRUE(oldObstacleNode->destroyed());
  EXPECT_NE(w.manager->obstacles, oldObstacles);
  EXPECT_TRUE(w.manager->simulate);
  EXPECT_EQ(w.manager->blobParentTrans->name, "Blobs");
  EXPECT_EQ(w.manager->blobParentTrans->parent(), w.worldNode);
  EXPECT_EQ(w.blob(0).obstacles, w.manager->obstacles) << "bodies share the world's array";
  // One runtime node each for blobs, rigids and obstacles. Six would mean that the second Reset
  // left the old ones attached.
  EXPECT_EQ(w.worldNode->ChildCount(), 3);
}

TEST(PhysicsManager, ARecordWithoutATreeKeepsThePreviousRoot) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Blue, {0.0f, 0.0f});
  w.Reset();
  // Written directly, because World::Reset would put the root into the record again. With no tree
  // in it, the manager has to rebuild the single blob from the root it kept.
  level::LevelManager::data = std::make_shared<level::LevelData>();
  w.manager->Reset();
  EXPECT_EQ(PhysicsManager::blobs.size(), 1u);
  EXPECT_EQ(w.manager->levelGOTrans, w.root);
}

// Covers two empty states: before any Reset, and after one whose tree has no groups, where the
// blob parent stays null. The frames carry no checks of their own; they have to run through
// without touching a missing body or parent.
TEST(PhysicsManager, EmptyUntilTheFirstResetAndAnEmptyStepDoesNothing) {
  test::TestEngine engine;
  World w(engine);
  EXPECT_TRUE(PhysicsManager::blobs.empty());
  EXPECT_TRUE(PhysicsManager::rigids.empty());
  ASSERT_NE(w.manager->obstacles, nullptr);
  EXPECT_TRUE(w.manager->obstacles->empty());
  w.manager->SimulationOn();
  w.Frames(3);
  w.Reset();  // a tree without groups
  EXPECT_TRUE(PhysicsManager::blobs.empty());
  EXPECT_EQ(w.manager->blobParentTrans, nullptr);
  w.Frames(3);
}

// The instance and the body lists are static and outlive the node, so stale entries would reach
// the next world. The manager pointer in w must not be used after this, and World's destructor
// does not use it.
TEST(PhysicsManager, DestroyingTheWorldEmptiesTheSharedSlots) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::Blue, {0.0f, 0.0f});
  w.Reset();
  engine->scene().Destroy(w.worldNode);
  EXPECT_EQ(PhysicsManager::instance, nullptr);
  EXPECT_TRUE(PhysicsManager::blobs.empty());
}

// Five frames must give exactly five renders and a single Init per view, for the blob of a frozen
// colour as well as for the rigid.
TEST(PhysicsManager, BodiesAreDrawnEveryFrameSimulatedOrNot) {
  test::TestEngine engine;
  World w(engine);
  w.AddBlob(ElementColor::FrozenBlue, {0.0f, 0.0f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.5f, 0.0f}, {1.0f, 1.0f});
  w.Reset();
  w.Frames(5);
  EXPECT_EQ(w.blobView(0).inits, 1);
  EXPECT_EQ(w.blobView(0).renders, 5);
  auto* rigidView = w.rigid(0).node().GetComponent<testing::RecordingRigidView>();
  EXPECT_EQ(rigidView->inits, 1);
  EXPECT_EQ(rigidView->renders, 5);
}

}  // namespace
}  // namespace sb::physics
