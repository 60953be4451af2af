// Piles in the game's own physics, on the scenes of pile_scene.h:
//   BM_BlobPile/N   N soft blobs of the Blue template (content/scene.json)
//   BM_RigidPile/N  N boxes of the Box template
// Each iteration is one world step (PhysicsManager::FixedUpdate) after the
// pile has settled; the counters say what the step found: contacts per step
// and the height of the highest body centre (compare with the Box2D piles),
// and where its time went (us per step: "contacts us" for the predictions
// and contact lists, "projection us" for the projections of the pile's kind
// of body, "commits us" for the velocities and commits; StepPassTimes).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "physics_fixture.h"
#include "pile_scene.h"

namespace sb::physics {
namespace {

using bench::kFloorY;

/// A test world over a tall sand field (8 x 64 world units, 32 texels per
/// unit as in the game's Descent field) whose surface is y = kFloorY.
struct PileWorld {
  test::TestEngine engine;
  testing::World world;

  static testing::TerrainField::Options Terrain() {
    testing::TerrainField::Options t;
    t.quadCenter = vec2(0.0f, 24.0f);
    t.quadScale = vec2(8.0f, 64.0f);
    t.width = 256;
    t.height = 2048;
    return t;
  }
  PileWorld() : world(engine, Terrain()) {
    world.terrain.FillSand([](vec2 p) { return testing::GroundBelow(kFloorY, p); });
  }
  /// Population, then the settling steps (one engine frame is one step).
  bool Start(benchmark::State& state) {
    if (!world.tuningError.empty()) {
      state.SkipWithError(world.tuningError.c_str());
      return false;
    }
    world.Reset();
    if (world.manager->boundaryWidth != bench::kWallX) {
      state.SkipWithError("the side walls are not those of the pile scene");
      return false;
    }
    world.Frames(bench::kSettleSteps);
    return true;
  }
};

size_t ContactCount() {
  size_t n = 0;
  for (const Blob* b : PhysicsManager::blobs) n += b->collisionConstraints.size();
  for (const Rigid* r : PhysicsManager::rigids) n += r->collisionConstraints.size();
  return n;
}

void Report(benchmark::State& state, size_t contacts, float top, const StepPassTimes& passes, double projection) {
  const double steps = static_cast<double>(std::max<int64_t>(1, passes.steps));
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
  state.counters["top"] = top;
  state.counters["contacts us"] = passes.contacts / steps * 1e6;
  state.counters["projection us"] = projection / steps * 1e6;
  state.counters["commits us"] = passes.commits / steps * 1e6;
}

void BM_BlobPile(benchmark::State& state) {
  PileWorld pile;
  for (vec2 c : bench::BlobSpawns(static_cast<int>(state.range(0)))) {
    pile.world.AddBlob(ElementColor::Blue, c, 2.0f * bench::kBlobRadius);
  }
  if (!pile.Start(state)) return;
  size_t contacts = 0;
  StepPassTimes passes;
  pile.world.manager->passTimes = &passes;
  for (auto _ : state) {
    pile.world.manager->FixedUpdate();
    contacts += ContactCount();
  }
  pile.world.manager->passTimes = nullptr;
  float top = -1e9f;
  for (const Blob* b : PhysicsManager::blobs) top = std::max(top, b->centerMass.y);
  Report(state, contacts, top, passes, passes.blobProjections);
}
BENCHMARK(BM_BlobPile)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(bench::kTimedSteps)
    ->Unit(benchmark::kMicrosecond);

void BM_RigidPile(benchmark::State& state) {
  PileWorld pile;
  for (const bench::BoxSpawn& s : bench::BoxSpawns(static_cast<int>(state.range(0)))) {
    pile.world.AddRigid(level::BuildingBlock::Geometry::Box, s.centre, bench::kBoxSize, s.angleDegrees);
  }
  if (!pile.Start(state)) return;
  size_t contacts = 0;
  StepPassTimes passes;
  pile.world.manager->passTimes = &passes;
  for (auto _ : state) {
    pile.world.manager->FixedUpdate();
    contacts += ContactCount();
  }
  pile.world.manager->passTimes = nullptr;
  float top = -1e9f;
  for (const Rigid* r : PhysicsManager::rigids) top = std::max(top, r->lastPosCM.y);
  Report(state, contacts, top, passes, passes.rigidProjections);
}
BENCHMARK(BM_RigidPile)->Arg(10)->Arg(50)->Arg(200)->Iterations(bench::kTimedSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb::physics
