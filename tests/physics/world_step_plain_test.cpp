// The world step with its speed-ups (the outline bounds found once per step
// for the contact passes, the blobs projected side by side) against the
// plain passes of the world loop run one by one, where every generator finds
// the bounds itself and every blob projects alone: on random crowded scenes
// both must leave the same positions, velocities and contact records, in the
// same order, after every step.

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "physics/step_pass_times.h"
#include "physics_fixture.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using testing::World;

// ---------------------------------------------------------------------------
// The whole step against the plain passes.

class StepHash {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

uint64_t StateHash() {
  StepHash h;
  auto body = [&](const PhysicalObject& b) {
    for (const vec2& p : b.lastPos) h.Value(p);
    for (const CollisionConstraint& c : b.collisionConstraints) {
      h.Value(c.particleIndex);
      h.Value(c.contactPoint);
      h.Value(c.contactNormal);
      h.Value(c.type);
    }
    h.Value(b.simulated);
  };
  for (const Blob* b : PhysicsManager::blobs) {
    body(*b);
    for (const vec2& v : b->velocity) h.Value(v);
    h.Value(b->centerMass);
    h.Value(b->boundingRadius);
    h.Value(b->state);
    h.Value(b->color);
  }
  for (const Rigid* r : PhysicsManager::rigids) {
    body(*r);
    h.Value(r->lastPosCM);
    h.Value(r->lastAngle);
    h.Value(r->velocity);
    h.Value(r->angularVelocity);
  }
  return h.value();
}

// The world loop's passes one by one, outside FixedUpdate: the generators
// then find every outline's bounds themselves, and every blob projects alone.
void PlainStep(PhysicsManager& m) {
  for (Blob* b : PhysicsManager::blobs) {
    if (b->simulated) b->Simulate_Part1();
  }
  for (Rigid* r : PhysicsManager::rigids) {
    if (r->simulated) r->Simulate_Part1();
  }
  for (Blob* b : PhysicsManager::blobs) {
    if (b->simulated) b->GenerateCollisionConstraints();
  }
  for (Blob* b : PhysicsManager::blobs) {
    if (b->simulated) b->Simulate_Part2();
  }
  for (Rigid* r : PhysicsManager::rigids) {
    if (r->simulated) r->Simulate_Part2();
  }
  m.CheckOutOfBound();
}

// A crowded random scene: blobs of every colour (some frozen, some big),
// boxes and round bodies, obstacles, over sand with pits.
void RandomScene(World& w, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  w.terrain.FillSand([](vec2 p) { return testing::GroundBelow(-5.0f, p); });
  for (int k = 0; k < 3; ++k) {
    const float x = -2.0f + 2.0f * static_cast<float>(k);
    w.terrain.CarveSand({x, -5.0f}, {x + 0.4f, -5.6f}, 0.6f);
  }
  w.AddBoxObstacle({-2.3f, -3.0f}, {0.6f, 0.3f}, 25.0f);
  w.AddBoxObstacle({2.2f, 0.0f}, {0.7f, 0.3f}, -30.0f);
  const ElementColor colours[] = {ElementColor::Blue, ElementColor::Pink, ElementColor::Grey, ElementColor::Orange,
                                  ElementColor::FrozenBlue};
  // Boxes dropped from high up, to meet the others fast.
  for (int k = 0; k < 8; ++k) {
    w.AddRigid(level::BuildingBlock::Geometry::Box, {-2.1f + 0.6f * static_cast<float>(k), 7.0f + 1.5f * unit(rng)},
               {0.4f, 0.3f}, 360.0f * unit(rng));
  }
  const int nbBlobs = 28 + static_cast<int>(rng() % 10);
  const int nbRigids = 26 + static_cast<int>(rng() % 10);
  int row = 0;
  for (int k = 0; k < nbBlobs + nbRigids; ++k) {
    const float x = -2.4f + 0.8f * static_cast<float>(k % 7) + 0.2f * (unit(rng) - 0.5f);
    const float y = -4.2f + 0.8f * static_cast<float>(row);
    if (k % 7 == 6) ++row;
    if (k % 2 == 0 && k / 2 < nbBlobs) {
      const float diameter = unit(rng) < 0.1f ? 1.2f : 0.6f + 0.2f * unit(rng);
      w.AddBlob(colours[rng() % 5], {x, y}, diameter);
    } else if (unit(rng) < 0.2f) {
      w.AddRigid(level::BuildingBlock::Geometry::Circle, {x, y}, {0.6f, 0.6f});
    } else {
      w.AddRigid(level::BuildingBlock::Geometry::Box, {x, y}, {0.3f + 0.4f * unit(rng), 0.3f + 0.3f * unit(rng)},
                 360.0f * unit(rng));
    }
  }
  w.Reset();
}

// Boxes dropped from different heights onto a row of resting boxes.
void Drops(World& w, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  w.terrain.FillSand([](vec2 p) { return testing::GroundBelow(-6.0f, p); });
  for (int k = 0; k < 24; ++k) {
    w.AddRigid(level::BuildingBlock::Geometry::Box, {-2.6f + 0.22f * static_cast<float>(k), -2.0f + 9.0f * unit(rng)},
               {0.2f, 0.2f}, 360.0f * unit(rng));
  }
  for (int k = 0; k < 24; ++k) {
    w.AddRigid(level::BuildingBlock::Geometry::Box, {-2.6f + 0.22f * static_cast<float>(k), -5.85f}, {0.2f, 0.2f});
  }
  w.Reset();
}

TEST(WorldStepSpeedUps, SameStepsAsThePlainPassesOnCrowdedScenes) {
  constexpr int kSteps = 150;
  for (uint32_t seed : {1u, 2u, 3u, 101u, 102u, 103u, 104u}) {
    void (*build)(World&, uint32_t) = seed > 100 ? Drops : RandomScene;
    std::vector<uint64_t> withSpeedUps, plain;
    size_t contacts = 0;
    {
      test::TestEngine engine;
      World w(engine);
      ASSERT_EQ(w.tuningError, "");
      build(w, seed);
      if (build == RandomScene) {
        ASSERT_GE(PhysicsManager::blobs.size(), 24u);
      }
      ASSERT_GE(PhysicsManager::rigids.size(), 24u);
      // The benchmarks' pass clock runs here: it must change no step, and
      // it must have timed every step and every pass.
      StepPassTimes passes;
      w.manager->passTimes = &passes;
      for (int s = 0; s < kSteps; ++s) {
        w.Frames(1);
        withSpeedUps.push_back(StateHash());
        for (const Rigid* r : PhysicsManager::rigids) contacts += r->collisionConstraints.size();
      }
      w.manager->passTimes = nullptr;
      EXPECT_EQ(passes.steps, kSteps);
      EXPECT_GT(passes.contacts, 0.0);
      EXPECT_GT(passes.rigidProjections, 0.0);
      EXPECT_GT(passes.commits, 0.0);
      if (build == RandomScene) {
        EXPECT_GT(passes.blobProjections, 0.0);
      }
    }
    {
      test::TestEngine engine;
      World w(engine);
      build(w, seed);
      w.manager->SimulationOff();  // the frames run everything but the world step
      for (int s = 0; s < kSteps; ++s) {
        PlainStep(*w.manager);
        w.Frames(1);
        plain.push_back(StateHash());
      }
    }
    for (int s = 0; s < kSteps; ++s) {
      ASSERT_EQ(withSpeedUps[static_cast<size_t>(s)], plain[static_cast<size_t>(s)])
          << "seed " << seed << ": the steps differ from step " << s;
    }
    EXPECT_GT(contacts, 2000u) << "the bodies touch each other";
  }
}

}  // namespace
}  // namespace sb::physics
