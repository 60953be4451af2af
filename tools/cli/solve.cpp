#include "cli/solve.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "cli/levels.h"
#include "cli/solve_difficulty.h"
#include "cli/solve_layout.h"
#include "cli/solve_strokes.h"
#include "cli/start_level.h"
#include "game/game_descent.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "hints/hint_player.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_query.h"
#include "terrain/sdf_read_write.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;
constexpr int kTallScreenHeight = 2376;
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
  platform::Engine& engine() { return *engine_; }
  vec2 screenSize() const { return screenSize_; }
  bool hasScreens() const { return scene_->refs.master->uiManager != nullptr; }
  std::string screen() const { return hasScreens() ? scene_->refs.master->uiManager->CurrentScreen() : "none"; }
  bool hintTaken() const { return scene_->refs.master->hintTaken; }
  const hints::HintPlayer& hintPlayer() const { return *scene_->refs.hintPlayer; }
  int wins() const { return scene_->wins(); }
  /// Blue blobs paired so far (what a Descent level counts).
  int pairedBlue() const {
    int n = 0;
    for (const physics::Blob* b : physics::PhysicsManager::blobs) {
      if (b->color == ElementColor::Blue && b->state == PairingState::Paired) ++n;
    }
    return n;
  }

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
// and the run fails with it. The finger keeps what it did as a runner
// script (script.h), so that a run that should not have won can be played
// again with `sandblobs-cli run --script`.
class Finger {
 public:
  Finger(platform::Input& input, vec2 screenSize, float speed)
      : input_(input), screenSize_(screenSize), speed_(speed) {}
  void Down(vec2 world, double now) {
    input_.FingerDown(kFingerId, ToScreen(world));
    script_.push_back({{"t", Rounded6(now)}, {"do", "touch"}, {"phase", "began"}, {"x", world.x}, {"y", world.y}});
    way_ = nlohmann::json::array();
    way_.push_back({world.x, world.y});
    downAt_ = now;
  }
  void Move(vec2 world) { input_.FingerMove(kFingerId, ToScreen(world)); }
  /// Marks a corner of the way that the finger has just passed.
  void Corner(vec2 world) { way_.push_back({world.x, world.y}); }
  void Up(vec2 world, double now) {
    input_.FingerUp(kFingerId, ToScreen(world));
    way_.push_back({world.x, world.y});
    script_.push_back({{"t", Rounded6(downAt_ + kFrame)}, {"do", "drag"}, {"to", way_}, {"speed", speed_}});
    script_.push_back({{"t", Rounded6(now)}, {"do", "touch"}, {"phase", "ended"}, {"x", world.x}, {"y", world.y}});
  }
  void Played(double now) {
    if (script_.empty()) script_.push_back({{"t", Rounded6(now)}, {"do", "play"}});
  }
  const nlohmann::json& script() const { return script_; }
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
  static double Rounded6(double t) { return std::round(t * 1e6) / 1e6; }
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
  float speed_;
  bool wentOffScreen_ = false;
  vec2 offScreen_{0.0f};
  nlohmann::json script_ = nlohmann::json::array();
  nlohmann::json way_;
  double downAt_ = 0.0;
};

// A finger's way along one stroke: down on its first point, then one move
// per frame of at most speed / 60 along the points, then up.
class StrokeTrace {
 public:
  explicit StrokeTrace(std::vector<vec2> points) : points_(std::move(points)), at_(points_.front()) {}
  vec2 at() const { return at_; }
  bool finished() const { return next_ >= points_.size(); }
  /// Moves by `budget` world units along the stroke; `corner` is called with
  /// each point of the stroke passed on the way.
  void Advance(float budget, const std::function<void(vec2)>& corner = {}) {
    while (budget > 0.0f && next_ < points_.size()) {
      const vec2 d = points_[next_] - at_;
      const float len = Length(d);
      if (len <= budget) {
        at_ = points_[next_++];
        budget -= len;
        if (corner && next_ < points_.size()) corner(at_);
      } else {
        at_ += d * (budget / len);
        budget = 0.0f;
      }
    }
  }

 private:
  std::vector<vec2> points_;
  vec2 at_;
  size_t next_ = 1;
};

struct Outcome {
  bool won = false;
  double seconds = 0.0;
  std::string reason;
  /// A hint stroke that the finger traced to its end without finishing it.
  std::optional<int> unfinishedStroke;
  /// What the finger did, as a runner script.
  nlohmann::json script;
};

// How a run draws its strokes.
struct Pace {
  /// Tap the hint and trace each stroke once it is shown (the world waits
  /// while a stroke is shown); otherwise the strokes are drawn freely.
  bool hint = false;
  float speed = kTraceSpeed;
  /// Drawn freely: the player's gap before each stroke, or below 0 each
  /// stroke's own delay (see WaitBefore).
  float gap = -1.0f;
};

// Drawn freely, a stroke waits the player's gap; a stroke whose own delay is
// longer than a human gap waits that long (the player waits for what the
// solution waits for).
double WaitBefore(const PlannedStroke& stroke, const Pace& pace) {
  if (pace.gap < 0.0f) return stroke.delay;
  return stroke.delay > kHumanGapMax ? stroke.delay : pace.gap;
}

// The world points of `stroke` at this moment (fractions of the screen for
// a stroke on the view).
std::vector<vec2> Place(const PlannedStroke& stroke, vec2 screenSize) {
  if (!stroke.onView) return stroke.points;
  platform::Camera* cam = platform::Camera::Main();
  std::vector<vec2> out;
  for (vec2 f : stroke.points) {
    const vec3 w = cam ? cam->ScreenToWorldPoint(vec3(f * screenSize, 10.0f)) : vec3(f, 0.0f);
    out.push_back(vec2(w.x, w.y));
  }
  return out;
}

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

// A run that draws strokes (see solve.h): the hint run, a real-time run, a
// naive, scribble or twist run.
Outcome PlayStrokes(Game& game, const std::vector<PlannedStroke>& strokes, const Pace& pace) {
  enum class Step { Play, Hint, WaitStroke, Trace, WaitView, Lift, WaitWin };
  Step step = Step::Play;
  Finger finger(game.input(), game.screenSize(), pace.speed);
  const bool descent = !pace.hint;  // drawn freely, as a Descent level always is
  const float perFrame = pace.speed * static_cast<float>(kFrame);
  auto corner = [&finger](vec2 p) { finger.Corner(p); };
  Outcome result = [&]() -> Outcome {
    double inputStart = -1.0;
    double readyAt = 0.0;  // Descent: when the current stroke may begin
    size_t stroke = 0;
    std::optional<StrokeTrace> trace;
    bool traceStarted = false;

    while (true) {
      const double now = game.now();
      if (inputStart < 0.0 && now > kStartSeconds) {
        return {false,
                0.0,
                step == Step::Play ? "the start screen never took the tap on play"
                                   : "the in-game screen never offered the hint",
                {},
                {}};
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
        if (level::LevelManager::data && level::LevelManager::data->gameType == GameType::Descent) {
          where += " (" + std::to_string(game.pairedBlue()) + " blue blobs paired)";
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "not won within %.0f s ", kSolveSeconds);
        return {false, 0.0, buf + where, {}, {}};
      }

      switch (step) {
        case Step::Play:
          if (now > 0.0) finger.Played(now);
          if (TapPlay(game)) {
            if (descent) {
              inputStart = now;
              readyAt = now + (strokes.empty() ? 0.0 : WaitBefore(strokes[0], pace));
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
          const bool ready = !descent || now + 1e-9 >= readyAt;
          std::vector<vec2> points;
          if (ready) points = Place(strokes[stroke], game.screenSize());
          const bool shown =
              descent ? ready && finger.Sees(points.front(), kEdgeMargin)
                      : game.hintPlayer().strokeActive && game.hintPlayer().index == static_cast<int>(stroke);
          if (shown) {
            trace.emplace(std::move(points));
            finger.Down(trace->at(), now);
            traceStarted = false;
            step = Step::Trace;
          }
          break;
        }
        case Step::Trace:
          if (!descent && game.hintPlayer().digActive) traceStarted = true;
          if (descent && !finger.Sees(Ahead(*trace, perFrame), kEdgeMargin)) {
            // The way on leaves the screen: lift, and wait for the camera.
            finger.Up(trace->at(), now);
            step = Step::WaitView;
            break;
          }
          trace->Advance(perFrame, corner);
          finger.Move(trace->at());
          if (trace->finished()) step = Step::Lift;
          break;
        case Step::WaitView:
          if (finger.Sees(Ahead(*trace, kResumeLookahead), kEdgeMargin)) {
            finger.Down(trace->at(), now);
            step = Step::Trace;
          }
          break;
        case Step::Lift:
          finger.Up(trace->at(), now);
          if (!descent && game.hintPlayer().strokeActive && game.hintPlayer().index == static_cast<int>(stroke)) {
            // The finger went the whole way, yet the stroke is still shown.
            return {false,
                    0.0,
                    "hint stroke " + std::to_string(stroke) + " was traced to its end but not finished" +
                        (traceStarted ? "" : " (the touch on its first point did not start the trace)"),
                    static_cast<int>(stroke),
                    {}};
          }
          ++stroke;
          if (stroke < strokes.size()) {
            readyAt = now + WaitBefore(strokes[stroke], pace);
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
        return {false, 0.0, buf, {}, {}};
      }

      game.Frame();
      if (game.wins() > 0) {
        if (inputStart < 0.0) return {false, 0.0, "won before the hint was taken", {}, {}};
        return {true, game.now() - inputStart, "", {}, {}};
      }
    }
  }();
  result.script = finger.script();
  return result;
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

nlohmann::ordered_json DifficultyJson(const Difficulty& d) {
  nlohmann::ordered_json out;
  out["figure"] = d.Figure();
  out["strokes"] = d.strokes;
  out["bends"] = d.bends;
  out["ideas"] = d.ideas;
  if (d.pairings > 0.0) out["pairings"] = Rounded(d.pairings);
  out["tightness"] = d.tightness ? nlohmann::ordered_json(Rounded(*d.tightness)) : nlohmann::ordered_json();
  out["luck"] = d.luck ? nlohmann::ordered_json(Rounded(*d.luck)) : nlohmann::ordered_json();
  return out;
}

// A world rectangle spanning the screen rectangle [lo, hi] (pixels).
WorldRect ScreenToWorld(const platform::Camera& cam, vec2 lo, vec2 hi) {
  const vec3 a = cam.ScreenToWorldPoint(vec3(lo, 10.0f));
  const vec3 b = cam.ScreenToWorldPoint(vec3(hi, 10.0f));
  return {glm::min(vec2(a), vec2(b)), glm::max(vec2(a), vec2(b))};
}

bool UnderNamed(const platform::Node* node, std::string_view name) {
  for (; node; node = node->parent()) {
    if (node->name == name) return true;
  }
  return false;
}

// What the layout check needs from a game at one screen shape: the start
// screen's panels while it shows, then, once play is tapped and the terrain
// is made, the camera's view and the rock.
bool LayoutFacts(Game& game, LayoutView* view, std::string* problem) {
  while (game.now() < kStartSeconds && game.hasScreens() && game.screen() != "start") game.Frame();
  if (game.hasScreens() && game.screen() != "start") {
    *problem = "the start screen never showed";
    return false;
  }
  platform::Camera* cam = platform::Camera::Main();
  if (!cam) {
    *problem = "no camera";
    return false;
  }
  for (const platform::UiControlInfo& c : platform::DescribeInterface(game.engine().scene())) {
    if (c.kind != "image" || !UnderNamed(c.node, "ScreenIn")) continue;
    const platform::Canvas* canvas = platform::FindCanvas(*c.node);
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    view->panels.push_back(ScreenToWorld(*cam, c.canvasRect.min * scale, c.canvasRect.max * scale));
  }
  while (game.now() < kStartSeconds && !TapPlay(game)) game.Frame();
  for (int i = 0; i < 5; ++i) game.Frame();  // the terrain's copy for the contacts is filled
  view->view = ScreenToWorld(*cam, vec2(0.0f), game.screenSize());
  return true;
}

// A content folder like `content` in which the level file `name` has the
// twist's elements switched off; removed with the object.
class TwistContent {
 public:
  TwistContent(const fs::path& content, const std::string& name, const level::LevelTwist& twist, const fs::path& dir,
               std::string* error)
      : dir_(dir) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_ / "levels", ec);
    if (ec) {
      *error = "cannot create '" + dir_.string() + "': " + ec.message();
      return;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content, ec)) {
      if (e.path().filename() != "levels") fs::create_symlink(fs::absolute(e.path()), dir_ / e.path().filename(), ec);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content / "levels", ec)) {
      if (e.path().stem() != name)
        fs::create_symlink(fs::absolute(e.path()), dir_ / "levels" / e.path().filename(), ec);
    }
    const fs::path file = content / "levels" / (name + ".json");
    std::string readError;
    const auto text = platform::ReadTextFile(file, &readError);
    if (!text) {
      *error = readError;
      return;
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    // The loader has checked every path ("Group/index", the group's first
    // of its name).
    for (const std::string& path : twist.without) {
      const size_t slash = path.rfind('/');
      for (auto& group : doc["tree"]["children"]) {
        if (group.value("name", "") != path.substr(0, slash)) continue;
        group["children"][std::stoul(path.substr(slash + 1))]["active"] = false;
        break;
      }
    }
    const std::string out = doc.dump(1);
    if (!platform::WriteFileAtomic(dir_ / "levels" / (name + ".json"), platform::Bytes(out.begin(), out.end()),
                                   &readError)) {
      *error = readError;
    }
  }
  ~TwistContent() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

class Validator {
 public:
  Validator(fs::path content, fs::path dataRoot, bool ownDataDir, platform::HeadlessGl& gl, SolveGameHook onGame,
            std::vector<std::string> checks, int scribbles)
      : content_(std::move(content)),
        dataRoot_(std::move(dataRoot)),
        ownDataDir_(ownDataDir),
        gl_(gl),
        onGame_(std::move(onGame)),
        checks_(std::move(checks)),
        scribbles_(scribbles) {
    catalogue_.Awake();
  }

  int catalogueSize() const { return static_cast<int>(catalogue_.levelName.size()); }
  /// The intro, then the looping levels twice: every level the catalogue
  /// plays with its own rules.
  int levelsToCheck() const { return catalogue_.nbLevelIntro + 2 * catalogue_.nbLevelLooping; }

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
    const level::LevelData& data = *record.level;
    const GameType type = data.gameType;
    const bool descent = type == GameType::Descent;
    line["type"] = std::string(ToString(type));
    std::string error;
    const std::vector<TracedStroke> strokes = TracedStrokes(data, &error);
    if (!error.empty()) return fail(error);
    if (strokes.empty()) {
      return fail(descent ? "a Descent level needs its solution strokes (group \"Solution\")"
                          : "the level has no hint strokes");
    }
    const bool afterIntro = index >= catalogue_.nbLevelIntro;
    Difficulty difficulty = LevelDifficulty(data, strokes, game::DescentBlobsNeeded(level, &data));
    std::vector<std::string> failures;
    nlohmann::ordered_json scripts;
    line["won"] = false;

    if (On("hint")) {
      std::unique_ptr<Game> game = NewGame(level, "hint", content_, fatal);
      if (!game) return fail(*fatal);
      const Outcome solved = PlayStrokes(*game, Planned(strokes), Pace{!descent, kTraceSpeed, -1.0f});
      line["seconds"] = solved.won ? nlohmann::ordered_json(Rounded(solved.seconds)) : nlohmann::ordered_json();
      if (!solved.won) {
        failures.push_back("hint run: " + solved.reason);
        if (solved.unfinishedStroke) line["unfinishedStroke"] = *solved.unfinishedStroke;
      }
    }
    if (On("realtime")) {
      nlohmann::ordered_json runs = nlohmann::ordered_json::array();
      std::vector<std::optional<double>> seconds;
      for (float speed : kRealTimeSpeeds) {
        for (float gap : {kHumanGapMin, kHumanGapMax}) {
          std::unique_ptr<Game> game = NewGame(level, "realtime", content_, fatal);
          if (!game) return fail(*fatal);
          const Outcome o = PlayStrokes(*game, Planned(strokes), Pace{false, speed, gap});
          seconds.push_back(o.won ? std::optional<double>(o.seconds) : std::nullopt);
          runs.push_back({{"speed", Rounded(speed)},
                          {"gap", Rounded(gap)},
                          {"seconds", o.won ? nlohmann::ordered_json(Rounded(o.seconds)) : nlohmann::ordered_json()}});
          if (!o.won) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "real-time run at %.0f units/s with gaps of %.1f s: ", speed, gap);
            failures.push_back(buf + o.reason);
          }
        }
      }
      line["realTime"] = runs;
      difficulty.tightness = Tightness(seconds, kSolveSeconds);
    }
    if (On("idle")) {
      std::unique_ptr<Game> game = NewGame(level, "idle", content_, fatal);
      if (!game) return fail(*fatal);
      std::string problem;
      const std::optional<double> idleWin = PlayNoInput(*game, &problem);
      line["idle"] = idleWin ? "won" : "not won";
      if (idleWin) {
        failures.push_back("won with no input");
        line["wonWithoutInput"] = true;
        line["noInputSeconds"] = Rounded(*idleWin);
      } else if (!problem.empty()) {
        failures.push_back("no-input run: " + problem);
      }
    }
    if (On("naive") && afterIntro) {
      std::vector<PlannedStroke> naive = NaiveStrokes(data);
      std::vector<std::pair<std::string, std::vector<PlannedStroke>>> orders = {{"naive", naive}};
      if (naive.size() > 1) orders.push_back({"naive reversed", {naive.rbegin(), naive.rend()}});
      nlohmann::ordered_json results = nlohmann::ordered_json::array();
      for (const auto& [what, plan] : orders) {
        if (plan.empty()) continue;
        std::unique_ptr<Game> game = NewGame(level, "naive", content_, fatal);
        if (!game) return fail(*fatal);
        const Outcome o = PlayStrokes(*game, plan, Pace{false, kTraceSpeed, -1.0f});
        results.push_back(what + (o.won ? ": won" : ": not won"));
        if (o.won) {
          failures.push_back(what + " digs win (script in \"scripts\")");
          scripts[what] = o.script;
        }
      }
      line["naive"] = results;
    }
    if (On("scribbles") && afterIntro) {
      int won = 0, played = 0;
      nlohmann::ordered_json winners;
      for (int i = 0; i < scribbles_ && won <= kScribblesAllowed; ++i, ++played) {
        std::unique_ptr<Game> game = NewGame(level, "scribble", content_, fatal);
        if (!game) return fail(*fatal);
        const uint32_t seed = static_cast<uint32_t>(1000 * (index + 1) + i);
        const Outcome o =
            PlayStrokes(*game, Scribble(seed, kScribbleStrokes, kScribbleGap), Pace{false, kScribbleSpeed, -1.0f});
        if (o.won) {
          ++won;
          winners["scribble " + std::to_string(seed)] = o.script;
        }
      }
      line["scribbles"] = std::to_string(won) + " of " + std::to_string(played) + " won";
      if (played > 0) difficulty.luck = 0.0 - 3.0 * won / played;  // +0 when none won
      if (won > kScribblesAllowed) {
        failures.push_back(std::to_string(won) + " random scribbles won, more than " +
                           std::to_string(kScribblesAllowed) + " (scripts in \"scripts\")");
        for (auto it = winners.begin(); it != winners.end(); ++it) scripts[it.key()] = it.value();
      }
    }
    if (On("twist")) {
      if (!data.twist) {
        line["twist"] = "none";
      } else {
        std::string twistError;
        const std::vector<TracedStroke> played = TwistStrokes(*data.twist, strokes, &twistError);
        if (!twistError.empty()) return fail(twistError);
        const TwistContent content(content_, name, *data.twist, dataRoot_ / ("twist-content-" + std::to_string(level)),
                                   &twistError);
        if (!twistError.empty()) return fail(twistError);
        std::unique_ptr<Game> game = NewGame(level, "twist", content.dir(), fatal);
        if (!game) return fail(*fatal);
        const Outcome o = PlayStrokes(*game, Planned(played), Pace{false, kTraceSpeed, kHumanGapMin});
        line["twist"] = {{"idea", data.twist->idea}, {"won", o.won}};
        if (o.won) {
          failures.push_back("the twist is skipped: \"" + data.twist->idea + "\", yet won (script in \"scripts\")");
          scripts["twist"] = o.script;
        }
      }
    }
    if (On("spare") && descent) {
      const int needed = game::DescentBlobsNeeded(level, &data);
      const int blue = BlueBlobs(data);
      line["spare"] = {{"blue", blue}, {"needed", needed}};
      if (blue < needed + kSpareBlobs) {
        failures.push_back(std::to_string(blue) + " blue blobs for " + std::to_string(needed) +
                           " pairings: fewer than " + std::to_string(kSpareBlobs) + " to spare");
      }
    }
    if (On("layout")) {
      nlohmann::ordered_json problems = nlohmann::ordered_json::array();
      for (platform::HeadlessGl* gl : {&gl_, TallGl(fatal)}) {
        if (!gl) return fail(*fatal);
        std::unique_ptr<Game> game = NewGame(level, "layout", content_, fatal, gl);
        if (!game) return fail(*fatal);
        LayoutView view;
        view.screen = std::to_string(gl->width()) + "x" + std::to_string(gl->height());
        std::string problem;
        if (!LayoutFacts(*game, &view, &problem)) {
          problems.push_back(view.screen + ": " + problem);
          continue;
        }
        const terrain::SDF_ReadWrite* store = game->scene().refs.terrain.store;
        view.rock = [store](vec2 p) {
          // The field is read more than 0.5 inside the quad's edges.
          p = glm::clamp(p, vec2(-3.4f, -55.4f), vec2(3.4f, 7.4f));
          return store ? store->GetRockSDFValuesAtPoint(p).x : 0.0f;
        };
        for (const std::string& p : LayoutProblems(data, view)) problems.push_back(p);
      }
      line["layout"] = problems.empty() ? nlohmann::ordered_json("ok") : problems;
      for (const auto& p : problems) failures.push_back("layout: " + p.get<std::string>());
    }

    line["difficulty"] = DifficultyJson(difficulty);
    line["won"] = failures.empty();
    if (!line.contains("seconds")) line["seconds"] = nullptr;
    if (!failures.empty()) {
      line["reason"] = failures.front();
      if (failures.size() > 1) line["failures"] = failures;
    }
    if (!scripts.is_null() && !scripts.empty()) line["scripts"] = scripts;
    return failures.empty();
  }

 private:
  bool On(std::string_view check) const {
    return checks_.empty() || std::find(checks_.begin(), checks_.end(), check) != checks_.end();
  }

  // The second screen shape (a taller phone), made on first use.
  platform::HeadlessGl* TallGl(std::string* fatal) {
    if (!tallGl_) {
      std::string error;
      tallGl_ = platform::HeadlessGl::Create(kScreenWidth, kTallScreenHeight, &error);
      if (!tallGl_) *fatal = "headless GL: " + error;
    }
    return tallGl_.get();
  }

  // A fresh game whose save file holds `level`.
  std::unique_ptr<Game> NewGame(int level, const char* run, const fs::path& content, std::string* fatal,
                                platform::HeadlessGl* gl = nullptr) {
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
    auto game = Game::Start(dir, content, gl ? *gl : gl_, onGame_, run, &error);
    if (!game) *fatal = error;
    return game;
  }

  fs::path content_;
  fs::path dataRoot_;
  bool ownDataDir_;
  platform::HeadlessGl& gl_;
  std::unique_ptr<platform::HeadlessGl> tallGl_;
  SolveGameHook onGame_;
  std::vector<std::string> checks_;
  int scribbles_;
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
  Validator validator(content, dataRoot, ownDataDir, *gl, onGame, args.checks, args.scribbles);
  std::vector<int> levels;
  if (args.all) {
    for (int n = 1; n <= validator.levelsToCheck(); ++n) levels.push_back(n);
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
