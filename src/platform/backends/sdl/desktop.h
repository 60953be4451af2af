#pragma once
// Desktop backend (SDL2): the game in a window on Linux desktops.
//
// Supports: a resizable portrait window (540 x 960 window units unless told
// otherwise), high-DPI displays (the engine's screen is the drawable size in
// pixels, which is larger than the window size on a scaled display), an
// OpenGL ES 3.0 context through SDL (EGL on Mesa), vsync plus a cap at
// Time::targetFrameRate when vsync is absent or faster, real frame
// durations, the left mouse button as one finger and touch-screen fingers
// (SDL_FINGER* events) as further fingers, all fed to Input in drawable
// pixels from the bottom left; files dropped on the window go to
// Input::FileDropped (the game reads a dropped progress file); resizing
// updates Engine::screen(); the window's close button or Escape (the back
// key, when no open panel takes it) ends the loop cleanly; sound through
// SDL's default audio device in queue mode (float stereo, 48 kHz, about 60 ms
// queued; no device: silent, with one line on standard error). While the
// window is minimised or hidden no frame runs (the world is paused and
// nothing is drawn; the loop sleeps on the event queue), and the first frame
// after it comes back lasts one fixed step, so there is no catch-up burst.
// Without a display (no X or Wayland server to reach) it opens no window:
// RunDesktop says so and returns 1, rather than SDL's offscreen fallback.
// Lacks: vibration (Engine::Vibrate does nothing), other game keyboard
// input, gamepads, full-screen switching.
//
// The application's entry point parses its arguments (`--screen WxH`) and
// calls RunDesktop with the scene builder; nothing outside this folder
// includes SDL.

#include <filesystem>
#include <functional>
#include <string>

namespace sb::platform {

class Engine;

struct DesktopOptions {
  /// Window size in window units (pixels on an unscaled display).
  int width = 540;
  int height = 960;
  std::string title = "Sandblobs";
  bool vsync = true;
  /// Per-user data; empty: DefaultDataDirectory() (created if missing).
  std::filesystem::path dataDirectory;
  /// Authored content; empty: AssetStore::DefaultRoot().
  std::filesystem::path contentDirectory;
  /// Stop after this many frames (0: run until the window is closed).
  int maxFrames = 0;
  /// With maxFrames: the last frame is written here as a PNG.
  std::filesystem::path screenshot;
  /// Called after every frame that ran (tools and tests).
  std::function<void(Engine&, int frame)> afterFrame;
};

/// What the window system says about the window, as the loop sees it.
enum class WindowChange { Hidden, Shown };
/// Queues the window system's event for `change` (tests: a window that is
/// minimised and restored without a window manager). Safe from any thread
/// while RunDesktop runs.
void PostWindowChange(WindowChange change);

/// Opens the window, builds the scene with `buildScene` and runs the frame
/// loop until the window is closed. Returns 0 after a clean close, 1 when
/// the window or the GL context cannot be made (message on standard error),
/// 2 when `buildScene` fails (its message on standard error).
int RunDesktop(const DesktopOptions& options, const std::function<bool(Engine&, std::string* error)>& buildScene);
/// The same for a scene builder that cannot fail.
int RunDesktop(const DesktopOptions& options, const std::function<void(Engine&)>& buildScene);

}  // namespace sb::platform
