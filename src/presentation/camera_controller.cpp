// The camera's field of view and its Descent follow.
//
// Follow, each frame of a Descent level: the lowest blue blob's centre sets
// a target height yOffset above it; while that target is above 0 the camera
// stays where it is (the shaft's top part is in view), below 0 it approaches
// the target with a critically damped spring limited to maxSpeed, and never
// goes below yMin. The spring's speed state is carried across levels.
//
// Framing at a win: a smooth step from where the camera is to the framing's
// place over kFrameSeconds; the follow waits until the next Reset.

#include "presentation/camera_controller.h"

#include <algorithm>

#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"

namespace sb::presentation {
namespace {

constexpr float kCameraZ = -10.0f;

}  // namespace

float CameraSetting::FieldOfViewFor(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 55.0f;
  const float aspect = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
  if (aspect > 1.78f) return 55.0f + ((aspect - 1.78f) / 0.42f) * 10.6f;
  return 55.0f;
}

void CameraSetting::Awake() { Apply(); }

void CameraSetting::Update() {
  // A desktop window can change shape while the game runs; the view keeps
  // the level's width visible.
  const platform::Screen& s = engine().screen();
  if (s.width != appliedWidth_ || s.height != appliedHeight_) Apply();
}

void CameraSetting::Apply() {
  const platform::Screen& s = engine().screen();
  appliedWidth_ = s.width;
  appliedHeight_ = s.height;
  if (auto* cam = node().GetComponent<platform::Camera>()) cam->fieldOfView = FieldOfViewFor(s.width, s.height);
}

void CameraController::Awake() {
  platform::Camera* cam = platform::Camera::Main();
  camTrans = cam != nullptr ? &cam->node() : nullptr;
}

void CameraController::Reset() {
  framing = false;
  if (camTrans != nullptr) camTrans->localPosition = vec3(0.0f, 0.0f, kCameraZ);
  const auto& data = level::LevelManager::data;
  gameType = data != nullptr ? data->gameType : GameType::Reach;
  if (gameType == GameType::Descent) yMin = data->cameraYMin;
}

void CameraController::SetTarget() {
  if (gameType == GameType::Descent) blobs = physics::PhysicsManager::blobs;
}

float CameraController::SmoothDamp(float current, float target, float dt) {
  const float t = std::max(0.0001f, delay);
  const float omega = 2.0f / t;
  const float x = omega * dt;
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * t;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float clampedTarget = current - change;
  const float temp = (yVelocity + omega * change) * dt;
  yVelocity = (yVelocity - omega * temp) * k;
  float result = clampedTarget + (change + temp) * k;
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    yVelocity = 0.0f;
  }
  return result;
}

void CameraController::Frame(const Framing& f) {
  if (camTrans == nullptr) return;
  framing = true;
  frameFrom = camTrans->localPosition;
  frameTo = vec3(f.centre, kCameraZ * f.scale);
  frameTime = engine().motion().Reduced() ? kFrameSeconds : 0.0f;
  if (frameTime >= kFrameSeconds) camTrans->localPosition = frameTo;
}

vec2 CameraController::Centre() const { return camTrans != nullptr ? vec2(camTrans->localPosition) : vec2(0.0f); }

void CameraController::Update() {
  if (framing && camTrans != nullptr) {
    if (frameTime < kFrameSeconds) {
      frameTime = std::min(kFrameSeconds, frameTime + engine().time().deltaTime);
      const float t = frameTime / kFrameSeconds;
      const float eased = t * t * (3.0f - 2.0f * t);
      camTrans->localPosition = frameFrom + (frameTo - frameFrom) * eased;
    }
    return;
  }
  if (gameType != GameType::Descent || camTrans == nullptr) return;
  // A world reset without a new target (the controller's blob reset) leaves
  // this list pointing at destroyed blobs; follow the live ones instead.
  if (blobs != physics::PhysicsManager::blobs) blobs = physics::PhysicsManager::blobs;
  float low = -yOffset;
  for (const physics::Blob* b : blobs) {
    if (b->color == ElementColor::Blue && b->centerMass.y < low) low = b->centerMass.y;
  }
  const float target = low + yOffset;
  if (!(target < 0.0f)) return;
  const float y = std::max(yMin, SmoothDamp(camTrans->localPosition.y, target, engine().time().deltaTime));
  camTrans->localPosition = vec3(0.0f, y, kCameraZ);
}

}  // namespace sb::presentation
