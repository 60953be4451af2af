#pragma once
// Web backend: runs the engine in a browser page, compiled by Emscripten.
//
// What it does, in order:
//   1. before main: the page runtime (web_runtime.js) mounts the persistent
//      IndexedDB-backed data folder at /data and copies its files in, so the
//      save file is on disk before the game's progress store starts;
//   2. RunWebGame: a WebGL2 context on the page's canvas; first the game's
//      prelude when it has one (WebPrelude: its own engine, a slice per
//      animation frame, then gone); then the canvas sized to
//      its CSS box times the device pixel ratio, the engine created with that
//      screen, /data and the packed content at /content, the game's scene
//      built, then the frame loop handed to requestAnimationFrame;
//   3. every frame: the canvas follows its CSS box (the engine's screen and
//      the screen framebuffer with it), Engine::Frame, the frame's touch list
//      kept for the page's test interface, new analytics reports printed to
//      the console, and the data folder written back to IndexedDB when a file
//      in it changed; the page's comfort settings come in (prefers-reduced-
//      motion, the safe-area insets) and whether a level is being played goes
//      out (the page holds a screen wake lock meanwhile); a browser Back
//      pressed since the last frame is the engine's back key for this frame,
//      and after it the page learns whether anything took it (if not, it
//      asks before leaving).
// The engine's FileTransfer is the page's: Export downloads the file,
// RequestImport opens the browser's file chooser, StorageStatus tells
// whether the browser granted persistent storage.
// Touch and mouse events are read by web_runtime.js and arrive here as
// finger events in canvas pixels with the origin at the bottom left; the
// mouse is one finger.
//
// Sound: the engine's audio output is the page's Web Audio graph, fed with
// what the game's mixer (compiled with the game) renders each frame on the
// main thread: an AudioWorklet that plays the queued blocks, or a script
// processor where the browser has no worklets. Browsers start audio only
// after a user gesture: the audio context is made and resumed on the first
// touch, click or key. Vibration: navigator.vibrate where the browser has it.
// Escape is the back key.
//
// Supports: touch (any number of fingers), mouse, resizing and rotation,
// device pixel ratio, persistence of the data folder, a virtual clock and
// single frames for tests. Lacks: recovery of a lost WebGL context (the page
// reloads itself once it is restored; progress is in the save file).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace sb::platform {

/// Work the page does before the game starts (checking a shared level's
/// proof), on an engine of its own: made on the page's GL context with
/// `config` (drawing off), stepped a slice of a few milliseconds per
/// animation frame so that the page stays responsive, and gone before the
/// game's engine is made.
struct WebPrelude {
  EngineConfig config;
  /// Shown on the loading screen while it runs, with its progress.
  std::string label;
  /// Sets the work up on its engine (GPU attached); false when there is
  /// nothing to step.
  std::function<bool(Engine& engine)> start;
  /// One step; true once the work is done. *progress: 0..1 so far.
  std::function<bool(double* progress)> step;
  /// After its engine is gone, before the game is built.
  std::function<void()> done;
};

/// What the game gives the web backend.
struct WebGame {
  /// Builds the game's scene into the engine; false with a message on failure.
  std::function<bool(Engine& engine, std::string* error)> build;
  /// Adds the game's part of the state object (after "time" and "frame").
  std::function<void(nlohmann::json& state)> writeState;
  /// Controls that the page's test interface may press by name ("play", "hint",
  /// "reset", "skip", "next"), as the headless runner's scripts do.
  std::map<std::string, std::function<void()>> controls;
  /// Read-only queries for the page's test interface, each giving JSON.
  std::map<std::string, std::function<nlohmann::json()>> queries;
  /// A level is being played (the page keeps the screen awake meanwhile).
  std::function<bool()> playing;
  /// Work before the game is built, when there is some.
  std::optional<WebPrelude> prelude;
};

/// The data folder inside the page's file system (persistent, IndexedDB).
inline constexpr const char* kWebDataDirectory = "/data";
/// The packed content folder inside the page's file system.
inline constexpr const char* kWebContentDirectory = "/content";

/// A whole-number option of the page address (?name=N), or `fallback` when
/// the address has none (web_runtime.js reads the address).
int WebPageOption(const char* name, int fallback);

/// The text after "#name=" in the page address's fragment ("" when it has
/// none), as it stands in the address.
std::string WebPageFragment(const char* name);
/// Takes the fragment off the page address (its history entry keeps the
/// rest), so that reloading the page does not act on it again.
void ClearWebPageFragment();
/// One line for the player in the page itself, outside the game's canvas
/// (Module.sbNotice; the console when the page has none).
void ShowWebNotice(const std::string& line);

/// Starts the game on the page's canvas (#canvas) and returns at once; the
/// browser then drives the frames. Returns 1 (after showing the message on
/// the page) when WebGL2 is missing or the scene cannot be built.
int RunWebGame(WebGame game);

}  // namespace sb::platform
