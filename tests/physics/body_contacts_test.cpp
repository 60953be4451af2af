// Body-versus-body contacts, the pairing rule and the thaw of frozen blobs.

#include <functional>

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using testing::World;

// Runs a callback in the per-frame update, after the frame's fixed step and
// before the end of the frame.
class FrameProbe : public platform::ComponentOf<FrameProbe> {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

bool HasContactOfType(const PhysicalObject& body, int32_t type) {
  for (const auto& c : body.collisionConstraints) {
    if (c.type == type) return true;
  }
  return false;
}

vec3 Ground(vec2 p) { return testing::GroundBelow(0.0f, p); }

// Two blobs side by side in a pit narrower than both: they keep touching.
void SideBySideInAPit(World& w, ElementColor left, ElementColor right) {
  w.terrain.FillSand(Ground);
  w.terrain.CarveSand({0.0f, 0.0f}, {0.0f, -3.0f}, 0.8f);
  w.AddBlob(left, {-0.4f, -2.6f});
  w.AddBlob(right, {0.4f, -2.6f});
}

TEST(Pairing, BlueAndPinkPairOnceWhileTheyKeepTouching) {
  struct Case {
    const char* name;
    GameType gameType;
    int blueEyes, pinkEyes;
  };
  const Case cases[] = {{"Reach", GameType::Reach, 1, 1}, {"Descent: pink keeps its eyes", GameType::Descent, 1, 0}};
  for (const auto& c : cases) {
    test::TestEngine engine;
    World w(engine);
    w.gameType = c.gameType;
    SideBySideInAPit(w, ElementColor::Blue, ElementColor::Pink);
    w.Reset();
    int framesTouching = 0;
    for (int f = 0; f < 120; ++f) {
      w.Frames(1);
      if (HasContactOfType(w.blob(0), kContactBlob)) ++framesTouching;
    }
    EXPECT_GT(framesTouching, 30) << c.name;
    EXPECT_EQ(w.blob(0).state, PairingState::Paired) << c.name;
    EXPECT_EQ(w.blob(1).state, PairingState::Paired) << c.name;
    EXPECT_EQ(w.blobView(0).eyesHappy, c.blueEyes) << c.name;
    EXPECT_EQ(w.blobView(1).eyesHappy, c.pinkEyes) << c.name;
    EXPECT_EQ(w.blob(0).color, ElementColor::Blue);
    EXPECT_EQ(w.blob(1).color, ElementColor::Pink);
  }
}

TEST(Pairing, OtherColoursNeverPair) {
  const std::pair<ElementColor, ElementColor> pairs[] = {{ElementColor::Blue, ElementColor::Blue},
                                                         {ElementColor::Pink, ElementColor::Pink},
                                                         {ElementColor::Blue, ElementColor::Grey},
                                                         {ElementColor::Orange, ElementColor::Pink}};
  for (const auto& [a, b] : pairs) {
    test::TestEngine engine;
    World w(engine);
    SideBySideInAPit(w, a, b);
    w.Reset();
    w.Frames(60);
    EXPECT_EQ(w.blob(0).state, PairingState::NotPaired) << ToString(a) << " / " << ToString(b);
    EXPECT_EQ(w.blob(1).state, PairingState::NotPaired) << ToString(a) << " / " << ToString(b);
    EXPECT_EQ(w.blobView(0).eyesHappy + w.blobView(1).eyesHappy, 0);
  }
}

TEST(Thawing, BlueThawsAFrozenBlobWhichSimulatesFromTheNextFrame) {
  test::TestEngine engine;
  World w(engine);
  // The frozen blob hangs in the air (not simulated); the blue one falls on it.
  w.AddBlob(ElementColor::FrozenBlue, {0.0f, 0.0f});
  w.AddBlob(ElementColor::Blue, {0.1f, 1.3f});
  w.Reset();
  Blob& frozen = w.blob(0);
  ASSERT_FALSE(frozen.simulated);
  const std::vector<vec2> hanging = frozen.lastPos;

  bool seenInFrame = false, simulatedInFrame = true;
  auto* probe = engine->scene().CreateRoot("probe")->AddComponent<FrameProbe>();
  probe->onUpdate = [&] {
    if (!seenInFrame && frozen.color == ElementColor::Blue) {
      seenInFrame = true;
      simulatedInFrame = frozen.simulated;
    }
  };
  int thawFrame = -1;
  for (int f = 1; f <= 120 && thawFrame < 0; ++f) {
    w.Frames(1);
    if (frozen.color == ElementColor::Blue) thawFrame = f;
    if (thawFrame < 0) {
      ASSERT_EQ(frozen.lastPos, hanging) << "a frozen blob does not move";
    }
  }
  ASSERT_GT(thawFrame, 0) << "the blue blob reached the frozen one";
  EXPECT_TRUE(seenInFrame);
  EXPECT_FALSE(simulatedInFrame) << "still unsimulated during the frame of the thaw";
  EXPECT_TRUE(frozen.simulated) << "simulated once the frame has ended";
  EXPECT_EQ(frozen.lastPos, hanging) << "no step of its own in the frame of the thaw";
  EXPECT_EQ(w.blobView(0).unFreezes, 1);
  w.Frames(1);
  EXPECT_NE(frozen.lastPos, hanging) << "falls from the next step on";
  w.Frames(30);
  EXPECT_EQ(w.blobView(0).unFreezes, 1);
  EXPECT_EQ(frozen.state, PairingState::NotPaired);
}

TEST(Thawing, PinkOrGreyLeaveAFrozenBlobFrozen) {
  for (ElementColor toucher : {ElementColor::Pink, ElementColor::Grey}) {
    test::TestEngine engine;
    World w(engine);
    w.AddBlob(ElementColor::FrozenBlue, {0.0f, 0.0f});
    w.AddBlob(toucher, {0.1f, 1.3f});
    w.Reset();
    int framesTouching = 0;
    for (int f = 0; f < 90; ++f) {
      w.Frames(1);
      if (HasContactOfType(w.blob(1), kContactBlob)) ++framesTouching;
    }
    EXPECT_GT(framesTouching, 0) << ToString(toucher);
    EXPECT_EQ(w.blob(0).color, ElementColor::FrozenBlue) << ToString(toucher);
    EXPECT_FALSE(w.blob(0).simulated) << ToString(toucher);
    EXPECT_EQ(w.blobView(0).unFreezes, 0) << ToString(toucher);
  }
}

TEST(RigidContacts, NeverChangeStateOrColour) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillSand(Ground);
  w.AddBlob(ElementColor::FrozenBlue, {0.0f, 0.6f});  // a box lands on it
  w.AddBlob(ElementColor::Blue, {2.0f, 1.8f});        // it lands on a box
  w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 1.8f}, {0.8f, 0.5f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {2.0f, 0.3f}, {1.2f, 0.6f});
  w.Reset();
  bool rigidTouchedBlob = false, blobTouchedRigid = false;
  for (int f = 0; f < 120; ++f) {
    w.Frames(1);
    rigidTouchedBlob |= HasContactOfType(w.rigid(0), kContactBlob);
    blobTouchedRigid |= HasContactOfType(w.blob(1), kContactRigid);
  }
  EXPECT_TRUE(rigidTouchedBlob);
  EXPECT_TRUE(blobTouchedRigid);
  EXPECT_EQ(w.blob(0).color, ElementColor::FrozenBlue);
  EXPECT_FALSE(w.blob(0).simulated);
  EXPECT_EQ(w.blob(1).state, PairingState::NotPaired);
  EXPECT_EQ(w.blobView(0).unFreezes + w.blobView(1).eyesHappy, 0);
}

// Direct calls on two overlapping grey blobs with the loop switched off.
class BroadPhaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.AddBlob(ElementColor::Grey, {0.0f, 0.0f});
    w.AddBlob(ElementColor::Grey, {0.9f, 0.0f});
    w.Reset();
    w.manager->SimulationOff();
  }
  // Blob 0 with only particle 0 near blob 1, stepping from `last` to `next`
  // (the others far away), its centre at the origin and its bounding circle
  // reaching blob 1, and no contacts yet.
  void OnlyParticle0(vec2 last, vec2 next) {
    Blob& a = w.blob(0);
    for (size_t i = 0; i < a.lastPos.size(); ++i) a.lastPos[i] = a.newPos[i] = vec2(-5.0f, 5.0f);
    a.lastPos[0] = last;
    a.newPos[0] = next;
    a.centerMass = vec2(0.0f);
    a.boundingRadius = 1.0f;
    a.ClearCollisionConstraints();
  }
  size_t Contacts() {
    Blob& a = w.blob(0);
    a.ClearCollisionConstraints();
    a.GetCollisionsBlobWithBlobs(0);
    return a.collisionConstraints.size();
  }
  test::TestEngine engine;
  World w{engine};
};

TEST_F(BroadPhaseTest, TouchingBoundingCirclesAreExaminedAHairApartAreNot) {
  Blob& a = w.blob(0);
  Blob& b = w.blob(1);
  // Bounding circles made to touch exactly (0.375 + 0.375 = 0.75), while
  // the rings themselves overlap.
  a.centerMass = vec2(0.0f);
  b.centerMass = vec2(0.75f, 0.0f);
  a.boundingRadius = b.boundingRadius = 0.375f;
  EXPECT_GT(Contacts(), 0u);
  a.boundingRadius = 0.37f;
  EXPECT_EQ(Contacts(), 0u);
}

TEST_F(BroadPhaseTest, RecordsAreTypedAndParallel) {
  ASSERT_GT(Contacts(), 0u);
  const Blob& a = w.blob(0);
  for (size_t k = 0; k < a.collisionConstraints.size(); ++k) {
    EXPECT_EQ(a.collisionConstraints[k].type, kContactBlob);
    EXPECT_EQ(a.collidingIndex[k], a.collisionConstraints[k].particleIndex);
    // Resting contacts at the nearest point of the other ring, pointing
    // out of it (to the left here).
    EXPECT_LT(a.collisionConstraints[k].contactNormal.x, 0.0f);
  }
}

TEST_F(BroadPhaseTest, PathFormsAgainstAnotherRing) {
  Blob& a = w.blob(0);
  const Blob& b = w.blob(1);
  struct Case {
    const char* name;
    vec2 last, next;
    bool contact;
    bool onRing;  // the contact point lies on b's ring at the path's crossing
  };
  const Case cases[] = {
      {"entering: swept", {0.2f, 0.0f}, {0.7f, 0.0f}, true, true},
      {"inside at both ends: resting", {0.8f, 0.0f}, {0.85f, 0.0f}, true, false},
      {"leaving: none", {0.8f, 0.0f}, {0.2f, 0.0f}, false, false},
  };
  for (const auto& c : cases) {
    OnlyParticle0(c.last, c.next);
    a.GetCollisionsBlobWithBlobs(0);
    ASSERT_EQ(a.collisionConstraints.size(), c.contact ? 1u : 0u) << c.name;
    if (c.contact && c.onRing) {
      // The crossing lies on the segment last -> next, at b's left side.
      EXPECT_NEAR(a.collisionConstraints[0].contactPoint.y, 0.0f, 1e-5f) << c.name;
      EXPECT_NEAR(a.collisionConstraints[0].contactPoint.x, b.lastPos[6].x, 0.02f) << c.name;
    }
  }
}

// The blob's own step shares an overlap with a simulated blob: each of the
// two pushes itself out by half (together once, not twice). Against a blob
// that does not move, the full overlap. Leaving particles get no contact.
TEST_F(BroadPhaseTest, SharedContactsMeetHalfway) {
  Blob& a = w.blob(0);
  Blob& b = w.blob(1);
  struct Case {
    const char* name;
    vec2 last, next;
    bool otherSimulated;
    bool contact;
    float pushedTo;  // x the particle is pushed to (b's left side is near x = 0.4)
  };
  const float side = b.lastPos[6].x;
  const Case cases[] = {
      {"inside at both ends: half the depth", {0.5f, 0.0f}, {0.5f, 0.0f}, true, true, 0.5f * (0.5f + side)},
      {"entering: half the depth", {0.2f, 0.0f}, {0.6f, 0.0f}, true, true, 0.5f * (0.6f + side)},
      {"leaving: none", {0.5f, 0.0f}, {0.3f, 0.0f}, true, false, 0.0f},
      {"outside at both ends: none", {0.2f, 0.0f}, {0.3f, 0.0f}, true, false, 0.0f},
      {"frozen other, inside: the full depth", {0.5f, 0.0f}, {0.5f, 0.0f}, false, true, side},
      {"frozen other, entering: the full depth", {0.2f, 0.0f}, {0.6f, 0.0f}, false, true, side},
  };
  for (const auto& c : cases) {
    OnlyParticle0(c.last, c.next);
    b.simulated = c.otherSimulated;
    a.GetCollisionsBlobWithBlobs(0, PhysicalObject::BlobOverlap::kShared);
    ASSERT_EQ(a.collisionConstraints.size(), c.contact ? 1u : 0u) << c.name;
    if (!c.contact) continue;
    const CollisionConstraint& cc = a.collisionConstraints[0];
    EXPECT_EQ(cc.type, kContactBlob) << c.name;
    // The half-plane's line crosses the x axis where the particle ends up.
    const vec2 n = cc.contactNormal;
    const float lineX = cc.contactPoint.x + cc.contactPoint.y * n.y / n.x;
    EXPECT_NEAR(lineX, c.pushedTo, 0.01f) << c.name;
  }
}

TEST_F(BroadPhaseTest, ABodyWithoutParticlesAppendsNothing) {
  Blob& a = w.blob(0);
  const int32_t n = a.nbPoints;
  a.nbPoints = 0;
  EXPECT_EQ(Contacts(), 0u);
  a.nbPoints = n;
}

}  // namespace
}  // namespace sb::physics
