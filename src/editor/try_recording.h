#pragma once
// TryRecording: what a try of an edited level leaves behind. While the try
// runs, the input rounds to whole pixels and hands every finger event to the
// proof recorder (editor/proof.h); each frame, the digging finger's way (the
// game's first touch, while digging is on) is kept in level units as the
// strokes a hint of the level will show. On a win the proof is complete and
// the strokes are simplified to the hint format: points (SimplifyLine) and
// the seconds before each stroke.

#include <cstdint>
#include <vector>

#include "editor/edit_document.h"
#include "editor/proof.h"
#include "platform/engine.h"

namespace sb::editor {

/// Distance a simplified hint stroke keeps to the finger's way, level units.
inline constexpr float kHintTolerance = 0.05f;

class TryRecording {
 public:
  /// Starts recording: whole pixels, the observer, the try's first frame.
  void Start(platform::Engine& engine);
  /// Each frame, after the input was read: the digging finger's way.
  /// `digging`: the game digs with the first touch now.
  void Observe(platform::Engine& engine, bool digging);
  /// The try was won in the frame that runs now.
  void Won(platform::Engine& engine);
  /// Stops observing the input (the input rounds no more).
  void Stop(platform::Engine& engine);

  bool won() const { return recorder_.won(); }
  /// The proof, once won with whole pixels throughout and within a
  /// proof's limits.
  bool hasProof() const { return recorder_.won() && recorder_.exact() && recorder_.complete(); }
  const Proof& proof() const { return recorder_.proof(); }
  /// The strokes as a hint shows them (after Won).
  std::vector<HintStroke> HintStrokes() const;

 private:
  ProofRecorder recorder_;
  std::vector<HintStroke> strokes_;
  int fingerId_ = -1;
  double strokeEnd_ = -1.0;
  double started_ = 0.0;
  bool observing_ = false;
};

}  // namespace sb::editor
