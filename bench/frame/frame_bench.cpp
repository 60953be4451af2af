// One whole frame of the game on the headless GPU:
//   BM_Frame/<level>  Engine::Frame of the play scene (app::BuildPlayScene,
//                     the real content/scene.json) on a phone-sized screen of
//                     540 x 960, with the level started and played (the start
//                     screen's play tapped) and kSettleFrames frames run for
//                     the blobs to settle; then kTimedFrames frames without
//                     input, one per iteration: input, the fixed physics
//                     step, the per-frame steps (blob and rigid meshes, the
//                     camera, the goals, the screens), routines and the draw
//                     submission, up to the frame's flush.
//   BM_FrameGpu/<level>/<W>x<H>  the same frames on a W x H screen with
//                     the GPU's work included: Engine::Frame then glFinish,
//                     both timed (real time). bench/run prints it as a
//                     multiple of BM_Blit at the same size (bench/gpu).
// Both report "draws per frame": the draw calls the engine issued (its
// meshes and full-screen passes, platform::DrawCallCount) over the frames.
// The levels are the three heaviest of the catalogue by BM_WorldStep (the
// Descent levels' long shafts of blobs; bench/run names the heaviest and
// reads its BM_Frame against the frame budget).
//
// What is timed: the CPU side of a frame. After each frame the GPU is
// drained (glFinish) with the clock paused, so that no frame waits for the
// GPU work of the frames before it, and the next frame starts on an idle
// GPU. On the headless context (llvmpipe) the driver's part of a draw call
// (state validation, the vertex stage, binning into tiles) runs on the
// calling thread and is timed with the game; the rasterisation runs on the
// driver's worker threads after the flush and is not. A read-back that the
// frame asks for (the terrain's fields after a carve) waits for the GPU
// inside the timed region, as it would on a phone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/play_scene.h"
#include "game/master.h"
#include "game/save_file.h"
#include "game/screen_flow.h"
#include "level/level_manager.h"
#include "physics/physics_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"

namespace sb::bench {
namespace {
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
// A phone's portrait screen (BM_Frame's).
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
// Frames before play is tapped at the latest (the start screen shows after
// the first frame), and frames after it for the blobs to settle.
constexpr int kStartFrames = 600;
constexpr int kSettleFrames = 180;
// Timed frames: one iteration each, the same frames in every run.
constexpr int kTimedFrames = 120;

// The three heaviest catalogue levels by the world step (BM_WorldStep).
constexpr const char* kLevels[] = {"Level_AAS_D", "Level_AAT_D", "Level_AAV_D"};

// The play scene on its own headless context and data folder, started on
// one level.
class PlayedGame {
 public:
  PlayedGame(const std::string& levelName, int screenWidth, int screenHeight) {
    dataDir_ = fs::temp_directory_path() / ("sandblobs-bench-frame-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    fs::create_directories(dataDir_, ec);
    if (ec) {
      error_ = "cannot create " + dataDir_.string() + ": " + ec.message();
      return;
    }
    level::LevelManager catalogue;
    catalogue.Awake();
    const int level = catalogue.LevelNumber(levelName);
    if (level < 1) {
      error_ = levelName + " is not in the catalogue";
      return;
    }
    game::PlayerData save = game::PlayerData::FirstStart();
    save.level = level;
    if (!game::WriteSaveFile(dataDir_ / std::string(game::kSaveFileName), save, &error_)) return;

    gl_ = platform::HeadlessGl::Create(screenWidth, screenHeight, &error_);
    if (!gl_) return;
    platform::EngineConfig config;
    config.screen = {screenWidth, screenHeight};
    config.dataDirectory = dataDir_;
    config.contentDirectory = SB_CONTENT_DIR;
    engine_ = std::make_unique<platform::Engine>(config);
    gl_->AttachTo(*engine_);
    auto scene = app::BuildPlayScene(*engine_, &error_);
    if (!scene) return;
    scene_ = std::move(*scene);

    // The level loads in the first frame; play is tapped once the start
    // screen shows, and the game runs until the in-game screen is up.
    for (int f = 0; Screen() != "ingame"; ++f) {
      if (f >= kStartFrames) {
        error_ = "the in-game screen of " + levelName + " never showed (screen \"" + Screen() + "\")";
        return;
      }
      Frame();
      if (Screen() == "start" || Screen() == "none") scene_->play();
    }
    if (scene_->refs.master->levelLoaded != level) {
      error_ = "the game loaded level " + std::to_string(scene_->refs.master->levelLoaded) + ", not " + levelName +
               " (level " + std::to_string(level) + ")";
      return;
    }
    for (int f = 0; f < kSettleFrames; ++f) Frame();
    engine_->gpu()->Finish();
  }

  ~PlayedGame() {
    if (engine_) engine_->Shutdown();
    engine_.reset();
    gl_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
  PlayedGame(const PlayedGame&) = delete;
  PlayedGame& operator=(const PlayedGame&) = delete;

  /// Empty when the game runs; otherwise why not.
  const std::string& error() const { return error_; }
  void Frame() { engine_->Frame(kFrame); }
  platform::Gpu& gpu() { return *engine_->gpu(); }
  std::string Screen() const {
    const game::Master* master = scene_->refs.master;
    return master && master->uiManager ? master->uiManager->CurrentScreen() : "none";
  }

 private:
  std::string error_;
  fs::path dataDir_;
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
  std::optional<app::PlayScene> scene_;
};

void Counters(benchmark::State& state, uint64_t draws) {
  state.counters["blobs"] = static_cast<double>(physics::PhysicsManager::blobs.size());
  state.counters["rigids"] = static_cast<double>(physics::PhysicsManager::rigids.size());
  state.counters["draws per frame"] =
      state.iterations() > 0 ? static_cast<double>(draws) / static_cast<double>(state.iterations()) : 0.0;
}

void FrameBench(benchmark::State& state, const std::string& level) {
  PlayedGame game(level, kScreenWidth, kScreenHeight);
  if (!game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  const uint64_t draws = platform::DrawCallCount();
  for (auto _ : state) {
    game.Frame();
    state.PauseTiming();
    game.gpu().Finish();
    state.ResumeTiming();
  }
  Counters(state, platform::DrawCallCount() - draws);
}

void FrameGpuBench(benchmark::State& state, const std::string& level, int width, int height) {
  PlayedGame game(level, width, height);
  if (!game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  const uint64_t draws = platform::DrawCallCount();
  for (auto _ : state) {
    game.Frame();
    game.gpu().Finish();
  }
  Counters(state, platform::DrawCallCount() - draws);
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  for (const char* level : sb::bench::kLevels) {
    benchmark::RegisterBenchmark((std::string("BM_Frame/") + level).c_str(), sb::bench::FrameBench, std::string(level))
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(sb::bench::kTimedFrames);
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
      const std::string name = std::string("BM_FrameGpu/") + level + "/" + std::to_string(w) + "x" + std::to_string(h);
      benchmark::RegisterBenchmark(name.c_str(), sb::bench::FrameGpuBench, std::string(level), w, h)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(sb::bench::kTimedFrames)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
