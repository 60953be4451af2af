#pragma once
// Camera: a perspective camera on its node. It looks along the node's +z
// (the game's camera sits at z = -10 looking at the plane z = 0), with y up
// and x to the right on screen. Screen points are pixels from the bottom
// left.

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Camera : public ComponentOf<Camera> {
 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 55.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  /// Colour the screen is cleared to before drawing.
  vec4 background{0.0f, 0.0f, 0.0f, 1.0f};

  /// The scene's main camera: the first live Camera component, or nullptr.
  static Camera* Main();

  /// The world point seen at screen pixel (screen.x, screen.y) at `depth`
  /// world units along the view direction.
  vec3 ScreenToWorldPoint(vec3 screen) const;
  /// Pixel position (x, y) and depth (z) of a world point.
  vec3 WorldToScreenPoint(vec3 world) const;
  /// World to clip space for the current screen.
  mat4 ViewProjection() const;

 private:
  float Aspect() const;
};

}  // namespace sb::platform
