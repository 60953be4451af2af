// The fixed world step (PhysicsManager::FixedUpdate):
//   BM_WorldStep/<level>  every catalogue level that exists
//                         (content/levels/*.json), built as the game builds
//                         it (level_world.h) and settled for kSettleSteps
//                         steps before timing
//   BM_RestingScene       the shared resting scene of the physics tests: 10
//                         blobs, 3 boxes and 4 obstacles on carved sand
//                         (tests/physics/physics_fixture.cpp), settled
// Each iteration is one step; the counters give the bodies and the contacts
// found per step.

#include <benchmark/benchmark.h>

#include <string>

#include "level_world.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "physics_fixture.h"
#include "pile_scene.h"

namespace sb::physics {
namespace {

size_t ContactCount() {
  size_t n = 0;
  for (const Blob* b : PhysicsManager::blobs) n += b->collisionConstraints.size();
  for (const Rigid* r : PhysicsManager::rigids) n += r->collisionConstraints.size();
  return n;
}

void TimeSteps(benchmark::State& state, PhysicsManager& manager) {
  size_t contacts = 0;
  for (auto _ : state) {
    manager.FixedUpdate();
    contacts += ContactCount();
    benchmark::ClobberMemory();
  }
  state.counters["blobs"] = static_cast<double>(PhysicsManager::blobs.size());
  state.counters["rigids"] = static_cast<double>(PhysicsManager::rigids.size());
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
}

void LevelStep(benchmark::State& state, const std::filesystem::path& file) {
  bench::LevelWorld world(file);
  if (!world.error().empty()) {
    state.SkipWithError(world.error().c_str());
    return;
  }
  world.Frames(bench::kSettleSteps);
  TimeSteps(state, world.manager());
}

void BM_RestingScene(benchmark::State& state) {
  test::TestEngine engine;
  testing::World w(engine);
  if (!w.tuningError.empty()) {
    state.SkipWithError(w.tuningError.c_str());
    return;
  }
  testing::BuildRestingScene(w, 120);
  TimeSteps(state, *w.manager);
}
BENCHMARK(BM_RestingScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb::physics

int main(int argc, char** argv) {
  for (const std::filesystem::path& file : sb::bench::CatalogueLevelFiles()) {
    benchmark::RegisterBenchmark(("BM_WorldStep/" + file.stem().string()).c_str(), sb::physics::LevelStep, file)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
