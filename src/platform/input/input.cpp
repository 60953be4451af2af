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
  // The latest press of this id: a finger lifted and pressed again before
  // the frame has an older record waiting to report its end.
  for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it) {
    if (it->id == id && !it->reportedUp) return &*it;
  }
  return nullptr;
}

bool Input::HasEarlierRecord(const Finger& f) const {
  for (const Finger& other : fingers_) {
    if (&other == &f) return false;
    if (other.id == f.id) return true;
  }
  return false;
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
  // The press this frame reports: the oldest record of the id.
  for (auto& f : fingers_) {
    if (f.id == fingerId) {
      f.claimed = true;
      break;
    }
  }
  touches_.erase(
      std::remove_if(touches_.begin(), touches_.end(), [fingerId](const Touch& t) { return t.fingerId == fingerId; }),
      touches_.end());
}

bool Input::IsClaimed(int fingerId) const {
  // The oldest record of the id is the press this frame reports (a newer
  // one waits for it to leave).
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
    // A new press of a finger whose previous press has not left the list
    // yet waits: the frame reports the old press's end, the next frame the
    // new press as Began. A frame never holds two touches of one finger,
    // and the game sees a new stroke, not the old finger jumping.
    if (HasEarlierRecord(f)) continue;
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
