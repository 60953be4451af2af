#pragma once
// Runs of a level played with a simulated finger in a fresh headless game:
// the level validator's runs (solve.h) and the recorded try of `share`
// (share.h) are all PlayStrokes on a Game.
//
// A run taps play, then draws its strokes: either traced from the hint as
// each is shown, or drawn freely at a player's pace, each after its wait; a
// stroke on a Descent shaft taller than the screen is lifted where its way
// leaves the screen and resumed once the camera shows the next
// kResumeLookahead units of it. A touch outside the screen fails the run.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "cli/solve.h"
#include "cli/solve_strokes.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "hints/hint_player.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"

namespace sb::tools {

inline constexpr double kFrame = 1.0 / 60.0;
/// The screen of the runs, pixels.
inline constexpr int kScreenWidth = 1080;
inline constexpr int kScreenHeight = 1920;
/// How long a run waits for the start screen and the hint to be offered.
inline constexpr double kStartSeconds = 10.0;
inline constexpr int kFingerId = 1;
/// A Descent solution is dug as a player digs a shaft taller than the
/// screen: the finger keeps this many pixels inside the screen's edge, lifts
/// where its way leaves the screen, and goes on once the camera, following
/// the blobs down, shows this much more of the way.
inline constexpr float kEdgeMargin = 40.0f;
inline constexpr float kResumeLookahead = 1.5f;

/// An engine on `gl`'s context, its screen `gl`'s size, drawing off.
std::unique_ptr<platform::Engine> HeadlessEngine(platform::HeadlessGl& gl, const std::filesystem::path& dataDir,
                                                 const std::filesystem::path& content);

/// One fresh game: an engine with the play scene on the shared headless GL
/// context, the screen not drawn, frames of exactly 1/60 s.
class Game {
 public:
  /// A new engine on `gl` (its screen `gl`'s size, drawing off) with the
  /// play scene built; `onGame` (when set) sees the engine first, with `run`.
  static std::unique_ptr<Game> Start(const std::filesystem::path& dataDir, const std::filesystem::path& content,
                                     platform::HeadlessGl& gl, const SolveGameHook& onGame, const char* run,
                                     std::string* error);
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
  int pairedBlue() const;

 private:
  Game() = default;
  std::unique_ptr<platform::Engine> engine_;
  std::optional<app::PlayScene> scene_;
  vec2 screenSize_{0.0f};
  long frames_ = 0;
};

/// What a run of strokes came to.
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
  /// Play is tapped with the finger on the start screen (the tap is then
  /// among the finger's events, as a recorded try needs) instead of pressed.
  bool tapWithFinger = false;
};

/// Taps play as soon as the start screen shows; true once the in-game screen
/// is up. A scene without screens takes the tap after its first frame.
bool TapPlay(Game& game);

/// A run that draws `strokes` at `pace` (see the file comment), until the
/// win or kSolveSeconds after the input began (the hint, or play when drawn
/// freely).
Outcome PlayStrokes(Game& game, const std::vector<PlannedStroke>& strokes, const Pace& pace);

}  // namespace sb::tools
