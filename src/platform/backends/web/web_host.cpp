#include "platform/backends/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/web/webgl_context.h"
#include "platform/gpu/gpu.h"
#include "platform/io/analytics.h"
#include "platform/io/file_transfer.h"
#include "platform/io/files.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/resolution_scale.h"

// Calls into the page runtime (web_runtime.js). Each tolerates a page that
// does not define the hook.
EM_JS(void, sb_web_js_first_frame, (), {
  if (Module["sbOnFirstFrame"]) Module["sbOnFirstFrame"]();
});
EM_JS(void, sb_web_js_host_ready, (), {
  if (Module["sbOnHostReady"]) Module["sbOnHostReady"]();
});
EM_JS(void, sb_web_js_error, (const char* message), {
  var text = UTF8ToString(message);
  console.error("sandblobs: " + text);
  if (Module["sbOnError"]) Module["sbOnError"](text);
});
EM_JS(void, sb_web_js_poll_data, (), {
  if (Module["sbPollData"]) Module["sbPollData"]();
});
// The canvas's CSS size; the page runtime measures it only when it changed
// (measuring makes the browser lay out the page).
EM_JS(void, sb_web_js_css_size, (double* width, double* height), {
  var size = Module["sbCanvasCssSize"] ? Module["sbCanvasCssSize"]() : null;
  if (!size) {
    var r = Module["canvas"].getBoundingClientRect();
    size = [ r.width, r.height ];
  }
  HEAPF64[width >> 3] = size[0];
  HEAPF64[height >> 3] = size[1];
});
// The canvas's backing size (its width and height attributes).
EM_JS(void, sb_web_js_canvas_size, (int* width, int* height), {
  var canvas = Module["canvas"];
  HEAP32[width >> 2] = canvas.width;
  HEAP32[height >> 2] = canvas.height;
});
EM_JS(void, sb_web_js_mark, (const char* name), {
  if (typeof performance != "undefined" && performance.mark) performance.mark("sandblobs-" + UTF8ToString(name));
});
// Sound (web_runtime.js, "sound"): frames queued in the audio graph, or -1
// while the audio context is not running (before the first touch or click);
// queueing stereo frames from the heap; a vibration where the browser has one.
EM_JS(int, sb_web_js_audio_queued, (), { return Module["sbAudioQueued"] ? Module["sbAudioQueued"]() : -1; });
EM_JS(void, sb_web_js_audio_queue, (const float* samples, int frames, float peak), {
  if (Module["sbAudioQueue"]) Module["sbAudioQueue"](samples, frames, peak);
});
EM_JS(void, sb_web_js_vibrate, (int ms), {
  if (typeof navigator != "undefined" && navigator.vibrate) {
    try {
      navigator.vibrate(ms);
    } catch (e) {
    }
  }
});
EM_JS(int, sb_web_js_option, (const char* name), {
  var o = Module["sbOptions"] || {};
  var v = o[UTF8ToString(name)];
  return v ? 1 : 0;
});
EM_JS(int, sb_web_js_number_option, (const char* name, int fallback), {
  var o = Module["sbOptions"] || {};
  var v = o[UTF8ToString(name)];
  return typeof v == "number" && isFinite(v) ? v | 0 : fallback;
});

// The page's comfort settings (web_runtime.js keeps them current).
EM_JS(int, sb_web_js_reduced_motion, (), { return Module["sbReducedMotion"] ? 1 : 0; });
// The safe-area inset of canvas edge 0 left, 1 top, 2 right, 3 bottom, CSS pixels.
EM_JS(double, sb_web_js_safe_inset, (int edge), {
  var a = Module["sbSafeArea"];
  return a && isFinite(a[edge]) ? a[edge] : 0;
});
EM_JS(void, sb_web_js_playing, (int playing), {
  if (Module["sbSetPlaying"]) Module["sbSetPlaying"](playing != 0);
});
EM_JS(void, sb_web_js_back_result, (int taken), {
  if (Module["sbBackResult"]) Module["sbBackResult"](taken != 0);
});
EM_JS(int, sb_web_js_export, (const char* path),
      { return Module["sbExportProgress"] && Module["sbExportProgress"](UTF8ToString(path)) ? 1 : 0; });
// A share code for the page to offer as a link (#level=CODE): 1 when the
// page took it.
EM_JS(int, sb_web_js_offer_share, (const char* code), {
  if (typeof Module["sbOfferShare"] != "function") return 0;
  Module["sbOfferShare"](UTF8ToString(code));
  return 1;
});
EM_JS(int, sb_web_js_choose_file, (), {
  if (!Module["sbChooseProgressFile"]) return 0;
  Module["sbChooseProgressFile"]();
  return 1;
});
// The page address's fragment "#name=VALUE": VALUE, or "" (written into
// `out`; a longer value is cut, and the caller refuses it as too long).
EM_JS(void, sb_web_js_fragment, (const char* name, char* out, int size), {
  // (No regular expressions here: the macro's text is the code's tokens.)
  var key = UTF8ToString(name) + "=";
  var hash = typeof location != "undefined" ? location.hash : "";
  if (hash.charAt(0) == "#") hash = hash.substring(1);
  var value = "";
  hash.split("&").forEach(function(part) {
    if (part.indexOf(key) == 0) value = part.substring(key.length);
  });
  stringToUTF8(value, out, size);
});
EM_JS(void, sb_web_js_clear_fragment, (), {
  if (typeof history != "undefined" && history.replaceState && location.hash) {
    history.replaceState(history.state, "", location.pathname + location.search);
  }
});
EM_JS(void, sb_web_js_notice, (const char* line), {
  var text = UTF8ToString(line);
  console.log("sandblobs: " + text);
  if (Module["sbNotice"]) Module["sbNotice"](text);
});
EM_JS(void, sb_web_js_prelude, (const char* label, double progress), {
  if (Module["sbOnPrelude"]) Module["sbOnPrelude"](UTF8ToString(label), progress);
});
// "granted", "refused", "unavailable" or "asking", written into `out`.
EM_JS(void, sb_web_js_storage_state, (char* out, int size),
      { stringToUTF8(Module["sbStorageState"] ? Module["sbStorageState"]() : "unavailable", out, size); });

namespace sb::platform {
namespace {
namespace fs = std::filesystem;

constexpr const char* kCanvas = "#canvas";
constexpr double kFixedFrame = 1.0 / 60.0;
// Frames whose touch list the test interface can still read.
constexpr size_t kTouchLogFrames = 600;
// Frames whose Engine::Frame duration the page can still read.
constexpr size_t kFrameTimeLog = 4096;
// The world is drawn at no more than this many device pixels per CSS pixel
// (the interface at the full device pixel ratio, so its text stays sharp):
// the GPU's work grows with the pixels, and beyond two a phone's screen
// shows little more of the sand.
constexpr double kMaxWorldPixelRatio = 2.0;

struct LoggedTouches {
  uint64_t frame;
  std::vector<Touch> touches;
};

// The audio graph of the page as the engine's audio output: live, topped up
// each frame. Until the page's audio context runs it reports a full queue,
// so nothing is rendered for nobody. What the mixer renders in a frame is
// handed to the page in one block after the frame (each hand-over costs the
// page's thread a copy and a message to the audio thread, about 0.2 ms).
class WebAudioOutput : public AudioOutput {
 public:
  bool live() const override { return true; }
  int QueuedFrames() const override {
    const int q = sb_web_js_audio_queued();
    return q < 0 ? 1 << 30 : q + static_cast<int>(pending_.size() / 2);
  }
  void Queue(const float* interleaved, int frames) override {
    pending_.insert(pending_.end(), interleaved, interleaved + 2 * static_cast<size_t>(frames));
  }
  // The page keeps the largest magnitude handed over for its test interface:
  // found here, not in a loop over the samples in JavaScript.
  void HandOver() {
    if (pending_.empty()) return;
    float peak = 0.0f;
    for (float v : pending_) peak = std::max(peak, std::fabs(v));
    sb_web_js_audio_queue(pending_.data(), static_cast<int>(pending_.size() / 2), peak);
    pending_.clear();
  }

 private:
  std::vector<float> pending_;  // interleaved stereo frames of this frame
};

struct Host {
  WebGame game;
  WebAudioOutput audio;
  std::unique_ptr<Engine> engine;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  bool fixedClock = false;  // every frame lasts exactly 1/60 s
  bool paused = false;      // frames run only through sb_web_step
  bool contextLost = false;
  double lastFrameMs = -1.0;
  bool firstFrameDone = false;
  int playing = -1;                                      // last state told to the page (-1: not yet)
  bool backPressed = false;                              // a browser Back waits for the next frame
  bool backAsked = false;                                // this frame carries it; the page waits for the answer
  std::function<void(std::vector<uint8_t>)> importDone;  // the chooser's answer goes here
  ResolutionScale resolution;                            // the world's share of the canvas's resolution
  size_t analyticsPrinted = 0;
  std::deque<LoggedTouches> touchLog;
  std::deque<double> frameMs;  // Engine::Frame durations of recent frames
  std::deque<double> hostMs;   // whole frames: everything the host runs in one
  std::string reply;           // text handed to JavaScript; valid until the next call
};

Host* g_host = nullptr;

// Milliseconds of prelude work per animation frame.
constexpr double kPreludeSliceMs = 24.0;
// Longest fragment value read (a share code's limit is below it).
constexpr int kMaxFragment = 32 * 1024;

// The game's prelude while it runs, with its engine and the host that waits
// for it (g_host stays null meanwhile: the page's test interface sees no
// game yet).
struct PendingStart {
  std::unique_ptr<Host> host;
  std::unique_ptr<Engine> engine;
  bool working = false;
};
PendingStart* g_pending = nullptr;

const char* TouchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "cancelled";
  }
  return "began";
}

double DevicePixelRatio() {
  double ratio = emscripten_get_device_pixel_ratio();
  return ratio > 0.0 ? ratio : 1.0;
}

// The canvas's backing size: its CSS box times the device pixel ratio (and
// that ratio and the box's CSS width, for the caller that needs them).
Screen MeasureCanvas(double* ratioOut = nullptr, double* cssWidthOut = nullptr) {
  double cssWidth = 0.0;
  double cssHeight = 0.0;
  sb_web_js_css_size(&cssWidth, &cssHeight);
  const double ratio = DevicePixelRatio();
  Screen s;
  s.width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  s.height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  if (ratioOut != nullptr) *ratioOut = ratio;
  if (cssWidthOut != nullptr) *cssWidthOut = cssWidth;
  return s;
}

// Runs every frame, so it asks the page nothing that makes the browser lay
// out the page or look the canvas up by its selector: the CSS box comes
// from the runtime's cache, the backing size from the canvas object.
void ApplyScreenSize(Host& host) {
  double ratio = 1.0;
  double cssWidth = 0.0;
  Screen want = MeasureCanvas(&ratio, &cssWidth);
  Screen& have = host.engine->screen();
  int canvasWidth = 0;
  int canvasHeight = 0;
  sb_web_js_canvas_size(&canvasWidth, &canvasHeight);
  if (canvasWidth != want.width || canvasHeight != want.height) {
    emscripten_set_canvas_element_size(kCanvas, want.width, want.height);
  }
  if (have.width != want.width || have.height != want.height) {
    have.width = want.width;
    have.height = want.height;
  }
  // The insets come in CSS pixels; the canvas's pixels are device pixels.
  const double perCss = cssWidth > 0.0 ? want.width / cssWidth : 1.0;
  have.safeArea = {
      static_cast<float>(sb_web_js_safe_inset(0) * perCss), static_cast<float>(sb_web_js_safe_inset(1) * perCss),
      static_cast<float>(sb_web_js_safe_inset(2) * perCss), static_cast<float>(sb_web_js_safe_inset(3) * perCss)};
  if (Gpu* gpu = host.engine->gpu()) gpu->SetScreenFramebuffer(0, want.width, want.height);
  host.resolution.SetCap(static_cast<float>(std::min(1.0, kMaxWorldPixelRatio / ratio)));
  if (Renderer* renderer = host.engine->renderer()) renderer->SetWorldScale(host.resolution.scale());
}

void PrintNewAnalytics(Host& host) {
  // Reports are numbered from the start; memory keeps only the recent ones.
  const Analytics& analytics = host.engine->analytics();
  const size_t firstKept = analytics.sentCount() - analytics.events().size();
  host.analyticsPrinted = std::max(host.analyticsPrinted, firstKept);
  for (; host.analyticsPrinted < analytics.sentCount(); ++host.analyticsPrinted) {
    std::printf("analytics %s\n", Analytics::ToJson(analytics.events()[host.analyticsPrinted - firstKept]).c_str());
  }
}

/// The page makes the link of a share code and offers it.
class WebShareOffer : public ShareOffer {
 public:
  std::string Offer(const std::string& code) override {
    Keep(code);
    if (sb_web_js_offer_share(code.c_str()) != 0) return "Link ready to send";
    std::printf("share code: %s\n", code.c_str());
    return "This page cannot offer links";
  }
};

/// The page's way of moving the player's files (see web_host.h).
class WebFileTransfer : public FileTransfer {
 public:
  std::string Export(const std::filesystem::path& file) override {
    return sb_web_js_export(file.c_str()) != 0 ? "Downloaded as sandblobs-progress.dat" : "Nothing to download yet";
  }
  bool RequestImport(std::function<void(std::vector<uint8_t>)> done) override {
    if (g_host == nullptr || sb_web_js_choose_file() == 0) return false;
    g_host->importDone = std::move(done);
    return true;
  }
  std::string ImportHint() const override { return "From a file you exported"; }
  std::string StorageStatus() const override {
    char state[32] = {};
    sb_web_js_storage_state(state, sizeof state);
    const std::string s = state;
    if (s == "granted") return "Kept for good by this browser";
    if (s == "refused") return "This browser may clear it after a long absence: export a copy";
    if (s == "asking") return "Asking the browser to keep it";
    return "This browser may clear it: export a copy";
  }
};

void LogTime(std::deque<double>& log, double ms) {
  log.push_back(ms);
  if (log.size() > kFrameTimeLog) log.pop_front();
}

void RunOneFrame(Host& host, double deltaSeconds) {
  double hostStart = emscripten_get_now();
  ApplyScreenSize(host);
  host.engine->motion().systemReduced = sb_web_js_reduced_motion() != 0;
  if (host.backPressed) {
    host.backPressed = false;
    host.backAsked = true;
    host.engine->input().PressBack();
  }
  double start = emscripten_get_now();
  host.engine->Frame(deltaSeconds);
  LogTime(host.frameMs, emscripten_get_now() - start);
  host.audio.HandOver();
  // Every finger the page fed in, also those an interface control claimed
  // (the start screen's tap area claims every finger it sees).
  const auto& touches = host.engine->input().allTouches();
  if (!touches.empty()) {
    host.touchLog.push_back({host.engine->time().frameCount, touches});
    if (host.touchLog.size() > kTouchLogFrames) host.touchLog.pop_front();
  }
  PrintNewAnalytics(host);
  if (host.backAsked) {
    // Pressed before this frame's input was read: anything that wanted it
    // has taken it by now.
    host.backAsked = false;
    sb_web_js_back_result(host.engine->input().BackPressed() ? 0 : 1);
  }
  const int playing = host.game.playing && host.game.playing() ? 1 : 0;
  if (playing != host.playing) {
    host.playing = playing;
    sb_web_js_playing(playing);
  }
  sb_web_js_poll_data();
  LogTime(host.hostMs, emscripten_get_now() - hostStart);
  if (!host.firstFrameDone) {
    host.firstFrameDone = true;
    sb_web_js_first_frame();
  }
}

bool StartGame(std::unique_ptr<Host> host);

void PreludeSlice() {
  PendingStart& pending = *g_pending;
  WebPrelude& prelude = *pending.host->game.prelude;
  const double start = emscripten_get_now();
  bool finished = !pending.working;
  double progress = 0.0;
  while (!finished && emscripten_get_now() - start < kPreludeSliceMs) finished = prelude.step(&progress);
  sb_web_js_prelude(prelude.label.c_str(), finished ? 1.0 : progress);
  if (!finished) return;
  pending.engine->Shutdown();
  pending.engine.reset();
  if (prelude.done) prelude.done();
  std::unique_ptr<Host> host = std::move(pending.host);
  delete g_pending;
  g_pending = nullptr;
  if (!StartGame(std::move(host))) emscripten_cancel_main_loop();
}

void Tick() {
  if (g_pending != nullptr) {
    PreludeSlice();
    return;
  }
  Host& host = *g_host;
  double now = emscripten_get_now();
  if (host.paused || host.contextLost) {
    host.lastFrameMs = now;
    return;
  }
  double delta = kFixedFrame;
  const int target = host.engine->time().targetFrameRate;
  if (host.lastFrameMs >= 0.0) {
    double elapsedMs = now - host.lastFrameMs;
    // Honour the game's target frame rate on faster displays: skip an
    // animation frame that comes well before the next frame is due.
    if (!host.fixedClock) {
      if (target > 0 && elapsedMs < 750.0 / target) return;
      delta = elapsedMs / 1000.0;
    }
    // Frames that come late (the GPU or the page cannot keep up) lower the
    // world's resolution; a long run on time raises it again.
    host.resolution.Frame(elapsedMs, 1000.0 / (target > 0 ? target : 60));
  }
  host.lastFrameMs = now;
  RunOneFrame(host, delta);
}

EM_BOOL OnContextLost(int, const void*, void*) {
  g_host->contextLost = true;
  sb_web_js_error("the graphics context was lost; the page reloads when it comes back");
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  // GPU resources are gone with the old context; the save file keeps the
  // progress, so the simplest sound recovery is a fresh start.
  emscripten_run_script("location.reload()");
  return EM_TRUE;
}

bool ValidDataName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const char* Reply(const std::string& text) {
  g_host->reply = text;
  return g_host->reply.c_str();
}

}  // namespace

int WebPageOption(const char* name, int fallback) { return sb_web_js_number_option(name, fallback); }

std::string WebPageFragment(const char* name) {
  std::string out(kMaxFragment + 1, '\0');
  sb_web_js_fragment(name, out.data(), static_cast<int>(out.size()));
  out.resize(std::strlen(out.c_str()));
  return out;
}

void ClearWebPageFragment() { sb_web_js_clear_fragment(); }

void ShowWebNotice(const std::string& line) { sb_web_js_notice(line.c_str()); }

int RunWebGame(WebGame game) {
  // The start-up's stages for the page's timeline (performance marks
  // "sandblobs-main", "-context", "-scene"; the page adds "-first-frame").
  sb_web_js_mark("main");
  auto host = std::make_unique<Host>();
  host->game = std::move(game);
  host->fixedClock = sb_web_js_option("fixedClock") != 0;
  host->paused = sb_web_js_option("paused") != 0;

  host->context = CreateGameWebGlContext(kCanvas);
  if (host->context <= 0) {
    sb_web_js_error("this browser offers no WebGL2, which the game needs");
    return 1;
  }

  sb_web_js_mark("context");

  std::error_code ec;
  fs::create_directories(kWebDataDirectory, ec);

  if (host->game.prelude) {
    // The prelude's engine first; the game starts once it is done.
    WebPrelude& prelude = *host->game.prelude;
    g_pending = new PendingStart();
    g_pending->engine = std::make_unique<Engine>(prelude.config);
    g_pending->engine->AttachGpu();
    g_pending->engine->SetDrawing(false);
    g_pending->working = prelude.start && prelude.start(*g_pending->engine);
    g_pending->host = std::move(host);
    sb_web_js_prelude(prelude.label.c_str(), 0.0);
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
  }
  if (!StartGame(std::move(host))) return 1;
  emscripten_set_main_loop(Tick, 0, 0);
  return 0;
}

namespace {

// Makes the game's engine and scene and hands the host to the frame loop;
// false (after showing the message on the page) when the scene cannot be
// built.
bool StartGame(std::unique_ptr<Host> host) {
  EngineConfig config;
  config.screen = MeasureCanvas();
  config.dataDirectory = kWebDataDirectory;
  config.contentDirectory = kWebContentDirectory;
  host->engine = std::make_unique<Engine>(config);
  host->engine->AttachGpu();
  host->engine->SetFileTransfer(std::make_unique<WebFileTransfer>());
  host->engine->SetShareOffer(std::make_unique<WebShareOffer>());
  host->engine->SetAudioOutput(&host->audio);
  host->engine->SetVibrator([](int ms) { sb_web_js_vibrate(ms); });
  g_host = host.release();
  ApplyScreenSize(*g_host);

  std::string error;
  if (!g_host->game.build || !g_host->game.build(*g_host->engine, &error)) {
    sb_web_js_error(("the game could not start: " + error).c_str());
    return false;
  }
  sb_web_js_mark("scene");
  // The scene may have written the save file while it was built.
  sb_web_js_poll_data();

  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, OnContextRestored);
  sb_web_js_host_ready();
  return true;
}

}  // namespace

}  // namespace sb::platform

// The page's interface to the game (web_runtime.js wraps these). Strings
// returned stay valid until the next call.
using sb::platform::g_host;
namespace fs = std::filesystem;

extern "C" {

/// Finger events in canvas pixels from the bottom left. kind: 0 down, 1 move,
/// 2 up, 3 cancelled.
EMSCRIPTEN_KEEPALIVE void sb_web_finger(int kind, int fingerId, double x, double y) {
  if (g_host == nullptr) return;
  sb::platform::Input& in = g_host->engine->input();
  sb::vec2 p(static_cast<float>(x), static_cast<float>(y));
  switch (kind) {
    case 0:
      in.FingerDown(fingerId, p);
      break;
    case 1:
      in.FingerMove(fingerId, p);
      break;
    case 2:
      in.FingerUp(fingerId, p, false);
      break;
    default:
      in.FingerUp(fingerId, p, true);
      break;
  }
}

/// The state object of `sandblobs-cli run --state`, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* sb_web_state() {
  if (g_host == nullptr) return "null";
  const sb::platform::Time& t = g_host->engine->time();
  nlohmann::json state;
  // The end of the last frame as the runner counts it (frame N ends at N
  // fixed frames under ?clock=fixed). Under the real clock the frame's own
  // length is not that of the next one: a long frame followed by short ones
  // would make time + deltaTime run backwards, so one fixed frame is added
  // (none before the first frame).
  state["time"] = t.frameCount == 0 ? 0.0 : t.time + t.fixedDeltaTime;
  state["frame"] = t.frameCount;
  if (g_host->game.writeState) g_host->game.writeState(state);
  return sb::platform::Reply(state.dump());
}

/// The engine's touch lists of the frames after `sinceFrame` that had any.
EMSCRIPTEN_KEEPALIVE const char* sb_web_touches(double sinceFrame) {
  if (g_host == nullptr) return "[]";
  nlohmann::json out = nlohmann::json::array();
  for (const auto& entry : g_host->touchLog) {
    if (static_cast<double>(entry.frame) <= sinceFrame) continue;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& touch : entry.touches) {
      list.push_back({{"finger", touch.fingerId},
                      {"phase", sb::platform::TouchPhaseName(touch.phase)},
                      {"x", touch.position.x},
                      {"y", touch.position.y}});
    }
    out.push_back({{"frame", entry.frame}, {"touches", std::move(list)}});
  }
  return sb::platform::Reply(out.dump());
}

/// What the backend itself knows: screen, clock, frame, and the files of the
/// packed content folder (paths below it, sorted).
EMSCRIPTEN_KEEPALIVE const char* sb_web_info() {
  if (g_host == nullptr) return "null";
  const auto& s = g_host->engine->screen();
  const sb::platform::Renderer* renderer = g_host->engine->renderer();
  std::vector<std::string> content;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(sb::platform::kWebContentDirectory, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      content.push_back(fs::relative(it->path(), sb::platform::kWebContentDirectory, ec).generic_string());
    }
  }
  std::sort(content.begin(), content.end());
  nlohmann::json info = {{"screen", {s.width, s.height}},
                         {"contentFiles", content},
                         {"frame", g_host->engine->time().frameCount},
                         {"fixedClock", g_host->fixedClock},
                         {"worldScale", g_host->resolution.scale()},
                         {"worldPixels", renderer ? renderer->lastWorldPixels() : 0},
                         {"paused", g_host->paused},
                         {"dataDirectory", sb::platform::kWebDataDirectory}};
  return sb::platform::Reply(info.dump());
}

/// The Engine::Frame durations (ms) of the frames since the last call, up to
/// the last 4096, as a JSON array; the list starts afresh.
EMSCRIPTEN_KEEPALIVE const char* sb_web_frame_times() {
  if (g_host == nullptr) return "[]";
  nlohmann::json out = std::vector<double>(g_host->frameMs.begin(), g_host->frameMs.end());
  g_host->frameMs.clear();
  return sb::platform::Reply(out.dump());
}

/// The same for whole frames: everything the host runs in one animation
/// frame (the canvas size, Engine::Frame, the logs, the data folder's check).
EMSCRIPTEN_KEEPALIVE const char* sb_web_host_frame_times() {
  if (g_host == nullptr) return "[]";
  nlohmann::json out = std::vector<double>(g_host->hostMs.begin(), g_host->hostMs.end());
  g_host->hostMs.clear();
  return sb::platform::Reply(out.dump());
}

/// Pixels of the world's picture in the last frame (the interface is drawn
/// at the canvas's full size on top).
EMSCRIPTEN_KEEPALIVE double sb_web_world_pixels() {
  const sb::platform::Renderer* renderer = g_host == nullptr ? nullptr : g_host->engine->renderer();
  return renderer == nullptr ? 0.0 : static_cast<double>(renderer->lastWorldPixels());
}

/// Frames run so far (a cheap counter for pacing a driver frame by frame).
EMSCRIPTEN_KEEPALIVE double sb_web_frame_count() {
  return g_host == nullptr ? 0.0 : static_cast<double>(g_host->engine->time().frameCount);
}

/// Presses a named control of the game; 0 when there is no such control.
EMSCRIPTEN_KEEPALIVE int sb_web_press(const char* name) {
  if (g_host == nullptr) return 0;
  auto it = g_host->game.controls.find(name);
  if (it == g_host->game.controls.end() || !it->second) return 0;
  it->second();
  return 1;
}

/// A named query of the game as JSON text, or "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* sb_web_query(const char* name) {
  if (g_host == nullptr) return "null";
  auto it = g_host->game.queries.find(name);
  if (it == g_host->game.queries.end() || !it->second) return "null";
  return sb::platform::Reply(it->second().dump());
}

/// The canvas pixel (from the bottom left) where the main camera shows the
/// world point (x, y, 0), as [x, y], or null without a camera.
EMSCRIPTEN_KEEPALIVE const char* sb_web_world_to_screen(double x, double y) {
  if (g_host == nullptr) return "null";
  sb::platform::Camera* cam = sb::platform::Camera::Main();
  if (cam == nullptr) return "null";
  sb::vec3 s = cam->WorldToScreenPoint(sb::vec3(static_cast<float>(x), static_cast<float>(y), 0.0f));
  return sb::platform::Reply(nlohmann::json::array({s.x, s.y}).dump());
}

/// Replaces a file of the data folder with `length` bytes through the
/// engine's atomic write (a plain name: letters, digits, '.', '_', '-').
/// 1 on success.
EMSCRIPTEN_KEEPALIVE int sb_web_write_data(const char* name, const uint8_t* bytes, int length) {
  if (g_host == nullptr || !sb::platform::ValidDataName(name) || length < 0) return 0;
  std::string error;
  bool ok = sb::platform::WriteFileAtomic(sb::platform::fs::path(sb::platform::kWebDataDirectory) / name,
                                          sb::platform::Bytes(bytes, bytes + length), &error);
  if (!ok) std::fprintf(stderr, "data folder: %s\n", error.c_str());
  sb_web_js_poll_data();
  return ok ? 1 : 0;
}

/// A file of the data folder as a JSON array of its bytes, or "null" if it
/// cannot be read (the save file is binary).
EMSCRIPTEN_KEEPALIVE const char* sb_web_read_data(const char* name) {
  if (g_host == nullptr || !sb::platform::ValidDataName(name)) return "null";
  std::string error;
  auto bytes = sb::platform::ReadFile(sb::platform::fs::path(sb::platform::kWebDataDirectory) / name, &error);
  if (!bytes) return "null";
  return sb::platform::Reply(nlohmann::json(*bytes).dump());
}

/// The browser's Back: the engine's back key in the next frame; after it
/// the page hears whether anything took it (Module.sbBackResult).
EMSCRIPTEN_KEEPALIVE void sb_web_back() {
  if (g_host != nullptr) g_host->backPressed = true;
}

/// The bytes of the file the player chose for an import (the answer to
/// FileTransfer::RequestImport); the import's own message tells the rest.
EMSCRIPTEN_KEEPALIVE void sb_web_imported_file(const uint8_t* bytes, int length) {
  if (g_host == nullptr || length < 0 || !g_host->importDone) return;
  auto done = std::move(g_host->importDone);
  g_host->importDone = nullptr;
  done(std::vector<uint8_t>(bytes, bytes + length));
  sb_web_js_poll_data();
}

/// Sends a design event through the engine's analytics (file and console).
EMSCRIPTEN_KEEPALIVE void sb_web_design_event(const char* text) {
  if (g_host == nullptr) return;
  g_host->engine->analytics().DesignEvent(text);
  sb::platform::PrintNewAnalytics(*g_host);
  sb_web_js_poll_data();
}

/// Clock and stepping for tests: fixed 1 gives every frame exactly 1/60 s.
EMSCRIPTEN_KEEPALIVE void sb_web_set_clock(int fixed) {
  if (g_host != nullptr) g_host->fixedClock = fixed != 0;
}
EMSCRIPTEN_KEEPALIVE void sb_web_set_paused(int paused) {
  if (g_host != nullptr) g_host->paused = paused != 0;
}
/// Runs n frames of 1/60 s at once (also while paused).
EMSCRIPTEN_KEEPALIVE void sb_web_step(int n) {
  if (g_host == nullptr || g_host->contextLost) return;
  for (int i = 0; i < n; ++i) sb::platform::RunOneFrame(*g_host, sb::platform::kFixedFrame);
}

}  // extern "C"
