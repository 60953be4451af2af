#pragma once
// HintPlayer: plays a level's hint. The recorded strokes (HintManager) are
// shown one at a time; while one is shown the physics world is paused, and
// the player traces it with the first finger. The dig follows the recorded
// stroke, not the finger: every stroke point the finger passes is reached,
// and the sand is carved from the last reached point to the newest one with
// the two carve operations of free digging (SDF_ReadWrite::UpdateTEX, then
// UpdateDataSand).
//
// One hint:
//   Play            stroke 0 becomes current; WaitAndPlay(delays[0])
//   WaitAndPlay     after its delay (at once for 0): physics paused, the
//                   stroke shown, strokeActive
//   per frame       a touch that begins within 0.6 of the dot starts the
//                   trace (digActive) and carves a disc at the dot; each
//                   frame of a moving or still finger advances the trace:
//                   segment k -> k+1 is passed when the finger came within
//                   0.6 of it and is past its middle; one carve from the
//                   current start point to the farthest point reached
//   stroke finished hidden, physics resumed, the next stroke after its delay
// Lifting the finger ends the trace but leaves the stroke shown; the dot
// waits at the last reached point. The playback never switches free digging
// on again, and Stop does not resume a paused world (the level reset that
// follows does).

#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::physics {
class PhysicsManager;
}
namespace sb::platform {
class Camera;
class LineRenderer;
class Node;
}  // namespace sb::platform
namespace sb::terrain {
class SDF_ReadWrite;
}

namespace sb::hints {

class HintManager;

/// How close to the dot a touch must begin to start a trace, world units.
inline constexpr float kStartRadius = 0.6f;
/// How close to the stroke the finger must stay to advance, world units.
inline constexpr float kTraceTolerance = 0.6f;
/// Below this squared move (world units^2) the finger counts as still.
inline constexpr float kStillFingerThreshold = 0.000001f;

class HintPlayer : public platform::ComponentOf<HintPlayer> {
 public:
  // Authored links.
  HintManager* hintManager = nullptr;
  terrain::SDF_ReadWrite* sdfReadWrite = nullptr;
  physics::PhysicsManager* physicsManager = nullptr;

  /// Taken from the hint manager at Play.
  std::vector<platform::Node*> strokesGO;
  int nbStrokes = 0;
  /// Seconds before each stroke, taken at Play.
  std::vector<float> delays;
  /// The lines and the dot of the current stroke object.
  platform::LineRenderer* lineR1 = nullptr;
  platform::LineRenderer* lineR2 = nullptr;
  platform::Node* startDotTrans = nullptr;
  /// The current stroke is shown and can be traced.
  bool strokeActive = false;
  /// Index of the current stroke.
  int index = 0;
  /// The main camera and its z position, taken at creation.
  platform::Camera* cam = nullptr;
  float camZPos = 0.0f;
  /// A trace is under way: the finger began at the dot and is still down.
  bool digActive = false;
  /// The points of the current stroke not yet passed, the start point first.
  std::vector<vec3> oldPositions;
  /// The finger at the previous handled frame and at this one, world units.
  vec2 oldTouchPos{0.0f};
  vec2 newTouchPos{0.0f};

  void Awake() override;
  /// Reads the first touch and advances the trace (see the file comment).
  void Update() override;

  /// Starts the hint from its first stroke. Without strokes nothing starts.
  void Play();
  /// No stroke traceable; cancels the pending delay.
  void Stop();
  /// Makes stroke `ind` the current one.
  void SetStroke(int ind);
  /// Shows the current stroke after `delay` seconds of game time (at once,
  /// in this frame, when delay <= 0), pausing the physics.
  void WaitAndPlay(float delay);
  /// Drops the points before `indexEndPoint`: the lines, the dot and the next
  /// carve start at the reached point.
  void UpdateStroke(int indexEndPoint);

 private:
  void AdvanceTrace();
  void Carve(vec2 from, vec2 to);
};

}  // namespace sb::hints
