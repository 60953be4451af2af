#pragma once
// A proof that a level can be won: every finger event of a winning try, as
// the backend handed it to the input (platform/input/input.h), stamped with
// the frame whose touch list it went into, counted from the level's first
// frame; the interface's taps (the start screen's) are among them. Replayed
// into the same level at the same screen size, frame by frame, the
// deterministic game sees the same touches and wins again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace sb::editor {

struct ProofEvent {
  using Kind = platform::FingerEvent::Kind;
  /// Frames since the try began (its first frame is 0).
  int32_t frame = 0;
  /// Fingers numbered 0, 1, ... in the order they first went down.
  uint8_t finger = 0;
  Kind kind = Kind::Down;
  /// Screen pixels, origin at the bottom left; whole numbers (a try is
  /// recorded with the input rounding to whole pixels).
  vec2 screen{0.0f};
};

struct Proof {
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  /// In frame order.
  std::vector<ProofEvent> events;
  /// The frame in which the try was won: the replay must win by then.
  int32_t wonFrame = 0;
};

/// Longest try a proof may hold (frames), most events and most fingers.
inline constexpr int32_t kMaxProofFrames = 60 * 180;
inline constexpr size_t kMaxProofEvents = 60 * 180 * 2;
inline constexpr int kMaxProofFingers = 10;

/// Compact JSON: {"screen":[w,h],"won":F,"events":[[dframe,finger,kind,x,y],...]},
/// each event's frame as the difference from the previous event's, and the
/// position of a move or a lift as the difference from its finger's last.
std::string WriteProof(const Proof& proof);
/// The strict reader of WriteProof's text: every key known, frames in order
/// and within the limits, each finger's events well formed (down, moves, then
/// up or cancel), the screen between 16 and 8192 pixels a side and every
/// point a whole pixel on it. nullopt with the reason in *error otherwise.
std::optional<Proof> ParseProof(const std::string& text, std::string* error);

/// Records a try: give it every finger event (Input::SetObserver) and say
/// when the try was won.
class ProofRecorder {
 public:
  /// Starts a try whose first frame is the input's frame `firstFrame`. A
  /// try starts with no finger down (a finger already down would be in the
  /// game's touches but not in the proof).
  void Start(int32_t screenWidth, int32_t screenHeight, int64_t firstFrame);
  void Observe(const platform::FingerEvent& event);
  /// Ends the try as won in the input's frame `frame`; fingers still down
  /// are lifted where they are. The proof is complete from then on.
  void Won(int64_t frame);
  bool won() const { return won_; }
  /// False once a position that is not a whole pixel arrived: such a try
  /// has no proof (the input was not rounding).
  bool exact() const { return exact_; }
  /// False once an event was left out for a proof's limits (a try longer
  /// than kMaxProofFrames, more events than kMaxProofEvents, a finger past
  /// kMaxProofFingers): such a try has no proof either (it would not
  /// replay).
  bool complete() const { return complete_; }
  const Proof& proof() const { return proof_; }

 private:
  Proof proof_;
  int64_t firstFrame_ = 0;
  std::vector<int> fingerIds_;  // backend ids, by proof finger number
  std::vector<bool> down_;
  bool won_ = false;
  bool exact_ = true;
  bool complete_ = true;
};

/// The events of `proof` due in try frame `frame`, handed to `input`.
/// Returns the index of the first event of a later frame (start at 0).
size_t ReplayProofFrame(const Proof& proof, int32_t frame, size_t next, platform::Input& input);

}  // namespace sb::editor
