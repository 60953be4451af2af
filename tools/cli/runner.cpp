#include "cli/runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "audio/wav_recording.h"
#include "cli/script.h"
#include "cli/start_level.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;

int BadInput(const std::string& msg) {
  std::fprintf(stderr, "sandblobs-cli: %s\n", msg.c_str());
  return 2;
}

// Plays the script's actions against the engine, frame by frame.
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptAction> actions, platform::Engine& engine, const app::PlayScene& scene)
      : actions_(std::move(actions)), engine_(engine), scene_(scene) {}

  /// Feeds everything due at game time `now` (the start of the next frame).
  void Step(double now) {
    while (true) {
      if (dragging_) {
        AdvanceDrag();
        return;  // one move per frame
      }
      if (next_ >= actions_.size()) return;
      const ScriptAction& a = actions_[next_];
      double start = std::max(a.t.value_or(cursor_), cursor_);
      if (now + 1e-9 < start) return;
      cursor_ = start;
      ++next_;
      Apply(a, now);
    }
  }

 private:
  vec2 ToScreen(vec2 world) const {
    platform::Camera* cam = platform::Camera::Main();
    if (!cam) return world;
    vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
    return vec2(s.x, s.y);
  }

  void Apply(const ScriptAction& a, double now) {
    using K = ScriptAction::Kind;
    switch (a.kind) {
      case K::Play:
        scene_.play();
        break;
      case K::Hint:
        scene_.hint();
        break;
      case K::Reset:
        scene_.reset();
        break;
      case K::Skip:
        scene_.skip();
        break;
      case K::Next:
        scene_.next();
        break;
      case K::Settings:
        scene_.settings();
        break;
      case K::Setting:
        scene_.pressSetting(a.name);
        break;
      case K::Back:
        scene_.back();
        break;
      case K::Touch: {
        Finger& f = fingers_[a.finger];
        f.world = a.point;
        platform::Input& in = engine_.input();
        int id = a.finger + 1;
        switch (a.phase) {
          case ScriptAction::Phase::Began:
            in.FingerDown(id, ToScreen(a.point));
            f.down = true;
            break;
          case ScriptAction::Phase::Moved:
          case ScriptAction::Phase::Stationary:
            if (!f.down) {
              in.FingerDown(id, ToScreen(a.point));
              f.down = true;
            } else {
              in.FingerMove(id, ToScreen(a.point));
            }
            break;
          case ScriptAction::Phase::Ended:
            in.FingerUp(id, ToScreen(a.point));
            f.down = false;
            break;
        }
        break;
      }
      case K::Drag: {
        dragFinger_ = a.finger;
        dragPath_ = a.to;
        dragSpeed_ = a.speed;
        dragIndex_ = 0;
        dragging_ = true;
        dragStartTime_ = now;
        Finger& f = fingers_[a.finger];
        if (!f.down) {
          f.world = dragPath_.front();
          engine_.input().FingerDown(a.finger + 1, ToScreen(f.world));
          f.down = true;
          dragIndex_ = 1;
          return;  // the press takes this frame
        }
        AdvanceDrag();
        break;
      }
    }
  }

  void AdvanceDrag() {
    Finger& f = fingers_[dragFinger_];
    float budget = dragSpeed_ * static_cast<float>(kFrame);
    while (budget > 0.0f && dragIndex_ < dragPath_.size()) {
      vec2 target = dragPath_[dragIndex_];
      vec2 d = target - f.world;
      float len = Length(d);
      if (len <= budget) {
        f.world = target;
        budget -= len;
        ++dragIndex_;
      } else {
        f.world += d * (budget / len);
        budget = 0.0f;
      }
    }
    engine_.input().FingerMove(dragFinger_ + 1, ToScreen(f.world));
    if (dragIndex_ >= dragPath_.size()) {
      dragging_ = false;
      // The drag's duration ends the action for the "t defaults" rule.
      cursor_ = std::max(cursor_, dragStartTime_);
    }
  }

  struct Finger {
    bool down = false;
    vec2 world{0.0f};
  };
  std::vector<ScriptAction> actions_;
  platform::Engine& engine_;
  const app::PlayScene& scene_;
  size_t next_ = 0;
  double cursor_ = 0.0;
  Finger fingers_[2];
  bool dragging_ = false;
  int dragFinger_ = 0;
  std::vector<vec2> dragPath_;
  float dragSpeed_ = 4.0f;
  size_t dragIndex_ = 0;
  double dragStartTime_ = 0.0;
};

}  // namespace

int RunGame(const CliArgs& args) {
  std::vector<ScriptAction> actions;
  if (!args.scriptFile.empty()) {
    std::string error;
    auto text = platform::ReadTextFile(args.scriptFile, &error);
    if (!text) return BadInput("cannot read script: " + error);
    auto parsed = ParseScript(*text, &error);
    if (!parsed) return BadInput(args.scriptFile + ": " + error);
    actions = std::move(*parsed);
  }

  fs::path dataDir = args.dataDir;
  if (dataDir.empty()) {
    dataDir = fs::temp_directory_path() / ("sandblobs-run-" + std::to_string(::getpid()));
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return BadInput("cannot create data folder '" + dataDir.string() + "': " + ec.message());

  std::string error;
  if (args.level && !WriteStartLevel(dataDir, *args.level, &error)) return BadInput(error);

  auto gl = platform::HeadlessGl::Create(args.screenWidth, args.screenHeight, &error);
  if (!gl) {
    std::fprintf(stderr, "sandblobs-cli: headless GL: %s\n", error.c_str());
    return 1;
  }
  platform::EngineConfig config;
  config.screen = {args.screenWidth, args.screenHeight};
  config.dataDirectory = dataDir;
  config.contentDirectory = args.contentDir.empty() ? platform::AssetStore::DefaultRoot() : fs::path(args.contentDir);
  platform::Engine engine(config);
  engine.analytics().KeepAll(true);  // --state lists every report of the run
  gl->AttachTo(engine);

  auto scene = app::BuildPlayScene(engine, &error);
  if (!scene) return BadInput(error);

  audio::WavRecording recording;
  if (!args.audioFile.empty()) engine.SetAudioOutput(&recording);

  ScriptPlayer player(std::move(actions), engine, *scene);
  long frames = std::lround(args.seconds * 60.0);
  for (long f = 0; f < frames; ++f) {
    player.Step(static_cast<double>(f) * kFrame);
    engine.Frame(kFrame);
    if (args.untilWon && scene->wins() > 0) break;
  }

  int status = 0;
  if (!args.screenshotFile.empty()) {
    if (!platform::WritePng(args.screenshotFile, gl->width(), gl->height(), gl->ReadScreen(), &error)) {
      std::fprintf(stderr, "sandblobs-cli: screenshot: %s\n", error.c_str());
      status = 1;
    }
  }
  if (!args.audioFile.empty()) {
    engine.SetAudioOutput(nullptr);
    if (!recording.Write(args.audioFile, &error)) {
      std::fprintf(stderr, "sandblobs-cli: audio: %s\n", error.c_str());
      status = 1;
    }
  }
  if (!args.stateFile.empty()) {
    nlohmann::json state;
    state["time"] = engine.time().time + engine.time().deltaTime;  // end of the last frame
    state["frame"] = engine.time().frameCount;
    scene->writeState(state);
    std::string text = state.dump(2) + "\n";
    if (args.stateFile == "-") {
      std::cout << text;
    } else if (!platform::WriteFileAtomic(args.stateFile, platform::Bytes(text.begin(), text.end()), &error)) {
      std::fprintf(stderr, "sandblobs-cli: state: %s\n", error.c_str());
      status = 1;
    }
  }
  engine.Shutdown();
  return status;
}

}  // namespace sb::tools
