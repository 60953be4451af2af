#include "cli/share.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/play_scene.h"
#include "app/proof_replay.h"
#include "app/shared_level_opening.h"
#include "cli/levels.h"
#include "cli/temp_folder.h"
#include "editor/level_store.h"
#include "editor/share_code.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/level_writer.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
// A player's pace: strokes at 4 units a second, a breath between them.
constexpr float kSpeed = 4.0f;
constexpr double kMinGap = 0.4;
constexpr double kTrySeconds = 40.0;
// A Descent shaft taller than the screen is dug as solve digs it: lifted
// where the way leaves the screen, resumed once the camera shows more.
constexpr float kEdgeMargin = 40.0f;
constexpr float kResumeLookahead = 1.5f;

int Refuse(const std::string& msg) {
  std::fprintf(stderr, "sandblobs-cli: %s\n", msg.c_str());
  return 2;
}

// Share plays in a folder of its own (a TemporaryFolder) unless told
// otherwise; import keeps the level among the player's own, in the desktop
// game's data folder unless told otherwise.
fs::path ImportDataDir(const CliArgs& args) {
  return args.dataDir.empty() ? platform::DefaultDataDirectory() : fs::path(args.dataDir);
}

fs::path ContentDir(const CliArgs& args) {
  return args.contentDir.empty() ? platform::AssetStore::DefaultRoot() : fs::path(args.contentDir);
}

std::unique_ptr<platform::Engine> NewEngine(platform::HeadlessGl& gl, const fs::path& dataDir, const CliArgs& args) {
  platform::EngineConfig config;
  config.screen = {gl.width(), gl.height()};
  config.dataDirectory = dataDir;
  config.contentDirectory = ContentDir(args);
  auto engine = std::make_unique<platform::Engine>(config);
  gl.AttachTo(*engine);
  engine->SetDrawing(false);
  return engine;
}

vec2 ToScreen(vec2 world) {
  platform::Camera* cam = platform::Camera::Main();
  if (!cam) return world;
  const vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
  return vec2(s.x, s.y);
}

bool Sees(vec2 world, vec2 screen, float margin) {
  const vec2 s = ToScreen(world);
  return s.x >= margin && s.y >= margin && s.x <= screen.x - margin && s.y <= screen.y - margin;
}

// Plays the level's strokes with a finger and records the try. Returns the
// proof once won, or nullopt with the reason.
std::optional<editor::Proof> RecordTry(platform::Engine& engine, app::PlayScene& scene,
                                       const std::vector<TracedStroke>& strokes, std::string* why) {
  const vec2 screen(static_cast<float>(kWidth), static_cast<float>(kHeight));
  platform::Input& input = engine.input();
  editor::ProofRecorder recorder;
  recorder.Start(kWidth, kHeight, input.frameIndex());
  input.SetWholePixels(true);
  input.SetObserver([&](const platform::FingerEvent& e) { recorder.Observe(e); });
  enum class Step { Tap, Release, Wait, Trace, Lift, WaitView, WaitWin };
  Step step = Step::Tap;
  constexpr int kFinger = 1;
  long frame = 0;
  double readyAt = 0.0, playedAt = -1.0;
  size_t stroke = 0, next = 1;
  vec2 at(0.0f);
  const float perFrame = kSpeed * static_cast<float>(kFrame);
  auto ahead = [&](float distance) {
    vec2 p = at;
    size_t n = next;
    while (distance > 0.0f && n < strokes[stroke].points.size()) {
      const vec2 d = strokes[stroke].points[n] - p;
      const float len = Length(d);
      if (len <= distance) {
        p = strokes[stroke].points[n++];
        distance -= len;
      } else {
        p += d * (distance / len);
        distance = 0.0f;
      }
    }
    return std::pair{p, n};
  };
  auto screenName = [&] {
    return scene.refs.master->uiManager ? scene.refs.master->uiManager->CurrentScreen() : std::string("none");
  };
  while (true) {
    const double now = static_cast<double>(frame) * kFrame;
    switch (step) {
      case Step::Tap:
        if (screenName() == "start") {
          input.FingerDown(kFinger, screen * 0.5f);
          step = Step::Release;
        } else if (now > 10.0) {
          *why = "the start screen never showed";
          return std::nullopt;
        }
        break;
      case Step::Release:
        input.FingerUp(kFinger, screen * 0.5f);
        step = Step::Wait;
        readyAt = now + kMinGap + (strokes.empty() ? 0.0 : strokes[0].delay);
        playedAt = now;
        break;
      case Step::Wait:
        if (stroke >= strokes.size()) {
          step = Step::WaitWin;
        } else if (now + 1e-9 >= readyAt && Sees(strokes[stroke].points.front(), screen, kEdgeMargin)) {
          at = strokes[stroke].points.front();
          next = 1;
          input.FingerDown(kFinger, ToScreen(at));
          step = Step::Trace;
        }
        break;
      case Step::Trace: {
        auto [p, n] = ahead(perFrame);
        if (!Sees(p, screen, kEdgeMargin)) {
          input.FingerUp(kFinger, ToScreen(at));
          step = Step::WaitView;
          break;
        }
        at = p;
        next = n;
        input.FingerMove(kFinger, ToScreen(at));
        if (next >= strokes[stroke].points.size()) step = Step::Lift;
        break;
      }
      case Step::Lift:
        input.FingerUp(kFinger, ToScreen(at));
        ++stroke;
        readyAt = now + std::max<double>(kMinGap, stroke < strokes.size() ? strokes[stroke].delay : 0.0);
        step = Step::Wait;
        break;
      case Step::WaitView:
        if (Sees(ahead(kResumeLookahead).first, screen, kEdgeMargin)) {
          input.FingerDown(kFinger, ToScreen(at));
          step = Step::Trace;
        }
        break;
      case Step::WaitWin:
        break;
    }
    engine.Frame(kFrame);
    ++frame;
    if (scene.wins() > 0) {
      recorder.Won(input.frameIndex() - 1);
      input.SetObserver(nullptr);
      if (!recorder.exact()) {
        *why = "the try held positions that are not whole pixels";
        return std::nullopt;
      }
      return recorder.proof();
    }
    if (playedAt >= 0.0 && now - playedAt > kTrySeconds) {
      *why = "not won within " + std::to_string(static_cast<int>(kTrySeconds)) + " s of play";
      input.SetObserver(nullptr);
      return std::nullopt;
    }
  }
}

}  // namespace

int ShareLevel(const CliArgs& args, std::ostream& out) {
  level::LevelResult loaded;
  std::string name = args.levelName;
  if (!args.levelFile.empty()) {
    loaded = level::LoadLevelFile(args.levelFile);
    if (name.empty()) name = fs::path(args.levelFile).stem().string();
  } else {
    const int n = *args.level;
    level::LevelManager catalogue;
    catalogue.Awake();  // fills the names
    platform::AssetStore store(args.contentDir.empty() ? platform::AssetStore::DefaultRoot()
                                                       : fs::path(args.contentDir));
    loaded = level::LoadLevelAsset(store, catalogue.levelName[static_cast<size_t>(catalogue.CatalogueIndex(n))]);
    if (name.empty()) name = "Level " + std::to_string(n);
  }
  if (!loaded.ok()) return Refuse(loaded.error);
  if (std::string problem = editor::CheckLevelName(name); !problem.empty()) return Refuse("--name: " + problem);
  // What is played, proven and shared is the level as its text reads back.
  const std::string text = level::WriteLevel(*loaded.level);
  const auto level = level::ParseLevel(text, "level").level;
  std::string error;
  const auto strokes = TracedStrokes(*level, &error);
  if (!error.empty()) return Refuse(error);

  std::optional<TemporaryFolder> own;
  if (args.dataDir.empty()) {
    own.emplace("sandblobs-share", &error);
    if (!own->ok()) return Refuse("cannot make a data folder: " + error);
  }
  const fs::path dataDir = own ? own->path() : fs::path(args.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  auto gl = platform::HeadlessGl::Create(kWidth, kHeight, &error);
  if (!gl) return Refuse("headless GL: " + error);
  auto engine = NewEngine(*gl, dataDir, args);
  auto scene = app::BuildPlayScene(*engine, &error);
  if (!scene) return Refuse(error);
  scene->refs.levelManager->customLevel = level;
  std::string why;
  auto proof = RecordTry(*engine, *scene, strokes, &why);
  engine->Shutdown();
  nlohmann::ordered_json line;
  line["name"] = name;
  if (!proof) {
    line["won"] = false;
    line["reason"] = why;
    out << JsonLine(line) << "\n";
    return 1;
  }
  // The proof is checked as an importer checks it, in a fresh game.
  auto check = NewEngine(*gl, dataDir, args);
  const app::ProofReplay replay = app::ReplayProof(*check, level, *proof);
  check->Shutdown();
  line["won"] = replay.won;
  line["seconds"] = std::round(proof->wonFrame * kFrame * 100.0) / 100.0;
  if (!replay.won || replay.frame != proof->wonFrame) {
    line["reason"] = "the recorded try did not win again when replayed";
    out << JsonLine(line) << "\n";
    return 1;
  }
  line["code"] = editor::EncodeShareCode(name, text, *proof);
  out << JsonLine(line) << "\n";
  return 0;
}

int ImportLevel(const CliArgs& args, std::ostream& out) {
  std::string code = args.code;
  std::string error;
  if (!args.codeFile.empty()) {
    auto text = platform::ReadTextFile(args.codeFile, &error);
    if (!text) return Refuse("cannot read code: " + error);
    code = *text;
  }
  app::SharedLevelOpening opening(code);
  if (opening.refused()) return Refuse(opening.error());
  const fs::path dataDir = ImportDataDir(args);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return Refuse("cannot create data folder '" + dataDir.string() + "': " + ec.message());
  // The replay plays in a folder of its own: its win must not advance the
  // player's saved level.
  TemporaryFolder scratch("sandblobs-import", &error);
  if (!scratch.ok()) return Refuse("cannot make a folder for the replay: " + error);
  const editor::Proof& proof = opening.shared()->proof;
  auto gl = platform::HeadlessGl::Create(proof.screenWidth, proof.screenHeight, &error);
  if (!gl) return Refuse("headless GL: " + error);
  {
    platform::Engine engine(opening.ReplayConfig(scratch.path(), ContentDir(args)));
    gl->AttachTo(engine);
    if (opening.Start(engine)) {
      while (!opening.Step()) {
      }
    }
    engine.Shutdown();
  }
  const app::ProofReplay& replay = opening.replay();
  if (!replay.error.empty()) return Refuse(replay.error);
  nlohmann::ordered_json line;
  line["name"] = opening.shared()->name;
  line["won"] = replay.won;
  line["frame"] = replay.frame;
  const std::string told = opening.Finish(dataDir);
  if (!replay.won) {
    line["reason"] = "its proof does not win the level: it was not kept";
    out << JsonLine(line) << "\n";
    return 1;
  }
  if (!opening.kept()) {
    std::fprintf(stderr, "sandblobs-cli: %s\n", told.c_str());
    return 1;
  }
  line["file"] = opening.kept()->file.string();
  out << JsonLine(line) << "\n";
  return 0;
}

}  // namespace sb::tools
