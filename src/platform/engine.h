#pragma once
// Engine: the services that the game code reaches, and the frame loop.
//
// Frame order (Engine::Frame):
//   1. the frame's clock: frame count, game time and frame duration advance
//      first, so that everything below (the interface's callbacks included)
//      reads this frame's time
//   2. read input: the touch list for this frame is built from the backend's
//      events (Input::BeginFrame); touches that begin on an interface control
//      are claimed and its callbacks fire (ProcessInterfaceInput); then the
//      controls posted since the last frame act (PostControl)
//   3. Start of components that became active since the last frame
//   4. the due fixed steps: the accumulator gains the frame's duration and
//      each whole fixed step (1/60 s) runs FixedUpdate on every component
//      (none while the world is paused)
//   5. Update of every component (creation order)
//   6. timed routines waiting for seconds or for the next frame
//   7. draw (when a GPU is attached)
//   8. routines waiting for the end of the frame, then, from the second
//      frame on, the oldest task put off by Defer
//   9. the frame's GPU commands are flushed (when a GPU is attached)
//  10. destroyed nodes are freed
// A routine that a tap starts thus waits from the frame of the tap: a wait of
// 0.25 s resumes 15 frames later at 60 frames per second, and a routine that
// waits for the next frame first draws its starting state in the tap's frame.
// One engine exists at a time; Engine::Current() reaches it from anywhere.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/sound_cues.h"
#include "platform/input/input.h"
#include "platform/io/analytics.h"
#include "platform/io/asset_store.h"
#include "platform/io/file_transfer.h"
#include "platform/io/share_offer.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace sb::platform {

class Gpu;
class Renderer;

/// Edges of the screen that the device covers (a notch, rounded corners, a
/// home bar), in pixels from each side; the interface keeps its controls
/// inside them, the world is drawn under them.
struct SafeArea {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

/// The screen (window or offscreen framebuffer) in pixels.
struct Screen {
  int width = 1080;
  int height = 1920;
  SafeArea safeArea;
};

/// How much motion the player wants. The backend sets what the system asks
/// for (the web page's prefers-reduced-motion); the game's settings may
/// choose for the player. With reduced motion, the interface's bumps and
/// pulses stay still and transitions are short fades; play itself (the
/// bodies, the camera following them) moves as ever.
struct MotionPreference {
  /// The system's setting.
  bool systemReduced = false;
  /// The player's own choice, when made; it wins over the system's.
  std::optional<bool> chosenReduced;
  bool Reduced() const { return chosenReduced.value_or(systemReduced); }
};

struct EngineConfig {
  Screen screen;
  /// Per-user data directory (save file, analytics.jsonl).
  std::filesystem::path dataDirectory;
  /// Authored content (levels, shaders, scene.json, fonts).
  std::filesystem::path contentDirectory;
  /// Write analytics to analytics.jsonl in the data directory.
  bool analyticsFile = true;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The live engine. Only valid while one exists.
  static Engine& Current();
  static bool HasCurrent();

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return config_.screen; }
  const std::filesystem::path& dataDirectory() const { return config_.dataDirectory; }
  AssetStore& assets() { return assets_; }
  Analytics& analytics() { return analytics_; }
  /// Moving the player's files out and in (the backend may replace it).
  FileTransfer& fileTransfer() { return *fileTransfer_; }
  void SetFileTransfer(std::unique_ptr<FileTransfer> t) {
    if (t != nullptr) fileTransfer_ = std::move(t);
  }
  /// Handing a share code on (the backend may replace it).
  ShareOffer& shareOffer() { return *shareOffer_; }
  void SetShareOffer(std::unique_ptr<ShareOffer> s) {
    if (s != nullptr) shareOffer_ = std::move(s);
  }
  MotionPreference& motion() { return motion_; }
  const MotionPreference& motion() const { return motion_; }
  /// The sounds and vibrations asked for this frame (audio/audio_system.h
  /// plays them).
  SoundCues& sounds() { return sounds_; }
  /// Where rendered sound goes, or null (no sound: tests, the validator).
  /// Set by the backend or the runner; not owned.
  AudioOutput* audioOutput() { return audioOutput_; }
  void SetAudioOutput(AudioOutput* out) { audioOutput_ = out; }
  /// A short vibration of `ms` milliseconds where the device has one (the
  /// web's navigator.vibrate; the desktop has none). Set by the backend.
  void SetVibrator(std::function<void(int ms)> vibrate) { vibrate_ = std::move(vibrate); }
  void Vibrate(int ms) {
    if (vibrate_) vibrate_(ms);
  }

  /// GPU services, or nullptr when none is attached (pure CPU tests).
  Gpu* gpu() { return gpu_.get(); }
  /// Attaches the GPU services; the caller has made a GL context current.
  void AttachGpu();
  Renderer* renderer() { return renderer_.get(); }
  /// Whether frames draw the screen (on by default). Tools that only need the
  /// simulation (the level validator) switch it off; the GPU field passes and
  /// read-backs still run, since they are not part of drawing.
  void SetDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

  /// While paused, frames run no fixed steps (the world stands still, the
  /// fixed-step clock does not gain time); input, the interface, per-frame
  /// steps, routines and drawing go on. An open settings panel pauses it.
  void SetWorldPaused(bool paused) { worldPaused_ = paused; }
  bool worldPaused() const { return worldPaused_; }

  /// While on, every frame lasts exactly one fixed step (1/60 s), whatever
  /// the backend measured, and so runs exactly one fixed step (none while
  /// the world is paused): a recorded try then replays frame for frame.
  /// A display at 60 frames a second keeps its pace; a slower device plays
  /// slower instead of skipping steps. Switching it on empties the fixed-step
  /// clock's remainder.
  void SetFixedFrames(bool on) {
    if (on && !fixedFrames_) accumulator_ = 0.0;
    fixedFrames_ = on;
  }
  bool fixedFrames() const { return fixedFrames_; }

  /// Runs one frame of `deltaSeconds` (see the frame order above).
  void Frame(double deltaSeconds);
  /// Runs `action` in the next frame's input step, right after the
  /// interface's own callbacks: with that frame's clock and frame count, as a
  /// button's onClick runs. The headless runner's scripted presses (play,
  /// hint, reset, skip, next) go through it, so a script and a finger give
  /// the same frames.
  void PostControl(std::function<void()> action);
  /// Runs `task` in a later frame, at the end of the frame: one task a frame,
  /// oldest first, from the second frame on. For start-up work that the
  /// first frame does not need (the pictures of screens not shown yet), so
  /// that the first frame comes sooner and the work is spread over the
  /// frames after it.
  void Defer(std::function<void()> task);
  /// Tasks put off by Defer that have not run yet.
  size_t deferredTasks() const { return deferred_.size(); }
  /// True while the routine phase after drawing runs.
  bool inEndOfFrame() const { return inEndOfFrame_; }

  /// Drops the scene (all nodes and components) before the GPU goes away.
  void Shutdown();

 private:
  EngineConfig config_;
  Time time_;
  Input input_;
  AssetStore assets_;
  Analytics analytics_;
  MotionPreference motion_;
  std::unique_ptr<FileTransfer> fileTransfer_ = std::make_unique<FileTransfer>();
  std::unique_ptr<ShareOffer> shareOffer_ = std::make_unique<ShareOffer>();
  SoundCues sounds_;
  AudioOutput* audioOutput_ = nullptr;
  std::function<void(int)> vibrate_;
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::function<void()>> postedControls_;
  std::vector<std::function<void()>> deferred_;  // oldest first
  double accumulator_ = 0.0;
  bool inEndOfFrame_ = false;
  bool drawing_ = true;
  bool worldPaused_ = false;
  bool fixedFrames_ = false;
};

}  // namespace sb::platform
