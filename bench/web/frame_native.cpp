// bench_web_frame: the whole-frame CPU time (Engine::Frame) of the headless
// game on one level, the native side of the web build's frame figure
// (bench/web/run). The game as `sandblobs-cli run --level N` plays it: a
// fresh data folder with level N stored, the play scene, the start screen's
// play pressed, then frames of 1/60 s. Each timed frame's duration
// (steady clock) is printed, one JSON object on standard output:
//   {"level": N, "levelName": ..., "screen": <screen shown at the end>,
//    "size": [w, h], "frameMs": [...]}
//
// Usage: bench_web_frame --level N [--screen WxH] [--warmup W] [--frames F]
// (defaults: 720x1280, the browser benchmark's phone screen; 120 warm-up
// frames after play is pressed; 600 timed frames).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "cli/start_level.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

int Usage(const std::string& message) {
  std::fprintf(stderr,
               "bench_web_frame: %s\nusage: bench_web_frame --level N [--screen WxH] [--warmup W] [--frames F]\n",
               message.c_str());
  return 2;
}

bool ParseCount(const std::string& text, int low, int* out) {
  try {
    size_t used = 0;
    int v = std::stoi(text, &used);
    if (used != text.size() || v < low) return false;
    *out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int level = 0, width = 720, height = 1280, warmup = 120, frames = 600;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage("'" + a + "' needs a value");
    std::string v = argv[++i];
    if (a == "--level") {
      if (!ParseCount(v, 1, &level)) return Usage("--level needs a level number of 1 or more");
    } else if (a == "--warmup") {
      if (!ParseCount(v, 0, &warmup)) return Usage("--warmup needs a count");
    } else if (a == "--frames") {
      if (!ParseCount(v, 1, &frames)) return Usage("--frames needs a count of 1 or more");
    } else if (a == "--screen") {
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseCount(v.substr(0, x), 16, &width) ||
          !ParseCount(v.substr(x + 1), 16, &height) || width > 8192 || height > 8192) {
        return Usage("--screen needs WxH (16 to 8192 each)");
      }
    } else {
      return Usage("unknown argument '" + a + "'");
    }
  }
  if (level == 0) return Usage("--level is missing");

  std::error_code ec;
  fs::path dataDir = fs::temp_directory_path() / ("sandblobs-bench-frame-" + std::to_string(::getpid()));
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);
  if (ec) return Usage("cannot create data folder '" + dataDir.string() + "': " + ec.message());
  std::string error;
  if (!sb::tools::WriteStartLevel(dataDir, level, &error)) return Usage(error);

  int status = 0;
  {
    auto gl = sb::platform::HeadlessGl::Create(width, height, &error);
    if (!gl) {
      std::fprintf(stderr, "bench_web_frame: headless GL: %s\n", error.c_str());
      fs::remove_all(dataDir, ec);
      return 1;
    }
    sb::platform::EngineConfig config;
    config.screen = {width, height};
    config.dataDirectory = dataDir;
    config.contentDirectory = sb::platform::AssetStore::DefaultRoot();
    config.analyticsFile = false;
    sb::platform::Engine engine(config);
    gl->AttachTo(engine);
    auto scene = sb::app::BuildPlayScene(engine, &error);
    if (!scene) {
      std::fprintf(stderr, "bench_web_frame: %s\n", error.c_str());
      status = 2;
    } else {
      // The start screen shows from the first frame; play starts the level.
      engine.Frame(kFrame);
      if (scene->play) scene->play();
      for (int f = 0; f < warmup; ++f) engine.Frame(kFrame);
      std::vector<double> ms;
      ms.reserve(static_cast<size_t>(frames));
      // Each timed frame starts on an idle GPU (the GPU work of the frame
      // before is drained outside the timed region), as a browser's frames
      // start after the compositor took the last one.
      for (int f = 0; f < frames; ++f) {
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        engine.Frame(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
      nlohmann::json state;
      scene->writeState(state);
      nlohmann::json out = {{"level", level},
                            {"levelName", state["levelName"]},
                            {"screen", state["screen"]},
                            {"size", {width, height}},
                            {"frameMs", ms}};
      std::printf("%s\n", out.dump().c_str());
    }
    engine.Shutdown();
  }
  fs::remove_all(dataDir, ec);
  return status;
}
