#include "platform/engine.h"

#include <cassert>
#include <cstdio>

#include "platform/gpu/gpu.h"
#include "platform/io/files.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_button.h"

namespace sb::platform {
namespace {
Engine* g_current = nullptr;
// At most this many fixed steps per frame; the rest of a long frame is
// dropped rather than run as a burst.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), assets_(config_.contentDirectory) {
  assert(g_current == nullptr && "only one engine at a time");
  g_current = this;
  IgnoreFileSizeSignal();  // a file-size limit fails a write instead of ending the game
  if (config_.analyticsFile && !config_.dataDirectory.empty()) {
    analytics_.SetFile(config_.dataDirectory / "analytics.jsonl");
  }
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  Shutdown();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current != nullptr);
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::AttachGpu() {
  gpu_ = std::make_unique<Gpu>(assets_);
  renderer_ = std::make_unique<Renderer>(*this);
}

void Engine::Shutdown() {
  deferred_.clear();
  scene_.reset();
  renderer_.reset();
  gpu_.reset();
}

void Engine::PostControl(std::function<void()> action) { postedControls_.push_back(std::move(action)); }

void Engine::Defer(std::function<void()> task) {
  if (task) deferred_.push_back(std::move(task));
}

void Engine::Frame(double deltaSeconds) {
  if (!scene_) return;
  double dt = fixedFrames_ ? time_.fixedDeltaTime : deltaSeconds;
  if (dt < 0.0) dt = 0.0;
  if (dt > time_.maximumDeltaTime) dt = time_.maximumDeltaTime;

  // 1. the new frame's clock, before anything of the frame runs
  time_.frameCount += 1;
  if (time_.frameCount > 1) time_.time += dt;
  time_.deltaTime = static_cast<float>(dt);

  // 2. input; the interface takes the touches that land on its controls
  // before any component sees them, then the posted controls act
  input_.BeginFrame();
  ProcessInterfaceInput(*scene_, input_);
  std::vector<std::function<void()>> posted;
  posted.swap(postedControls_);
  for (auto& action : posted) {
    if (action) action();
  }

  // 3. Start of newly active components
  scene_->RunStarts();

  // 4. fixed steps
  if (!worldPaused_) accumulator_ += dt;
  const double fixed = time_.fixedDeltaTime;
  int steps = 0;
  while (accumulator_ + 1e-9 >= fixed && steps < kMaxFixedStepsPerFrame) {
    accumulator_ -= fixed;
    time_.deltaTime = time_.fixedDeltaTime;
    scene_->RunFixedUpdate();
    time_.fixedStepCount += 1;
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame && accumulator_ > fixed) accumulator_ = 0.0;
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  time_.deltaTime = static_cast<float>(dt);

  // 5. per-frame steps (components made during the fixed steps start first)
  scene_->RunStarts();
  scene_->RunUpdate();

  // 6. routines waiting for seconds or the next frame
  scene_->routines().ResumeTimed(time_.time, time_.frameCount);

  // 7. draw
  if (renderer_ && drawing_) renderer_->Render();

  // 8. end of frame
  inEndOfFrame_ = true;
  scene_->routines().ResumeEndOfFrame(time_.time, time_.frameCount);
  inEndOfFrame_ = false;
  if (time_.frameCount > 1 && !deferred_.empty()) {
    // A few dozen tasks at most: taking the first costs nothing to speak of.
    std::function<void()> task = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    task();
  }

  // 9. the frame's GPU work is handed over, as a window's buffer swap does.
  // A headless context has no swap: without this it queues the commands of
  // frame after frame, with every buffer they use, until something reads
  // the GPU back, and its memory grows by the frame. A browser hands a
  // page's WebGL commands over by itself when the animation frame ends; a
  // flush of our own there only cost the page's thread a call.
#ifndef __EMSCRIPTEN__
  if (gpu_) gpu_->Flush();
#endif

  // 10. free destroyed nodes
  scene_->FlushDestroyed();
}

}  // namespace sb::platform
