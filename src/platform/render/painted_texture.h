#pragma once
// PaintedTexture: a texture of a picture painted from shapes (ShapeImage),
// painted and uploaded when it is first needed: at its first draw, or when
// Paint() is called ahead of that. The pictures of screens that are not
// shown yet then cost nothing before the first frame; the engine paints them
// in the frames after it (Engine::Defer), one a frame.
//
// Its size is known before it is painted, so that layout (an image that
// keeps its aspect) can read it; the painter must make a picture of that
// size.

#include <functional>
#include <memory>

#include "platform/gpu/texture.h"
#include "platform/render/shape_image.h"

namespace sb::platform {

class PaintedTexture : public Texture {
 public:
  PaintedTexture(int width, int height, std::function<ShapeImage()> paint, bool mipmaps = true);

  /// The texture, painted and uploaded first if it is not yet (a GL context
  /// must be current).
  GLuint GlHandle() const override;
  /// Paints and uploads the picture unless that is done (a GL context must
  /// be current).
  void Paint() const;
  bool painted() const { return !paint_; }

 private:
  mutable std::function<ShapeImage()> paint_;
  mutable std::shared_ptr<Texture2D> texture_;
  bool mipmaps_;
};

}  // namespace sb::platform
