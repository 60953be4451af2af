#pragma once
// ScaledTarget: an offscreen colour buffer (RGBA8 renderbuffer) that a pass
// draws into at its own size, then stretched with linear filtering onto
// another framebuffer (the renderer's world at a reduced resolution).

#include "platform/gpu/gl.h"

namespace sb::platform {

class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget();
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  /// Makes the buffer `width` x `height` (its contents are undefined after a change).
  void Resize(int width, int height);
  GLuint framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Copies the whole buffer over (0, 0)..(width, height) of `target`,
  /// linearly filtered; leaves `target` bound for drawing.
  void StretchOnto(GLuint target, int width, int height) const;

 private:
  GLuint fbo_ = 0;
  GLuint colour_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sb::platform
