#pragma once
// Input: the list of touches of the current frame. Every backend (desktop
// mouse and touch, web touch and mouse, headless scripts) feeds finger events
// in; the game reads touches only. Index 0 is the earliest finger still down
// (the first-touch rule: digging and hint tracing follow index 0 only).
//
// Phases follow the usual touch model: a finger is Began in the frame it goes
// down, then Moved or Stationary, and Ended (or Canceled) in the frame after
// it was lifted, after which it leaves the list. A finger that goes down and up
// between two frames is still seen Began, then Ended. A finger lifted and
// pressed again between two frames (a mouse button clicked twice, a touch
// identifier used again) is seen Ended in one frame and Began, where it was
// pressed again, in the next: each press is a touch of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shared/math.h"

namespace sb::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  /// Screen position in pixels, origin at the bottom left.
  vec2 position{0.0f};
};

/// What a backend reported of one finger, as an observer of the input sees
/// it (a proof of a winning try records these).
struct FingerEvent {
  enum class Kind : uint8_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };
  /// The frame whose touch list the event goes into (frames counted by
  /// BeginFrame, from 0).
  int64_t frame = 0;
  Kind kind = Kind::Down;
  int fingerId = 0;
  vec2 position{0.0f};
};

class Input {
 public:
  // Events from the backend, in pixels with origin at the bottom left.
  void FingerDown(int fingerId, vec2 position);
  void FingerMove(int fingerId, vec2 position);
  void FingerUp(int fingerId, vec2 position, bool canceled = false);

  /// Builds this frame's touch list from the events since the last frame.
  void BeginFrame();
  /// Frames begun so far: the frame that events arriving now belong to.
  int64_t frameIndex() const { return frames_; }

  /// Called with every finger event as it arrives, before it is taken in
  /// (none by default; a try whose proof is recorded sets one).
  void SetObserver(std::function<void(const FingerEvent&)> observer) { observer_ = std::move(observer); }
  /// Rounds every position that arrives to whole pixels (halves to even),
  /// so that a recorded try holds whole numbers (off by default).
  void SetWholePixels(bool on) { wholePixels_ = on; }

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }

  /// Marks a finger as taken by an interface control for as long as it is
  /// down: it is removed from the touch list the game sees.
  void Claim(int fingerId);
  /// Whether a finger of this frame is claimed.
  bool IsClaimed(int fingerId) const;
  /// Every finger of this frame, claimed ones included, in the same order
  /// and phases as touches() (for the interface, which follows the fingers
  /// it claimed).
  const std::vector<Touch>& allTouches() const { return allTouches_; }

  /// A file the player dropped on the window (desktop), from the backend.
  void FileDropped(std::string path) { droppedFiles_.push_back(std::move(path)); }
  /// The files dropped since the last call, oldest first; the list empties.
  std::vector<std::string> TakeDroppedFiles() { return std::exchange(droppedFiles_, {}); }
  /// The back key (Escape on a keyboard), from the backend; seen in the
  /// next frame.
  void PressBack() { backPending_ = true; }
  /// The back key was pressed for this frame and nobody has taken it yet.
  bool BackPressed() const { return back_; }
  /// Takes this frame's back press (an open panel closes on it); the
  /// backend does what it does with an untaken press (the desktop quits).
  void ConsumeBack() { back_ = false; }

 private:
  struct Finger {
    int id;
    vec2 position;
    bool down;   // still pressed
    bool began;  // went down since the last frame, not yet reported
    bool moved;  // moved since the last frame
    bool canceled;
    bool claimed;
    bool reportedUp;  // Ended already reported
  };
  Finger* FindFinger(int id);
  /// An older press of the same finger is still in the list.
  bool HasEarlierRecord(const Finger& f) const;

  std::vector<Finger> fingers_;  // in the order they went down
  std::vector<Touch> touches_;
  std::vector<Touch> allTouches_;
  std::vector<std::string> droppedFiles_;
  bool backPending_ = false;
  bool back_ = false;
  vec2 Arrived(FingerEvent::Kind kind, int fingerId, vec2 position);

  int64_t frames_ = 0;
  std::function<void(const FingerEvent&)> observer_;
  bool wholePixels_ = false;
};

}  // namespace sb::platform
