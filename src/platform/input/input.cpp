#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace sb::platform {

vec2 Input::Arrived(FingerEvent::Kind kind, int fingerId, vec2 position) {
  if (wholePixels_) position = vec2(std::nearbyint(position.x), std::nearbyint(position.y));
  if (observer_) observer_({frames_, kind, fingerId, position});
  return position;
}

Input::Finger* Input::FindFinger(int id) {
  for (auto& f : fingers_) {
    if (f.id == id && !f.reportedUp) return &f;
  }
  return nullptr;
}

void Input::FingerDown(int fingerId, vec2 position) {
  position = Arrived(FingerEvent::Kind::Down, fingerId, position);
  if (Finger* f = FindFinger(fingerId); f != nullptr && f->down) {
    f->position = position;  // a repeated down is a move
    f->moved = true;
    return;
  }
  fingers_.push_back({fingerId, position, true, true, false, false, false, false});
}

void Input::FingerMove(int fingerId, vec2 position) {
  position = Arrived(FingerEvent::Kind::Move, fingerId, position);
  Finger* f = FindFinger(fingerId);
  if (f == nullptr || !f->down) return;
  if (f->position != position) f->moved = true;
  f->position = position;
}

void Input::FingerUp(int fingerId, vec2 position, bool canceled) {
  position = Arrived(canceled ? FingerEvent::Kind::Cancel : FingerEvent::Kind::Up, fingerId, position);
  Finger* f = FindFinger(fingerId);
  if (f == nullptr || !f->down) return;
  f->position = position;
  f->down = false;
  f->canceled = canceled;
}

void Input::Claim(int fingerId) {
  if (Finger* f = FindFinger(fingerId)) f->claimed = true;
  touches_.erase(
      std::remove_if(touches_.begin(), touches_.end(), [fingerId](const Touch& t) { return t.fingerId == fingerId; }),
      touches_.end());
}

bool Input::IsClaimed(int fingerId) const {
  for (const auto& f : fingers_) {
    if (f.id == fingerId && !f.reportedUp) return f.claimed;
  }
  for (const auto& f : fingers_) {
    if (f.id == fingerId) return f.claimed;
  }
  return false;
}

void Input::BeginFrame() {
  ++frames_;
  // Fingers whose end was reported last frame leave the list now.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.reportedUp; }),
                 fingers_.end());
  touches_.clear();
  allTouches_.clear();
  back_ = backPending_;
  backPending_ = false;
  for (auto& f : fingers_) {
    TouchPhase phase;
    if (f.began) {
      phase = TouchPhase::Began;  // an up in the same frame is reported next frame
      f.began = false;
    } else if (!f.down) {
      phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      f.reportedUp = true;
    } else {
      phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    f.moved = false;
    allTouches_.push_back({f.id, phase, f.position});
    if (!f.claimed) touches_.push_back({f.id, phase, f.position});
  }
}

}  // namespace sb::platform
