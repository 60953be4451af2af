#include "cli/finger_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;

std::unique_ptr<platform::Engine> HeadlessEngine(platform::HeadlessGl& gl, const fs::path& dataDir,
                                                 const fs::path& content) {
  platform::EngineConfig config;
  config.screen = {gl.width(), gl.height()};
  config.dataDirectory = dataDir;
  config.contentDirectory = content;
  auto engine = std::make_unique<platform::Engine>(config);
  gl.AttachTo(*engine);
  engine->SetDrawing(false);
  return engine;
}

std::unique_ptr<Game> Game::Start(const fs::path& dataDir, const fs::path& content, platform::HeadlessGl& gl,
                                  const SolveGameHook& onGame, const char* run, std::string* error) {
  auto game = std::unique_ptr<Game>(new Game());
  game->engine_ = HeadlessEngine(gl, dataDir, content);
  game->screenSize_ = vec2(static_cast<float>(gl.width()), static_cast<float>(gl.height()));
  if (onGame) onGame(*game->engine_, run);
  auto scene = app::BuildPlayScene(*game->engine_, error);
  if (!scene) return nullptr;
  game->scene_ = std::move(*scene);
  return game;
}

int Game::pairedBlue() const {
  int n = 0;
  for (const physics::Blob* b : physics::PhysicsManager::blobs) {
    if (b->color == ElementColor::Blue && b->state == PairingState::Paired) ++n;
  }
  return n;
}

namespace {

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
  /// A press and a release at a screen pixel (a tap on the interface).
  void Press(vec2 pixel) { input_.FingerDown(kFingerId, pixel); }
  void Release(vec2 pixel) { input_.FingerUp(kFingerId, pixel); }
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

// Where the finger would be `distance` further along its stroke.
vec2 Ahead(const StrokeTrace& trace, float distance) {
  StrokeTrace ahead = trace;
  ahead.Advance(distance);
  return ahead.at();
}

}  // namespace

bool TapPlay(Game& game) {
  if (game.now() <= 0.0) return false;  // the level starts in the first frame
  if (!game.hasScreens()) {
    game.scene().play();
    return true;
  }
  if (game.screen() == "start") game.scene().play();
  return game.screen() == "ingame";
}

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
    bool tapping = false;  // the finger is down on the start screen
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
        case Step::Play: {
          if (now > 0.0) finger.Played(now);
          bool played = false;
          if (pace.tapWithFinger && game.hasScreens()) {
            // Down in the frame the start screen shows, up in the next.
            const vec2 centre = game.screenSize() * 0.5f;
            if (tapping) {
              finger.Release(centre);
              played = true;
            } else if (now > 0.0 && game.screen() == "start") {
              finger.Press(centre);
              tapping = true;
            }
          } else {
            played = TapPlay(game);
          }
          if (played) {
            if (descent) {
              inputStart = now;
              readyAt = now + (strokes.empty() ? 0.0 : WaitBefore(strokes[0], pace));
              step = strokes.empty() ? Step::WaitWin : Step::WaitStroke;
            } else {
              step = Step::Hint;
            }
          }
          break;
        }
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

}  // namespace sb::tools
