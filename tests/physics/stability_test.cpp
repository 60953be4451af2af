// Behaviour over seconds of simulated time: resting, stacking, tumbling,
// squeezing, digging, rock. Each scenario is measured frame by frame; the
// measures (printed with the results) are what the template tuning in
// content/scene.json was chosen by.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "geometry/geometry_helper.h"
#include "physics_fixture.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using testing::World;

constexpr int kSettleFrames = 120;  // 2 s at the fixed step of 1/60 s

// What a run looked like once it had settled (after kSettleFrames).
struct Measures {
  bool nonFinite = false;
  float sandDepth = 0.0f;                // deepest particle inside the sand, world units
  float rockDepth = 0.0f;                // deepest particle inside the rock
  float obstacleDepth = 0.0f;            // deepest particle inside an obstacle
  float blobOverlap = 0.0f;              // deepest particle inside another blob's ring
  float wallOvershoot = 0.0f;            // furthest particle beyond a side wall
  float minArea = 1e9f, maxArea = 0.0f;  // blob area / rest area S0
  float lateMove = 0.0f;                 // largest particle move in one frame, last 0.5 s
  float lateCentreSpeed = 0.0f;          // fastest body centre in the last 0.5 s, units / s
};

void Print(const char* name, const Measures& m) {
  std::printf("[ measures ] %-30s sand %.4f rock %.4f obstacle %.4f overlap %.4f wall %.4f", name, m.sandDepth,
              m.rockDepth, m.obstacleDepth, m.blobOverlap, m.wallOvershoot);
  if (m.maxArea > 0.0f) std::printf(" area [%.3f, %.3f]", m.minArea, m.maxArea);
  std::printf(" late move %.5f late centre speed %.4f\n", m.lateMove, m.lateCentreSpeed);
}

bool Finite(const std::vector<vec2>& ring) { return !testing::HasNonFinite(ring); }

// Runs `frames` frames and measures every body after the settling time.
Measures Measure(World& w, int frames) {
  Measures m;
  const auto& blobs = PhysicsManager::blobs;
  const auto& rigids = PhysicsManager::rigids;
  std::vector<std::vector<vec2>> previous;
  std::vector<vec2> previousCentres;
  auto sampleDepths = [&](const std::vector<vec2>& ring) {
    for (const vec2& p : ring) {
      const bool inWindow = std::fabs(p.x) < 3.5f && std::fabs(p.y) < 7.5f;
      if (inWindow) {
        m.sandDepth = std::max(m.sandDepth, w.terrain.store->GetSandSDFValuesAtPoint(p).x);
        m.rockDepth = std::max(m.rockDepth, w.terrain.store->GetRockSDFValuesAtPoint(p).x);
      }
      for (const Polygon& poly : *w.manager->obstacles)
        m.obstacleDepth = std::max(m.obstacleDepth, testing::DepthInside(p, poly));
      m.wallOvershoot = std::max(m.wallOvershoot, std::fabs(p.x) - w.manager->boundaryWidth);
    }
  };
  for (int f = 1; f <= frames; ++f) {
    w.Frames(1);
    std::vector<std::vector<vec2>> rings;
    std::vector<vec2> centres;
    for (const Blob* b : blobs) {
      rings.push_back(b->lastPos);
      vec2 mean(0.0f);
      for (const vec2& p : b->lastPos) mean += p;
      centres.push_back(mean / static_cast<float>(b->lastPos.size()));
    }
    for (const Rigid* r : rigids) {
      rings.push_back(r->lastPos);
      centres.push_back(r->lastPosCM);
    }
    for (const auto& ring : rings) m.nonFinite |= !Finite(ring);
    if (f > kSettleFrames) {
      for (const auto& ring : rings) sampleDepths(ring);
      for (size_t a = 0; a < blobs.size(); ++a) {
        const float area = testing::RingArea(blobs[a]->lastPos) / blobs[a]->S0;
        m.minArea = std::min(m.minArea, area);
        m.maxArea = std::max(m.maxArea, area);
        for (size_t b = 0; b < blobs.size(); ++b) {
          if (a == b) continue;
          for (const vec2& p : blobs[a]->lastPos)
            m.blobOverlap = std::max(m.blobOverlap, testing::DepthInside(p, blobs[b]->lastPos));
        }
      }
    }
    if (f > frames - 30 && !previous.empty()) {
      for (size_t k = 0; k < rings.size(); ++k) {
        for (size_t i = 0; i < rings[k].size(); ++i)
          m.lateMove = std::max(m.lateMove, glm::length(rings[k][i] - previous[k][i]));
        m.lateCentreSpeed = std::max(m.lateCentreSpeed, glm::length(centres[k] - previousCentres[k]) * 60.0f);
      }
    }
    previous = std::move(rings);
    previousCentres = std::move(centres);
  }
  return m;
}

struct Scenario {
  const char* name;
  std::function<void(World&)> build;
  int frames;
  // Largest particle move per frame once settled: a pixel's worth (the game
  // shows 8 units over 1080 pixels) for a body resting on the world. A blob
  // that carries blobs trembles a little more at the contact (up to about
  // 1.4 pixels): the particles it presses up with are predicted to fall
  // away from the blob above, get no contact in that step, and are pushed
  // back in by its pressure.
  float shimmer = 1.0f / 135.0f;
};

vec3 Ground(vec2 p) { return testing::GroundBelow(0.0f, p); }

// Blobs stack where the player digs a pit for them: a free-standing column of
// round blobs is an inverted pendulum and rolls apart within seconds. A
// blob's ring has no stiffness against rolling (its pressure and edge
// lengths hold its shape whichever particles lie at the bottom), and two
// blobs pressed together mesh like gears (each one's particles sit between
// the other's), so the upper blob rolls off one way while the lower one rolls
// the other way; friction does not slow it, as the touching particles move
// together. Measured: with no shimmer and no sideways push from the sand, a
// column placed exactly upright still leans a few hundredths of a unit within
// the first second (from rounding) and falls within three.
void DigPit(World& w) {
  w.terrain.FillSand(Ground);
  w.terrain.CarveSand({0.0f, 0.0f}, {0.0f, -3.0f}, 0.65f);
}

// Every scenario must end settled, with bodies apart and out of the ground.
// Tolerances: one texel (1/32 unit) of the sand field; a pixel's worth of
// motion per frame on a 1080-pixel-wide screen showing the 8-unit quad.
TEST(Stability, ScenariosSettleWithoutPenetrationOrNaN) {
  const Scenario scenarios[] = {
      {"blob at rest",
       [](World& w) {
         w.terrain.FillSand(Ground);
         w.AddBlob(ElementColor::Blue, {0.0f, 1.5f});
       },
       240},
      {"stack of three in a pit",
       [](World& w) {
         DigPit(w);
         for (float y : {-2.9f, -1.8f, -0.7f}) w.AddBlob(ElementColor::Grey, {0.0f, y});
       },
       300, 0.011f},
      {"free-standing stack of three (topples, then rests)",
       [](World& w) {
         w.terrain.FillSand(Ground);
         for (float y : {0.5f, 1.5f, 2.5f}) w.AddBlob(ElementColor::Grey, {0.0f, y});
       },
       600},
      {"box on sand",
       [](World& w) {
         w.terrain.FillSand(Ground);
         w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 1.5f}, {1.0f, 0.5f}, 35.0f);
       },
       300},
      {"circle on sand",
       [](World& w) {
         w.terrain.FillSand(Ground);
         w.AddRigid(level::BuildingBlock::Geometry::Circle, {0.0f, 1.5f}, {1.0f, 1.0f});
       },
       300},
      {"blob against an obstacle",
       [](World& w) {
         w.terrain.FillSand(Ground);
         w.AddBoxObstacle({0.6f, 0.5f}, {0.4f, 1.0f});
         w.AddBlob(ElementColor::Pink, {0.1f, 1.3f});
       },
       240},
      {"blob squeezed by wall and box",
       [](World& w) {
         // Walls at +-2.94 on a 1080 x 1920 screen; the gap between the
         // left wall and the box is narrower than the blob.
         w.terrain.FillSand(Ground);
         w.AddRigid(level::BuildingBlock::Geometry::Box, {-1.9f, 0.5f}, {1.0f, 1.0f});
         w.AddBlob(ElementColor::Blue, {-2.4f, 2.0f});
       },
       300},
      {"blob on a box",
       [](World& w) {
         w.terrain.FillSand(Ground);
         w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 0.3f}, {1.6f, 0.6f});
         w.AddBlob(ElementColor::Orange, {0.1f, 1.6f});
       },
       300},
  };
  for (const auto& s : scenarios) {
    test::TestEngine engine;
    World w(engine);
    ASSERT_EQ(w.tuningError, "");
    s.build(w);
    w.Reset();
    const Measures m = Measure(w, s.frames);
    Print(s.name, m);
    EXPECT_FALSE(m.nonFinite) << s.name;
    EXPECT_LT(m.sandDepth, 1.0f / 32.0f) << s.name;
    EXPECT_LT(m.obstacleDepth, 1.0f / 32.0f) << s.name;
    EXPECT_LT(m.blobOverlap, 1.0f / 32.0f) << s.name;
    EXPECT_LT(m.wallOvershoot, 1.0f / 32.0f) << s.name;
    if (!PhysicsManager::blobs.empty()) {
      EXPECT_GE(m.minArea, 0.9f) << s.name;
      EXPECT_LE(m.maxArea, 1.2f) << s.name;
    }
    // Settled: no body still travelling, no surface trembling beyond the
    // scenario's shimmer (a centre that alternates by the shimmer each frame
    // moves at most 60 times that per second).
    EXPECT_LT(m.lateMove, s.shimmer) << s.name;
    EXPECT_LT(m.lateCentreSpeed, std::max(0.05f, 30.0f * s.shimmer)) << s.name;
  }
}

TEST(Stability, BlobRestsOnFlatSandWithinTwoSeconds) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillSand(Ground);
  w.AddBlob(ElementColor::Blue, {0.0f, 1.5f});
  w.Reset();
  w.Frames(kSettleFrames);
  const Blob& b = w.blob(0);
  const vec2 centreAt2s = b.centerMass;
  float lowest = 1e9f, highest = -1e9f, largestMove = 0.0f;
  std::vector<vec2> prev = b.lastPos;
  for (int f = 0; f < 120; ++f) {
    w.Frames(1);
    for (size_t i = 0; i < prev.size(); ++i) largestMove = std::max(largestMove, glm::length(b.lastPos[i] - prev[i]));
    prev = b.lastPos;
    lowest = std::min(lowest, b.centerMass.y);
    highest = std::max(highest, b.centerMass.y);
  }
  std::printf("[ measures ] resting blob: centre %.4f..%.4f, drift %.4f over 2 s, largest particle move %.5f\n", lowest,
              highest, glm::length(b.centerMass - centreAt2s), largestMove);
  // At rest: the centre holds its height within about a pixel (the game
  // shows 8 units over 1080 pixels, 1/135 unit each), does not wander, and
  // no particle trembles by more than a pixel's worth per frame.
  EXPECT_LT(highest - lowest, 0.01f);
  EXPECT_LT(glm::length(b.centerMass - centreAt2s), 0.03f);
  EXPECT_LT(largestMove, 0.0075f);
  // Visibly soft: squashed by its weight, yet well above the ground.
  EXPECT_LT(b.centerMass.y, 0.48f);
  EXPECT_GT(b.centerMass.y, 0.3f);
}

// Flat sand stores a gradient of exactly (0, -1): a blob and a box resting
// on it feel no sideways push and stay where they settled.
TEST(Stability, BodiesRestingOnFlatSandDoNotCreep) {
  struct Case {
    const char* name;
    std::function<void(World&)> add;
  };
  const Case cases[] = {
      {"blob",
       [](World& w) {
         w.AddBlob(ElementColor::Blue, {0.7f, 0.5f});
       }},
      {"box",
       [](World& w) {
         w.AddRigid(level::BuildingBlock::Geometry::Box, {-0.9f, 0.3f}, {1.0f, 0.5f});
       }},
      {"square box",
       [](World& w) {
         w.AddRigid(level::BuildingBlock::Geometry::Box, {-0.3f, 0.45f}, {0.8f, 0.8f});
       }},
      {"tall box",
       [](World& w) {
         w.AddRigid(level::BuildingBlock::Geometry::Box, {1.2f, 0.65f}, {0.4f, 1.2f});
       }},
  };
  for (const Case& c : cases) {
    test::TestEngine engine;
    World w(engine);
    w.terrain.FillSand(Ground);
    c.add(w);
    w.Reset();
    auto centre = [&w]() { return PhysicsManager::blobs.empty() ? w.rigid(0).lastPosCM : w.blob(0).centerMass; };
    w.Frames(kSettleFrames);
    const vec2 settled = centre();
    w.Frames(300);
    const float speed = std::fabs(centre().x - settled.x) / 5.0f;
    std::printf("[ measures ] %s on flat sand: sideways drift %.6f units/s\n", c.name, speed);
    EXPECT_LT(speed, 0.001f) << c.name;
  }
}

TEST(Stability, StackOfThreeInAPitStaysStacked) {
  test::TestEngine engine;
  World w(engine);
  DigPit(w);
  for (float y : {-2.9f, -1.8f, -0.7f}) w.AddBlob(ElementColor::Grey, {0.0f, y});
  w.Reset();
  w.Frames(600);
  for (int k = 0; k < 3; ++k) {
    std::printf("[ measures ] pit stack blob %d at (%.3f, %.3f)\n", k, w.blob(k).centerMass.x, w.blob(k).centerMass.y);
    EXPECT_LT(std::fabs(w.blob(k).centerMass.x), 0.15f) << k;
  }
  EXPECT_GT(w.blob(1).centerMass.y - w.blob(0).centerMass.y, 0.6f);
  EXPECT_GT(w.blob(2).centerMass.y - w.blob(1).centerMass.y, 0.6f);
}

TEST(Stability, BoxLandsTumblesAndRestsOnASide) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillSand(Ground);
  w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 1.5f}, {1.0f, 0.5f}, 35.0f);
  w.Reset();
  w.Frames(300);
  const Rigid& r = w.rigid(0);
  const float quarter = 3.14159265f / 2.0f;
  const float toSide = std::fabs(r.lastAngle - quarter * std::round(r.lastAngle / quarter));
  std::printf("[ measures ] box: angle %.4f rad (off a side by %.4f), centre y %.4f, speed %.4f, spin %.4f\n",
              r.lastAngle, toSide, r.lastPosCM.y, glm::length(r.velocity), r.angularVelocity);
  EXPECT_LT(toSide, 0.05f);
  EXPECT_NE(std::round(r.lastAngle / quarter), std::round(35.0f * 0.017453292f / quarter) + 1.0f);
  EXPECT_LT(glm::length(r.velocity), 0.05f);
  EXPECT_LT(std::fabs(r.angularVelocity), 0.05f);
  // Lying on a long side: its centre a quarter unit above the sand.
  EXPECT_NEAR(r.lastPosCM.y, 0.25f, 0.04f);
}

TEST(Digging, BlobFallsThroughADugChannelButNotThroughUndugSand) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillSand(Ground);
  w.AddBlob(ElementColor::Blue, {0.0f, 1.0f});
  w.AddBlob(ElementColor::Grey, {2.0f, 1.0f});
  w.Reset();
  w.Frames(60);
  EXPECT_GT(w.blob(0).centerMass.y, 0.25f);
  // A vertical channel under the first blob only, wider than it.
  w.terrain.CarveSand({0.0f, 0.0f}, {0.0f, -4.0f}, 0.6f);
  w.Frames(120);
  EXPECT_LT(w.blob(0).centerMass.y, -3.0f);
  EXPECT_GT(w.blob(0).centerMass.y, -4.6f) << "rests at the channel's rounded bottom";
  EXPECT_GT(w.blob(1).centerMass.y, 0.25f) << "undug sand holds";
}

TEST(Digging, RockIsNeverPassedEvenFromHigh) {
  test::TestEngine engine;
  World w(engine);
  w.terrain.FillRock(Ground);
  w.AddBlob(ElementColor::Blue, {0.0f, 6.5f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.5f, 6.5f}, {0.8f, 0.8f}, 45.0f);
  w.Reset();
  float lowestBlob = 1e9f, lowestBox = 1e9f, deepest = 0.0f;
  for (int f = 0; f < 300; ++f) {
    w.Frames(1);
    lowestBlob = std::min(lowestBlob, w.blob(0).centerMass.y);
    lowestBox = std::min(lowestBox, w.rigid(0).lastPosCM.y);
    for (const vec2& p : w.blob(0).lastPos) deepest = std::max(deepest, w.terrain.store->GetRockSDFValuesAtPoint(p).x);
    for (const vec2& p : w.rigid(0).lastPos) deepest = std::max(deepest, w.terrain.store->GetRockSDFValuesAtPoint(p).x);
  }
  std::printf("[ measures ] rock drop: deepest particle %.4f\n", deepest);
  EXPECT_GT(lowestBlob, 0.1f);
  EXPECT_GT(lowestBox, 0.3f);
  EXPECT_LT(deepest, 0.1f);
}

}  // namespace
}  // namespace sb::physics
