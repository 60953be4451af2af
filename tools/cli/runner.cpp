/*
 * Plays the game for a set number of frames with no window and no wall clock, then writes what was
 * asked for: a screenshot, a sound recording, a state report. RunGame checks the script and the
 * state and screenshot paths first, prepares the data folder, builds engine and scene on a
 * headless GL, and then alternates ScriptPlayer::Step with Engine::Frame. Bad input ends the run
 * with 2 before the first frame; a failure while writing results gives 1 but lets the other
 * outputs go on.
 */
#include "cli/runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "audio/wav_recording.h"
#include "cli/script.h"
#include "cli/script_player.h"
#include "cli/start_level.h"
#include "cli/temp_folder.h"
#include "game/play_data.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/echo.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;

// No script is larger (the longest test scripts are a few kilobytes).
constexpr size_t kMaxScriptBytes = size_t{1} << 20;

int BadInput(const std::string& msg) {
  std::fprintf(stderr, "sandblobs-cli: %s\n", msg.c_str());
  return 2;
}

}  // namespace

int RunGame(const CliArgs& args) {
  // Outside input first: the script, then the output paths, before anything
  // runs (a FIFO or a device there would be found only at the end).
  std::vector<ScriptAction> actions;
  if (!args.scriptFile.empty()) {
    std::string error;
    auto text = platform::ReadTextFile(args.scriptFile, &error, {.maxBytes = kMaxScriptBytes});
    if (!text) return BadInput("cannot read script: " + error);
    auto parsed = ParseScript(*text, &error);
    if (!parsed) return BadInput(platform::Echo(args.scriptFile) + ": " + error);
    actions = std::move(*parsed);
  }
  for (const auto& [option, file] : {std::pair{"--state", args.stateFile}, {"--screenshot", args.screenshotFile}}) {
    std::string error;
    // An empty path means the output was not asked for, and "-" is no file to check.
    if (!file.empty() && file != "-" && !platform::CheckOutputPath(file, &error)) {
      return BadInput(std::string(option) + ": " + error);
    }
  }

  // Without --data-dir, a folder of the run's own, removed at the end.
  std::string error;
  std::optional<TemporaryFolder> ownFolder;
  fs::path dataDir = args.dataDir;
  if (dataDir.empty()) {
    ownFolder.emplace("sandblobs-run", &error);
    if (!ownFolder->ok()) return BadInput(error);
    dataDir = ownFolder->path();
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return BadInput("cannot create data folder '" + platform::Echo(dataDir.string()) + "': " + ec.message());

  // The save has to be in place before BuildPlayScene, so that the scene starts on this level.
  if (args.level && !WriteStartLevel(dataDir, *args.level, &error)) return BadInput(error);

  // Created before the engine and so destroyed after it, as locals go in reverse order.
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
  // Rounds to whole frames: 2.5 s gives 150 frames, and 0.01 s (0.6 of a frame) gives 1.
  long frames = std::lround(args.seconds * 60.0);
  for (long f = 0; f < frames; ++f) {
    // The time is computed from the frame number, not summed, so rounding errors do not pile up;
    // frame 90 starts at 1.5 s. Step has to come first, since it queues the input that this frame
    // takes in.
    player.Step(static_cast<double>(f) * kFrame);
    engine.Frame(kFrame);
    // Tested after the frame, so the winning frame is complete and shows in the outputs.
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
    // recording is declared after engine and so destroyed before it; the engine must let go of the
    // pointer first.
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
  if (scene->refs.playData != nullptr && scene->refs.playData->saveFailed()) {
    std::fprintf(stderr, "sandblobs-cli: the progress of the run was not saved (see above)\n");
    status = 1;
  }
  // Comes after the outputs, which still read the engine, the scene and the screen.
  engine.Shutdown();
  return status;
}

}  // namespace sb::tools
