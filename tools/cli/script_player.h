#pragma once
// ScriptPlayer: plays a runner script's actions against the engine, frame by
// frame. Step(now) runs before each frame and feeds what is due at the
// frame's time: finger events go to the engine's input, control presses to
// Engine::PostControl (they act inside the frame, where a tap's release
// acts). A drag moves its finger once per frame. A frame takes at most one
// control press and at most kMaxActionsPerFrame actions; the rest wait for
// the following frames in their order, so no instant of a script can hold
// the run up (a control restarts the level).

#include <cstddef>
#include <vector>

#include "app/play_scene.h"
#include "cli/script.h"
#include "platform/engine.h"

namespace sb::tools {

class ScriptPlayer {
 public:
  /// Actions applied in one frame at most.
  static constexpr int kMaxActionsPerFrame = 64;

  ScriptPlayer(std::vector<ScriptAction> actions, platform::Engine& engine, const app::PlayScene& scene)
      : actions_(std::move(actions)), engine_(engine), scene_(scene) {}

  /// Feeds everything due at game time `now` (the start of the next frame).
  void Step(double now);

 private:
  vec2 ToScreen(vec2 world) const;
  void Apply(const ScriptAction& a, double now);
  void AdvanceDrag();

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

}  // namespace sb::tools
