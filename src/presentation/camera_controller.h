#pragma once
// CameraSetting and CameraController: the one perspective camera. The
// setting widens the field of view on screens taller than 16:9; the
// controller puts the camera at (0, 0, -10) at every level start and, in
// Descent levels, follows the lowest blue blob down the shaft, smoothly and
// never below the level's cameraYMin. At a win it leaves the blobs and
// frames the iris's holes instead (Frame, win_framing.h), until the next
// level start.

#include <vector>

#include "platform/scene/component.h"
#include "presentation/win_framing.h"
#include "shared/types.h"

namespace sb::physics {
class Blob;
}
namespace sb::platform {
class Node;
}

namespace sb::presentation {

/// On the camera's node; one step at creation.
class CameraSetting : public platform::ComponentOf<CameraSetting> {
 public:
  /// 55 degrees up to aspect 1.78 (height / width), then
  /// 55 + ((aspect - 1.78) / 0.42) * 10.6.
  static float FieldOfViewFor(int screenWidth, int screenHeight);
  void Awake() override;
  /// Applies the field of view again when the screen changes shape (a
  /// resized desktop window).
  void Update() override;

 private:
  void Apply();
  int appliedWidth_ = 0;
  int appliedHeight_ = 0;
};

class CameraController : public platform::ComponentOf<CameraController> {
 public:
  platform::Node* camTrans = nullptr;  // the main camera's node, taken at creation
  GameType gameType = GameType::Reach;
  /// How far above the lowest blue blob the camera centre stays, level units.
  float yOffset = 3.0f;
  std::vector<physics::Blob*> blobs;
  /// Speed state of the smoothing, carried from frame to frame.
  float yVelocity = 0.0f;
  /// Speed limit of the smoothing, level units per second.
  float maxSpeed = 20.0f;
  /// Smoothing time, seconds.
  float delay = 0.3f;
  float yMin = 0.0f;
  /// A win's framing under way (Frame), and where it started.
  bool framing = false;
  vec3 frameFrom{0.0f};
  vec3 frameTo{0.0f};
  float frameTime = 0.0f;

  void Awake() override;
  void Update() override;
  /// Camera to (0, 0, -10); takes the level's type (and cameraYMin in Descent).
  void Reset();
  /// In Descent levels, takes the world's blob list.
  void SetTarget();
  /// Moves the camera to `framing` (its centre, and its distance from the
  /// level as a multiple of the usual one), easing over kFrameSeconds (at
  /// once under reduced motion); stops the Descent follow until Reset.
  void Frame(const Framing& framing);
  /// The camera's centre over the level now.
  vec2 Centre() const;
  static constexpr float kFrameSeconds = 0.5f;

  /// One step of the critically damped approach from `current` to `target`
  /// over `dt` seconds (smoothing time `delay`, speed limit `maxSpeed`);
  /// updates yVelocity.
  float SmoothDamp(float current, float target, float dt);
};

}  // namespace sb::presentation
