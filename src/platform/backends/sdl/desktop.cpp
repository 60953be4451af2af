// Desktop backend (SDL2). Supports and lacks: see desktop.h.
//
// One frame of the loop:
//   1. SDL events become finger events in drawable pixels (bottom-left
//      origin), window changes update the screen size; while the window is
//      minimised or hidden the loop waits for events instead of running
//      frames, and the frame after it returns gets one fixed step's time;
//   2. Engine::Frame with the real time since the previous frame;
//   3. swap (waits for vsync when the display grants it);
//   4. if the frame still came early for Time::targetFrameRate, sleep the
//      rest (covers displays without vsync and faster refresh rates).

#include "platform/backends/sdl/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/gpu.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"

namespace sb::platform {
namespace {

// The mouse is finger 0; touch-screen fingers are numbered from 1 as they go
// down.
constexpr int kMouseFinger = 0;

// The sound: an SDL audio device in queue mode (float stereo, 48 kHz). The
// game renders on the main thread each frame and queues what it rendered;
// there is no audio callback and nothing is shared with SDL's audio thread.
class SdlAudioOutput : public AudioOutput {
 public:
  ~SdlAudioOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  /// Opens the default device; false (and why on standard error) when there
  /// is none: the game then plays silent.
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "desktop: no sound (%s)\n", SDL_GetError());
      return false;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      std::fprintf(stderr, "desktop: no sound device (%s)\n", SDL_GetError());
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  bool live() const override { return true; }
  int QueuedFrames() const override { return static_cast<int>(SDL_GetQueuedAudioSize(device_) / 8); }
  void Queue(const float* interleaved, int frames) override {
    SDL_QueueAudio(device_, interleaved, static_cast<Uint32>(frames) * 8);
  }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
};

// A share code goes to the clipboard as text to paste, and to the standard
// output (a terminal keeps it when the clipboard is lost with the window).
class SdlShareOffer : public ShareOffer {
 public:
  std::string Offer(const std::string& code) override {
    Keep(code);
    std::printf("share code: %s\n", code.c_str());
    std::fflush(stdout);
    if (SDL_SetClipboardText(code.c_str()) != 0) return "Code printed (no clipboard)";
    return "Code copied: paste it to share";
  }
};

class Desktop {
 public:
  ~Desktop() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
  }

  bool Open(const DesktopOptions& o, std::string* error) {
    // EGL on Mesa; no mouse events made up from touches or the reverse, so
    // that each contact is exactly one finger.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    sdlStarted_ = true;
    // With no display SDL falls back to its offscreen or dummy driver and
    // "opens" a window nobody sees: refuse that unless it was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strcmp(asked, driver) != 0)) {
      *error =
          "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set, or no display server answers); "
          "sandblobs-cli plays the game without a window";
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int w = std::clamp(o.width, 64, 16384), h = std::clamp(o.height, 64, 16384);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (o.vsync && SDL_GL_SetSwapInterval(1) != 0) {
      std::fprintf(stderr, "desktop: no vsync (%s); frames are capped instead\n", SDL_GetError());
    }
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    UpdateSize();
    return true;
  }

  /// Reads the window and drawable sizes; true when the drawable changed.
  bool UpdateSize() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    windowW_ = std::max(ww, 1);
    windowH_ = std::max(wh, 1);
    bool changed = dw != drawableW_ || dh != drawableH_;
    drawableW_ = std::max(dw, 1);
    drawableH_ = std::max(dh, 1);
    return changed;
  }

  /// A window point (top-left origin, window units) in drawable pixels with
  /// the origin at the bottom left.
  vec2 FromWindow(float x, float y) const {
    float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    return vec2(x * sx, static_cast<float>(drawableH_) - y * sy);
  }
  /// A touch point (0..1 over the window, top-left origin) in drawable pixels.
  vec2 FromTouch(float x, float y) const {
    return vec2(x * static_cast<float>(drawableW_), (1.0f - y) * static_cast<float>(drawableH_));
  }

  /// Handles pending events; false once the window is to close.
  bool PumpEvents(Engine& engine) {
    Input& in = engine.input();
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          keepGoing = false;
          break;
        case SDL_KEYDOWN:
          // Escape is the back key: an open panel takes it, else it quits
          // (RunDesktop, after the frame).
          if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) in.PressBack();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            SDL_CaptureMouse(SDL_TRUE);
            lastMouse_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            in.FingerDown(kMouseFinger, lastMouse_);
            mouseDown_ = true;
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_) {
            lastMouse_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            in.FingerMove(kMouseFinger, lastMouse_);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            SDL_CaptureMouse(SDL_FALSE);
            lastMouse_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            in.FingerUp(kMouseFinger, lastMouse_);
            mouseDown_ = false;
          }
          break;
        case SDL_FINGERDOWN: {
          // Touchpads report fingers in their own coordinates and already
          // move the mouse; only touch screens are fingers on the window.
          if (SDL_GetTouchDeviceType(e.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
          int id = nextTouchFinger_++;
          touchFingers_[{e.tfinger.touchId, e.tfinger.fingerId}] = id;
          in.FingerDown(id, FromTouch(e.tfinger.x, e.tfinger.y));
          break;
        }
        case SDL_FINGERMOTION: {
          auto it = touchFingers_.find({e.tfinger.touchId, e.tfinger.fingerId});
          if (it != touchFingers_.end()) in.FingerMove(it->second, FromTouch(e.tfinger.x, e.tfinger.y));
          break;
        }
        case SDL_FINGERUP: {
          auto it = touchFingers_.find({e.tfinger.touchId, e.tfinger.fingerId});
          if (it != touchFingers_.end()) {
            in.FingerUp(it->second, FromTouch(e.tfinger.x, e.tfinger.y));
            touchFingers_.erase(it);
          }
          break;
        }
        case SDL_DROPFILE:
          if (e.drop.file != nullptr) {
            in.FileDropped(e.drop.file);
            SDL_free(e.drop.file);
          }
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
              CancelFingers(in);
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              CancelFingers(in);
              hidden_ = true;
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
              hidden_ = false;
              break;
            default:
              break;
          }
          break;
        default:
          break;
      }
    }
    // Sizes are read every frame: a move to a display of another scale
    // changes the drawable without a resize event.
    if (UpdateSize()) {
      engine.screen() = {drawableW_, drawableH_};
      if (Gpu* gpu = engine.gpu()) gpu->SetScreenFramebuffer(0, drawableW_, drawableH_);
    }
    return keepGoing;
  }

  /// Lifts every finger as cancelled (the window lost the pointer).
  void CancelFingers(Input& in) {
    if (mouseDown_) {
      SDL_CaptureMouse(SDL_FALSE);
      in.FingerUp(kMouseFinger, lastMouse_, true);
      mouseDown_ = false;
    }
    for (auto& [key, id] : touchFingers_) in.FingerUp(id, vec2(0.0f), true);
    touchFingers_.clear();
  }

  /// The window is minimised or hidden: no frame should run.
  bool hidden() const { return hidden_; }
  /// Sleeps until an event comes (or a short while passes).
  void WaitForEvent() const { SDL_WaitEventTimeout(nullptr, 100); }

  SDL_Window* window() const { return window_; }
  int drawableW() const { return drawableW_; }
  int drawableH() const { return drawableH_; }

 private:
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 0, drawableH_ = 0;
  bool mouseDown_ = false;
  bool hidden_ = false;
  vec2 lastMouse_{0.0f};
  int nextTouchFinger_ = 1;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> touchFingers_;
};

bool WriteScreenshot(const std::filesystem::path& path, int w, int h) {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(bottomUp.begin() + static_cast<long>(row * (h - 1 - y)), row,
                topDown.begin() + static_cast<long>(row * y));
  }
  for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
  std::string error;
  if (!WritePng(path, w, h, topDown, &error)) {
    std::fprintf(stderr, "desktop: screenshot %s: %s\n", path.string().c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunDesktop(const DesktopOptions& options, const std::function<bool(Engine&, std::string* error)>& buildScene) {
  std::string error;
  Desktop desktop;
  if (!desktop.Open(options, &error)) {
    std::fprintf(stderr, "desktop: %s\n", error.c_str());
    return 1;
  }
  EngineConfig config;
  config.screen = {desktop.drawableW(), desktop.drawableH()};
  config.dataDirectory = options.dataDirectory.empty() ? DefaultDataDirectory() : options.dataDirectory;
  config.contentDirectory = options.contentDirectory.empty() ? AssetStore::DefaultRoot() : options.contentDirectory;
  std::error_code ec;
  std::filesystem::create_directories(config.dataDirectory, ec);
  if (ec) {
    std::fprintf(stderr, "desktop: data directory %s: %s\n", config.dataDirectory.string().c_str(),
                 ec.message().c_str());
  }
  Engine engine(config);
  engine.SetShareOffer(std::make_unique<SdlShareOffer>());
  engine.AttachGpu();
  engine.gpu()->SetScreenFramebuffer(0, desktop.drawableW(), desktop.drawableH());
  SdlAudioOutput audio;
  if (audio.Open()) engine.SetAudioOutput(&audio);
  if (buildScene && !buildScene(engine, &error)) {
    std::fprintf(stderr, "desktop: %s\n", error.c_str());
    engine.Shutdown();
    return 2;
  }

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double dt = 1.0 / 60.0;
  for (int frame = 1;; ++frame) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!desktop.PumpEvents(engine)) break;
    if (desktop.hidden()) {
      // Paused: no step, no drawing; the time away is not made up after.
      --frame;
      desktop.WaitForEvent();
      last = SDL_GetPerformanceCounter();
      dt = 1.0 / 60.0;
      continue;
    }
    engine.Frame(dt);
    if (options.afterFrame) options.afterFrame(engine, frame);
    if (engine.input().BackPressed()) break;  // nothing took the back key
    bool lastFrame = options.maxFrames > 0 && frame >= options.maxFrames;
    if (lastFrame && !options.screenshot.empty()) {
      WriteScreenshot(options.screenshot, desktop.drawableW(), desktop.drawableH());
    }
    SDL_GL_SwapWindow(desktop.window());
    if (lastFrame) break;

    int rate = engine.time().targetFrameRate;
    if (rate > 0) {
      // Leave a millisecond to the swap of the next frame, so that a display
      // with vsync at the same rate never misses a refresh.
      double budget = 1.0 / rate - 0.001;
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<double>(now - last) / freq;
    last = now;
  }
  engine.Shutdown();
  return 0;
}

void PostWindowChange(WindowChange change) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = change == WindowChange::Hidden ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
}

int RunDesktop(const DesktopOptions& options, const std::function<void(Engine&)>& buildScene) {
  return RunDesktop(options, std::function<bool(Engine&, std::string*)>([&](Engine& e, std::string*) {
                      if (buildScene) buildScene(e);
                      return true;
                    }));
}

}  // namespace sb::platform
