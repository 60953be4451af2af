// The world step on the shared resting scene: 10 blobs, 3 boxes and 4
// obstacles on carved sand (tests/physics/physics_fixture.cpp), already
// settled, so every step finds its full load of contacts.

#include <benchmark/benchmark.h>

#include "physics_fixture.h"

namespace sb::physics {
namespace {

void BM_WorldStep(benchmark::State& state) {
  test::TestEngine engine;
  testing::World w(engine);
  if (!w.tuningError.empty()) {
    state.SkipWithError(w.tuningError.c_str());
    return;
  }
  testing::BuildRestingScene(w, 120);
  size_t contacts = 0;
  for (auto _ : state) {
    w.manager->FixedUpdate();
    for (const Blob* b : PhysicsManager::blobs) contacts += b->collisionConstraints.size();
    benchmark::ClobberMemory();
  }
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb::physics

BENCHMARK_MAIN();
