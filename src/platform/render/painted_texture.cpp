/*
 * Delays a picture's painting and upload until its handle or Paint is first asked for, then serves
 * the stored texture.
 */
#include "platform/render/painted_texture.h"

#include <cstdio>
#include <utility>

namespace sb::platform {

PaintedTexture::PaintedTexture(int width, int height, std::function<ShapeImage()> paint, bool mipmaps)
    : paint_(std::move(paint)), mipmaps_(mipmaps) {
  width_ = width;
  height_ = height;
  // Valid before painting, so that code testing valid() still asks for the handle.
  valid_ = width > 0 && height > 0 && paint_ != nullptr;
}

void PaintedTexture::Paint() const {
  if (!paint_) return;
  const ShapeImage image = paint_();
  // Clearing the painter marks the work as done.
  paint_ = nullptr;
  if (image.width() != width_ || image.height() != height_) {
    std::fprintf(stderr, "gpu: a painted picture is %dx%d, not the %dx%d it was said to be\n", image.width(),
                 image.height(), width_, height_);
  }
  texture_ = image.ToTexture(mipmaps_);
}

GLuint PaintedTexture::GlHandle() const {
  Paint();
  return texture_ && texture_->valid() ? texture_->GlHandle() : 0;
}

}  // namespace sb::platform
