/*
 * Feeds a parsed script into the running engine as input events and posted controls. Step starts
 * each action once its time has come, in list order: next_ marks the first action not yet started
 * and cursor_ the earliest time it may start. Apply carries one action out; a drag outlives that
 * call, so its state stays in the drag members and AdvanceDrag moves the finger on in later steps.
 */
#include "cli/script_player.h"

#include <algorithm>

#include "platform/render/camera.h"

namespace sb::tools {
namespace {
// Has to match the frame length that RunGame passes to Engine::Frame, or drags would run at the
// wrong speed.
constexpr double kFrame = 1.0 / 60.0;

bool IsControl(ScriptAction::Kind kind) {
  using K = ScriptAction::Kind;
  return kind == K::Play || kind == K::Hint || kind == K::Reset || kind == K::Skip || kind == K::Next ||
         kind == K::Settings || kind == K::Setting || kind == K::Back;
}

}  // namespace

void ScriptPlayer::Step(double now) {
  bool controlPressed = false;
  for (int applied = 0; applied < kMaxActionsPerFrame; ++applied) {
    if (dragging_) {
      AdvanceDrag();
      return;  // one move per frame
    }
    if (next_ >= actions_.size()) return;
    const ScriptAction& a = actions_[next_];
    // An action cannot start before the cursor: with the cursor at 2.0, a "t" of 1.0 or none
    // starts at 2.0, and a "t" of 3.0 at 3.0.
    double start = std::max(a.t.value_or(cursor_), cursor_);
    // The small margin keeps a frame whose time rounds just below "t" from putting the action off
    // by a whole frame.
    if (now + 1e-9 < start) return;
    if (IsControl(a.kind)) {
      // Leaves before next_ moves, so this press is taken up again in the next step.
      if (controlPressed) return;  // one press a frame, as a finger gives
      controlPressed = true;
    }
    cursor_ = start;
    ++next_;
    Apply(a, now);
  }
}

vec2 ScriptPlayer::ToScreen(vec2 world) const {
  platform::Camera* cam = platform::Camera::Main();
  if (!cam) return world;
  vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
  return vec2(s.x, s.y);
}

void ScriptPlayer::Apply(const ScriptAction& a, double now) {
  using K = ScriptAction::Kind;
  switch (a.kind) {
    // A control acts inside the coming frame, where a tap's release acts,
    // with that frame's clock.
    case K::Play:
      engine_.PostControl(scene_.play);
      break;
    case K::Hint:
      engine_.PostControl(scene_.hint);
      break;
    case K::Reset:
      engine_.PostControl(scene_.reset);
      break;
    case K::Skip:
      engine_.PostControl(scene_.skip);
      break;
    case K::Next:
      engine_.PostControl(scene_.next);
      break;
    case K::Settings:
      engine_.PostControl(scene_.settings);
      break;
    case K::Levels:
      engine_.PostControl(scene_.levels);
      break;
    case K::Choose:
      // The level is copied into the callback, which runs later, inside the frame.
      engine_.PostControl([this, level = a.level] { scene_.chooseLevel(level); });
      break;
    case K::Setting:
      engine_.PostControl([this, name = a.name] { scene_.pressSetting(name); });
      break;
    case K::Back:
      engine_.PostControl(scene_.back);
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
    // A drag leaves its finger down at the end; lifting it takes a touch with phase "ended".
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

void ScriptPlayer::AdvanceDrag() {
  Finger& f = fingers_[dragFinger_];
  // Distance for one frame: at speed 4 about 0.067 units. What is left after reaching a point is
  // spent on the next segment: if the point was 0.03 away, 0.037 remain, so corners cost no speed.
  float budget = dragSpeed_ * static_cast<float>(kFrame);
  while (budget > 0.0f && dragIndex_ < dragPath_.size()) {
    vec2 target = dragPath_[dragIndex_];
    vec2 d = target - f.world;
    float len = Length(d);
    // Also takes a point the finger is already at (length 0), so the division below has a length
    // above 0.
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

}  // namespace sb::tools
