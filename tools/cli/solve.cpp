#include "cli/solve.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "cli/levels.h"
#include "cli/start_level.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "hints/hint_player.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;
// How long a run waits for the start screen and the hint to be offered.
constexpr double kStartSeconds = 10.0;
constexpr int kFingerId = 1;
// A Descent solution is dug as a player digs a shaft taller than the
// screen: the finger keeps this many pixels inside the screen's edge, lifts
// where its way leaves the screen, and goes on once the camera, following
// the blobs down, shows this much more of the way.
constexpr float kEdgeMargin = 40.0f;
constexpr float kResumeLookahead = 1.5f;

// One fresh game: an engine with the play scene on the shared headless GL
// context, the screen not drawn.
class Game {
 public:
  static std::unique_ptr<Game> Start(const fs::path& dataDir, const fs::path& content, platform::HeadlessGl& gl,
                                     const SolveGameHook& onGame, const char* run, std::string* error) {
    auto game = std::unique_ptr<Game>(new Game());
    platform::EngineConfig config;
    config.screen = {gl.width(), gl.height()};
    config.dataDirectory = dataDir;
    config.contentDirectory = content;
    game->engine_ = std::make_unique<platform::Engine>(config);
    gl.AttachTo(*game->engine_);
    game->engine_->SetDrawing(false);
    game->screenSize_ = vec2(static_cast<float>(gl.width()), static_cast<float>(gl.height()));
    if (onGame) onGame(*game->engine_, run);
    auto scene = app::BuildPlayScene(*game->engine_, error);
    if (!scene) return nullptr;
    game->scene_ = std::move(*scene);
    return game;
  }
  ~Game() {
    if (engine_) engine_->Shutdown();
  }

  /// Runs one frame of 1/60 s.
  void Frame() {
    engine_->Frame(kFrame);
    ++frames_;
  }
  /// Game seconds since the start: the start of the next frame.
  double now() const { return static_cast<double>(frames_) * kFrame; }
  app::PlayScene& scene() { return *scene_; }
  platform::Input& input() { return engine_->input(); }
  vec2 screenSize() const { return screenSize_; }
  bool hasScreens() const { return scene_->refs.master->uiManager != nullptr; }
  std::string screen() const { return hasScreens() ? scene_->refs.master->uiManager->CurrentScreen() : "none"; }
  bool hintTaken() const { return scene_->refs.master->hintTaken; }
  const hints::HintPlayer& hintPlayer() const { return *scene_->refs.hintPlayer; }
  int wins() const { return scene_->wins(); }

 private:
  Game() = default;
  std::unique_ptr<platform::Engine> engine_;
  std::optional<app::PlayScene> scene_;
  vec2 screenSize_{0.0f};
  long frames_ = 0;
};

// The simulated finger: world points on the plane z = 0 become screen
// pixels through the main camera at the moment of each event. A player can
// touch only the screen: the first event outside it is kept (`offScreen`),
// and the run fails with it.
class Finger {
 public:
  Finger(platform::Input& input, vec2 screenSize) : input_(input), screenSize_(screenSize) {}
  void Down(vec2 world) { input_.FingerDown(kFingerId, ToScreen(world)); }
  void Move(vec2 world) { input_.FingerMove(kFingerId, ToScreen(world)); }
  void Up(vec2 world) { input_.FingerUp(kFingerId, ToScreen(world)); }
  /// True when `world` is on the screen, at least `margin` pixels inside it.
  bool Sees(vec2 world, float margin) const {
    platform::Camera* cam = platform::Camera::Main();
    if (!cam) return true;
    const vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
    return s.x >= margin && s.y >= margin && s.x <= screenSize_.x - margin && s.y <= screenSize_.y - margin;
  }
  bool wentOffScreen() const { return wentOffScreen_; }
  vec2 offScreen() const { return offScreen_; }

 private:
  vec2 ToScreen(vec2 world) {
    platform::Camera* cam = platform::Camera::Main();
    if (!cam) return world;
    const vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
    if (!wentOffScreen_ && (s.x < 0.0f || s.y < 0.0f || s.x > screenSize_.x || s.y > screenSize_.y)) {
      wentOffScreen_ = true;
      offScreen_ = world;
    }
    return vec2(s.x, s.y);
  }
  platform::Input& input_;
  vec2 screenSize_;
  bool wentOffScreen_ = false;
  vec2 offScreen_{0.0f};
};

// A finger's way along one stroke: down on its first point, then one move
// per frame of at most speed / 60 along the points, then up.
class StrokeTrace {
 public:
  explicit StrokeTrace(const std::vector<vec2>& points) : points_(points), at_(points.front()) {}
  vec2 at() const { return at_; }
  bool finished() const { return next_ >= points_.size(); }
  /// Moves by `budget` world units along the stroke.
  void Advance(float budget) {
    while (budget > 0.0f && next_ < points_.size()) {
      const vec2 d = points_[next_] - at_;
      const float len = Length(d);
      if (len <= budget) {
        at_ = points_[next_++];
        budget -= len;
      } else {
        at_ += d * (budget / len);
        budget = 0.0f;
      }
    }
  }

 private:
  const std::vector<vec2>& points_;
  vec2 at_;
  size_t next_ = 1;
};

struct Outcome {
  bool won = false;
  double seconds = 0.0;
  std::string reason;
  /// A hint stroke that the finger traced to its end without finishing it.
  std::optional<int> unfinishedStroke;
};

// Taps play as soon as the start screen shows; true once the in-game screen
// is up. A scene without screens takes the tap after its first frame.
bool TapPlay(Game& game) {
  if (game.now() <= 0.0) return false;  // the level starts in the first frame
  if (!game.hasScreens()) {
    game.scene().play();
    return true;
  }
  if (game.screen() == "start") game.scene().play();
  return game.screen() == "ingame";
}

// Where the finger would be `distance` further along its stroke.
vec2 Ahead(const StrokeTrace& trace, float distance) {
  StrokeTrace ahead = trace;
  ahead.Advance(distance);
  return ahead.at();
}

// The solution run (see solve.h).
Outcome PlaySolution(Game& game, GameType type, const std::vector<TracedStroke>& strokes) {
  enum class Step { Play, Hint, WaitStroke, Trace, WaitView, Lift, WaitWin };
  Step step = Step::Play;
  Finger finger(game.input(), game.screenSize());
  const bool descent = type == GameType::Descent;
  const float perFrame = kTraceSpeed * static_cast<float>(kFrame);
  double inputStart = -1.0;
  double readyAt = 0.0;  // Descent: when the current stroke may begin
  size_t stroke = 0;
  std::optional<StrokeTrace> trace;
  bool traceStarted = false;

  while (true) {
    const double now = game.now();
    if (inputStart < 0.0 && now > kStartSeconds) {
      return {false, 0.0,
              step == Step::Play ? "the start screen never took the tap on play"
                                 : "the in-game screen never offered the hint"};
    }
    if (inputStart >= 0.0 && now - inputStart > kSolveSeconds) {
      std::string where;
      if (step == Step::WaitWin) {
        where = strokes.size() == 1 ? std::string("after its stroke was traced")
                                    : "after all " + std::to_string(strokes.size()) + " strokes were traced";
      } else if (step == Step::WaitView) {
        where = "while waiting for the camera to show the way of stroke " + std::to_string(stroke);
      } else if (step == Step::WaitStroke && !descent) {
        where = "while waiting for stroke " + std::to_string(stroke) + " to be shown";
      } else {
        where = "while tracing stroke " + std::to_string(stroke);
      }
      char buf[64];
      std::snprintf(buf, sizeof buf, "not won within %.0f s ", kSolveSeconds);
      return {false, 0.0, buf + where};
    }

    switch (step) {
      case Step::Play:
        if (TapPlay(game)) {
          if (descent) {
            inputStart = now;
            readyAt = now + (strokes.empty() ? 0.0 : strokes[0].delay);
            step = strokes.empty() ? Step::WaitWin : Step::WaitStroke;
          } else {
            step = Step::Hint;
          }
        }
        break;
      case Step::Hint:
        game.scene().hint();
        if (game.hintTaken()) {
          inputStart = now;
          step = Step::WaitStroke;
        }
        break;
      case Step::WaitStroke: {
        const bool shown = descent
                               ? now + 1e-9 >= readyAt && finger.Sees(strokes[stroke].points.front(), kEdgeMargin)
                               : game.hintPlayer().strokeActive && game.hintPlayer().index == static_cast<int>(stroke);
        if (shown) {
          trace.emplace(strokes[stroke].points);
          finger.Down(trace->at());
          traceStarted = false;
          step = Step::Trace;
        }
        break;
      }
      case Step::Trace:
        if (!descent && game.hintPlayer().digActive) traceStarted = true;
        if (descent && !finger.Sees(Ahead(*trace, perFrame), kEdgeMargin)) {
          // The way on leaves the screen: lift, and wait for the camera.
          finger.Up(trace->at());
          step = Step::WaitView;
          break;
        }
        trace->Advance(perFrame);
        finger.Move(trace->at());
        if (trace->finished()) step = Step::Lift;
        break;
      case Step::WaitView:
        if (finger.Sees(Ahead(*trace, kResumeLookahead), kEdgeMargin)) {
          finger.Down(trace->at());
          step = Step::Trace;
        }
        break;
      case Step::Lift:
        finger.Up(trace->at());
        if (!descent && game.hintPlayer().strokeActive && game.hintPlayer().index == static_cast<int>(stroke)) {
          // The finger went the whole way, yet the stroke is still shown.
          return {false, 0.0,
                  "hint stroke " + std::to_string(stroke) + " was traced to its end but not finished" +
                      (traceStarted ? "" : " (the touch on its first point did not start the trace)"),
                  static_cast<int>(stroke)};
        }
        ++stroke;
        if (stroke < strokes.size()) {
          readyAt = now + strokes[stroke].delay;
          step = Step::WaitStroke;
        } else {
          step = Step::WaitWin;
        }
        break;
      case Step::WaitWin:
        break;
    }
    if (finger.wentOffScreen()) {
      const vec2 off = finger.offScreen();
      const platform::Camera* cam = platform::Camera::Main();
      const vec2 size = game.screenSize();
      const float centre = cam ? cam->ScreenToWorldPoint(vec3(size * 0.5f, 10.0f)).y : 0.0f;
      char buf[160];
      std::snprintf(buf, sizeof buf, "stroke %zu touches (%.2f, %.2f), outside the screen (its centre at y %.2f)",
                    std::min(stroke, strokes.size() - 1), off.x, off.y, centre);
      return {false, 0.0, buf};
    }

    game.Frame();
    if (game.wins() > 0) {
      if (inputStart < 0.0) return {false, 0.0, "won before the hint was taken"};
      return {true, game.now() - inputStart, ""};
    }
  }
}

// The no-input run: play, then no touch for kNoInputSeconds. Returns the
// seconds after play of a win, or nullopt when the level stayed unwon;
// *problem is set when play was never taken.
std::optional<double> PlayNoInput(Game& game, std::string* problem) {
  double playedAt = -1.0;
  while (true) {
    const double now = game.now();
    if (playedAt < 0.0) {
      if (now > kStartSeconds) {
        *problem = "the start screen never took the tap on play";
        return std::nullopt;
      }
      if (TapPlay(game)) playedAt = now;
    } else if (now - playedAt >= kNoInputSeconds) {
      return std::nullopt;
    }
    game.Frame();
    if (game.wins() > 0) return game.now() - std::max(playedAt, 0.0);
  }
}

double Rounded(double s) { return std::round(s * 100.0) / 100.0; }

class Validator {
 public:
  Validator(fs::path content, fs::path dataRoot, bool ownDataDir, platform::HeadlessGl& gl, SolveGameHook onGame)
      : content_(std::move(content)),
        dataRoot_(std::move(dataRoot)),
        ownDataDir_(ownDataDir),
        gl_(gl),
        onGame_(std::move(onGame)) {
    catalogue_.Awake();
  }

  int catalogueSize() const { return static_cast<int>(catalogue_.levelName.size()); }

  /// Validates level number `level`; fills `line`. False when it failed;
  /// *fatal is set for bad input that stops the whole command.
  bool Validate(int level, nlohmann::ordered_json& line, std::string* fatal) {
    line["level"] = level;
    const int index = catalogue_.CatalogueIndex(level);
    if (index < 0) {
      line["won"] = false;
      line["seconds"] = nullptr;
      line["reason"] = "level " + std::to_string(level) + " has no catalogue entry";
      return false;
    }
    const std::string& name = catalogue_.levelName[static_cast<size_t>(index)];
    line["name"] = name;
    auto fail = [&](const std::string& reason) {
      line["won"] = false;
      line["seconds"] = nullptr;
      line["reason"] = reason;
      return false;
    };

    const level::LevelResult record = level::LoadLevelAsset(platform::AssetStore(content_), name);
    if (!record.ok()) return fail(record.error);
    const GameType type = record.level->gameType;
    line["type"] = std::string(ToString(type));
    std::string error;
    const std::vector<TracedStroke> strokes = TracedStrokes(*record.level, &error);
    if (!error.empty()) return fail(error);
    if (strokes.empty()) {
      return fail(type == GameType::Descent ? "a Descent level needs its solution strokes (group \"Solution\")"
                                            : "the level has no hint strokes");
    }

    std::unique_ptr<Game> game = NewGame(level, "solve", fatal);
    if (!game) return fail(*fatal);
    const Outcome solved = PlaySolution(*game, type, strokes);
    game.reset();

    game = NewGame(level, "idle", fatal);
    if (!game) return fail(*fatal);
    std::string problem;
    const std::optional<double> idleWin = PlayNoInput(*game, &problem);
    game.reset();

    const bool passed = solved.won && !idleWin && problem.empty();
    line["won"] = passed;
    line["seconds"] = solved.won ? nlohmann::ordered_json(Rounded(solved.seconds)) : nlohmann::ordered_json(nullptr);
    if (!solved.won) {
      line["reason"] = solved.reason;
      if (solved.unfinishedStroke) line["unfinishedStroke"] = *solved.unfinishedStroke;
    } else if (idleWin) {
      line["reason"] = "won with no input";
    } else if (!problem.empty()) {
      line["reason"] = "no-input run: " + problem;
    }
    if (idleWin) {
      line["wonWithoutInput"] = true;
      line["noInputSeconds"] = Rounded(*idleWin);
    }
    return passed;
  }

 private:
  // A fresh game whose save file holds `level`.
  std::unique_ptr<Game> NewGame(int level, const char* run, std::string* fatal) {
    fs::path dir = dataRoot_;
    if (ownDataDir_) {
      dir = dataRoot_ / (std::to_string(level) + "-" + run);
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      *fatal = "cannot create data folder '" + dir.string() + "': " + ec.message();
      return nullptr;
    }
    if (!WriteStartLevel(dir, level, fatal)) return nullptr;
    std::string error;
    auto game = Game::Start(dir, content_, gl_, onGame_, run, &error);
    if (!game) *fatal = error;
    return game;
  }

  fs::path content_;
  fs::path dataRoot_;
  bool ownDataDir_;
  platform::HeadlessGl& gl_;
  SolveGameHook onGame_;
  level::LevelManager catalogue_;
};

}  // namespace

int SolveLevels(const CliArgs& args, std::ostream& out, const SolveGameHook& onGame) {
  const bool ownDataDir = args.dataDir.empty();
  const fs::path dataRoot = ownDataDir ? fs::temp_directory_path() / ("sandblobs-solve-" + std::to_string(::getpid()))
                                       : fs::path(args.dataDir);
  const fs::path content = args.contentDir.empty() ? platform::AssetStore::DefaultRoot() : fs::path(args.contentDir);

  std::string error;
  auto gl = platform::HeadlessGl::Create(kScreenWidth, kScreenHeight, &error);
  if (!gl) {
    std::fprintf(stderr, "sandblobs-cli: headless GL: %s\n", error.c_str());
    return 1;
  }
  Validator validator(content, dataRoot, ownDataDir, *gl, onGame);
  std::vector<int> levels;
  if (args.all) {
    for (int n = 1; n <= validator.catalogueSize(); ++n) levels.push_back(n);
  } else {
    levels.push_back(*args.level);
  }

  int status = 0;
  for (int level : levels) {
    nlohmann::ordered_json line;
    std::string fatal;
    if (!validator.Validate(level, line, &fatal)) status = 1;
    if (!fatal.empty()) {
      std::fprintf(stderr, "sandblobs-cli: %s\n", fatal.c_str());
      status = 2;
      break;
    }
    out << JsonLine(line) << std::endl;
  }
  if (ownDataDir) {
    std::error_code ec;
    fs::remove_all(dataRoot, ec);
  }
  return status;
}

}  // namespace sb::tools
