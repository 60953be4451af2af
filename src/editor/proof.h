#pragma once
// A proof that a level can be won: the finger events of a winning try,
// frame by frame from the level's start, as the input layer saw them
// (screen pixels at the recorded screen size). Replayed on the same level at
// the same screen size, the deterministic game wins again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/math.h"

namespace sb::editor {

struct ProofTouch {
  enum class Phase : uint8_t { Began = 0, Moved = 1, Ended = 2 };
  /// Frames since the level started (the frame the level's start screen
  /// first showed is frame 0).
  int32_t frame = 0;
  Phase phase = Phase::Began;
  /// Screen pixels, origin at the bottom left.
  vec2 screen{0.0f};
};

struct Proof {
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  /// The frame in which the start screen was tapped.
  int32_t playFrame = 0;
  /// In frame order; strokes run from Began through Moved to Ended.
  std::vector<ProofTouch> touches;
  /// The frame in which the try was won (the replay must win by then).
  int32_t wonFrame = 0;
};

/// Longest try a proof may hold: two minutes of frames.
inline constexpr int32_t kMaxProofFrames = 60 * 120;
inline constexpr size_t kMaxProofTouches = 60 * 120;

/// Compact JSON: {"screen":[w,h],"play":F,"won":F,"touches":[[dframe,phase,x,y],...]},
/// frames of touches as differences from the previous touch's frame.
std::string WriteProof(const Proof& proof);
/// The strict reader of WriteProof's text: every key known, frames in order
/// and within the limits, strokes well formed (a Began, then Moved, then an
/// Ended), the screen between 16 and 8192 pixels a side and every point on
/// it. nullopt with the reason in *error otherwise.
std::optional<Proof> ParseProof(const std::string& text, std::string* error);

/// Records the finger events of a try, as the input layer reports them.
class ProofRecorder {
 public:
  void Start(int32_t screenWidth, int32_t screenHeight);
  void Play(int32_t frame) { proof_.playFrame = frame; }
  void Touch(int32_t frame, ProofTouch::Phase phase, vec2 screen);
  /// Ends the try as won at `frame`; the proof is complete from then on.
  void Won(int32_t frame);
  bool won() const { return won_; }
  const Proof& proof() const { return proof_; }

 private:
  Proof proof_;
  bool down_ = false;
  bool won_ = false;
};

}  // namespace sb::editor
