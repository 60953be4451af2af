// Speed of one dig stroke of 1 world unit on the Reach field (256 x 512
// texels over 8 x 16 units, digRadius 0.6, range 0.5), into untouched sand:
//   BM_CarveCpu  the CPU carve (UpdateDataSand) on the sand copy; before each
//                iteration (untimed) the copy is restored, so that every
//                stroke digs fresh sand
//   BM_CarveGpu  the same carve as a GPU pass (UpdateTEX), waited for with
//                glFinish so that the pass itself is timed (real time)
//   BM_CarveGpuSegment  one player-length segment of a stroke (0.13 units,
//                a finger's move between two frames) as the GPU pass, the
//                same way
//   BM_CellsBuild  the sorting of the quad into cells at the read-back
//                (ForegroundCells::Build: both fields, then the two meshes)
//   BM_CellsCarve  what a carve adds to that: the cells it reaches turned
//                and the meshes made again (ForegroundCells::Carved), on a
//                fresh sort each iteration (untimed)
// bench/run runs them with the physics benchmarks and prints the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "level/level_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "terrain/foreground_cells.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"
#include "terrain/terrain_scene.h"

namespace sb::terrain {
namespace {

/// A headless engine with the terrain of a level full of sand, its CPU
/// copies filled.
class CarveScene {
 public:
  CarveScene() {
    std::string error;
    gl_ = platform::HeadlessGl::Create(64, 64, &error);
    if (!gl_) std::fprintf(stderr, "headless GL: %s\n", error.c_str());
    platform::EngineConfig config;
    config.screen = {64, 64};
    config.contentDirectory = SB_CONTENT_DIR;
    config.analyticsFile = false;
    engine_ = std::make_unique<platform::Engine>(config);
    if (gl_) {
      gl_->AttachTo(*engine_);
    }
    platform::Node* cam = engine_->scene().CreateRoot("Main Camera");
    cam->localPosition = vec3(0, 0, -10);
    cam->AddComponent<platform::Camera>();
    auto built = BuildTerrain(*engine_, TerrainConfig{}, &error);
    if (!built) {
      std::fprintf(stderr, "terrain: %s\n", error.c_str());
      return;
    }
    terrain_ = *built;
    auto root = std::make_shared<level::LevelNode>();
    level::LevelNode* box = root->AddChild("Sand")->AddChild("box");
    box->buildingBlock = level::BuildingBlock{};
    box->localScale = vec3(12, 20, 1);
    auto data = std::make_shared<level::LevelData>();
    data->initTemplate = root;
    level::LevelManager::data = data;
    terrain_.manager->Reset();
    for (int k = 0; k < 3; ++k) engine_->Frame(1.0 / 60.0);
  }
  ~CarveScene() {
    level::LevelManager::data.reset();
    engine_.reset();
    gl_.reset();
  }
  bool ready() const { return terrain_.store != nullptr && terrain_.store->initialized && gl_ != nullptr; }
  SDF_ReadWrite& store() { return *terrain_.store; }
  ForegroundCells& cells() { return *terrain_.cells; }
  platform::Gpu& gpu() { return *engine_->gpu(); }

 private:
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
  TerrainScene terrain_;
};

void BM_CarveCpu(benchmark::State& state) {
  CarveScene scene;
  if (!scene.ready()) {
    state.SkipWithError("no terrain");
    return;
  }
  const vec2 a(-0.5f, 1.0f), b(0.3f, 1.6f);  // 1 world unit
  SDF_ReadWrite& store = scene.store();
  const size_t nbTexels = static_cast<size_t>(store.texSandSizeX) * static_cast<size_t>(store.texSandSizeY);
  const std::vector<uint32_t> fresh(store.dataSand, store.dataSand + nbTexels);
  size_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(fresh.begin(), fresh.end(), store.dataSand);
    state.ResumeTiming();
    store.UpdateDataSand(a, b);
    benchmark::ClobberMemory();
  }
  for (size_t k = 0; k < nbTexels; ++k) changed += store.dataSand[k] != fresh[k] ? 1 : 0;
  state.counters["texels changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_CarveCpu)->Unit(benchmark::kMicrosecond);

void BM_CarveGpu(benchmark::State& state) {
  CarveScene scene;
  if (!scene.ready()) {
    state.SkipWithError("no terrain");
    return;
  }
  const vec2 a(-0.5f, 1.0f), b(0.3f, 1.6f);
  scene.gpu().Finish();
  for (auto _ : state) {
    scene.store().UpdateTEX(a, b);
    scene.gpu().Finish();
  }
}
BENCHMARK(BM_CarveGpu)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CarveGpuSegment(benchmark::State& state) {
  CarveScene scene;
  if (!scene.ready()) {
    state.SkipWithError("no terrain");
    return;
  }
  const vec2 a(-0.5f, 1.0f), b(-0.5f + 0.12f, 1.0f + 0.05f);  // 0.13 world units
  scene.gpu().Finish();
  for (auto _ : state) {
    scene.store().UpdateTEX(a, b);
    scene.gpu().Finish();
  }
}
BENCHMARK(BM_CarveGpuSegment)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CellsBuild(benchmark::State& state) {
  CarveScene scene;
  if (!scene.ready()) {
    state.SkipWithError("no terrain");
    return;
  }
  SDF_ReadWrite& s = scene.store();
  for (auto _ : state) {
    scene.cells().Build({s.dataSand, s.texSandSizeX, s.texSandSizeY}, {s.dataRock, s.texRockSizeX, s.texRockSizeY},
                        s.range);
  }
  state.counters["cells"] = static_cast<double>(scene.cells().grid().kinds.size());
}
BENCHMARK(BM_CellsBuild)->Unit(benchmark::kMicrosecond);

void BM_CellsCarve(benchmark::State& state) {
  CarveScene scene;
  if (!scene.ready()) {
    state.SkipWithError("no terrain");
    return;
  }
  SDF_ReadWrite& s = scene.store();
  const platform::TexelRect rect = s.CarveRect(vec2(-0.5f, 1.0f), vec2(-0.4f, 1.08f));  // 0.13 units
  for (auto _ : state) {
    state.PauseTiming();
    scene.cells().Build({s.dataSand, s.texSandSizeX, s.texSandSizeY}, {s.dataRock, s.texRockSizeX, s.texRockSizeY},
                        s.range);
    state.ResumeTiming();
    scene.cells().Carved(rect);
  }
}
BENCHMARK(BM_CellsCarve)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb::terrain

BENCHMARK_MAIN();
