/*
 * Creates and refills GL textures from CPU pixels, and keeps the pair of textures behind a render
 * target. A Texture2D made with mipmaps has its smaller levels rebuilt after every upload, because
 * GL does not derive them when level 0 changes. In a RenderTarget, front_ alone decides which
 * texture is current: Clear fills that one, WriteTexels fills the other and swaps, and
 * CopyFrontToBack brings the other up to date. The uploads leave their texture bound, and Clear
 * and a copy end on framebuffer 0, so callers must bind what they need afterwards.
 */
#include "platform/gpu/texture.h"

#include <cstdio>

#ifndef __EMSCRIPTEN__
#include "platform/gpu/mip_levels.h"
#endif

namespace sb::platform {
namespace {

void SetSampling(TextureFilter filter, TextureWrap wrap, bool mipmaps) {
  GLint mag = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  GLint min = mag;
  // Only the minifying filter may name mipmaps. Without uploaded levels such a filter would make
  // the texture incomplete, so the plain filter stays when mipmaps is false.
  if (mipmaps) min = filter == TextureFilter::Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

// The mipmap levels of the bound texture from its level 0 (`rgba`). A
// browser's GPU makes them off the page's thread; the native builds make
// them on the CPU (see mip_levels.h).
void UploadMipLevels(int width, int height, const uint8_t* rgba) {
#ifdef __EMSCRIPTEN__
  (void)width;
  (void)height;
  (void)rgba;
  glGenerateMipmap(GL_TEXTURE_2D);
#else
  // Level 0 is already in place, so numbering starts at 1: a 4x2 image adds 2x1 as level 1 and 1x1
  // as level 2, while a 1x1 image adds nothing.
  GLint n = 1;
  for (const MipLevel& level : MipLevels(width, height, rgba)) {
    glTexImage2D(GL_TEXTURE_2D, n++, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 level.rgba.data());
  }
#endif
}

}  // namespace

Texture2D::Texture2D(int width, int height, const uint8_t* rgba, TextureFilter filter, TextureWrap wrap, bool mipmaps)
    : mipmaps_(mipmaps) {
  width_ = width;
  height_ = height;
  glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  SetSampling(filter, wrap, mipmaps);
  if (mipmaps) UploadMipLevels(width, height, rgba);
#ifdef __EMSCRIPTEN__
  // A browser answers glGetError only after a round trip to its GPU process
  // (a wait for every texture made at start-up); the sizes here are the
  // pictures' and atlases' own, well within any WebGL 2 limit.
  valid_ = tex_ != 0 && width > 0 && height > 0;
#else
  valid_ = glGetError() == GL_NO_ERROR && tex_ != 0;
#endif
  if (!valid_) std::fprintf(stderr, "gpu: texture %dx%d could not be created\n", width, height);
}

Texture2D::~Texture2D() {
  if (tex_) glDeleteTextures(1, &tex_);
}

void Texture2D::UploadRows(int y, int rows, const uint8_t* rgba) {
  // A range that does not fit is dropped whole, not clipped: with height 8, y = 6 and rows = 3
  // reach 9, so nothing is uploaded.
  if (y < 0 || rows <= 0 || y + rows > height_) return;
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);  // only these rows are at hand: the driver remakes the levels
}

void Texture2D::Upload(const uint8_t* rgba) {
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mipmaps_) UploadMipLevels(width_, height_, rgba);
}

RenderTarget::RenderTarget(int width, int height, std::string name) : name_(std::move(name)) {
  width_ = width;
  height_ = height;
  glGenTextures(2, tex_);
  glGenFramebuffers(2, fbo_);
  valid_ = true;
  for (int i = 0; i < 2; ++i) {
    // Each framebuffer keeps its own texture for life, so a swap only flips an index and attaches
    // nothing.
    glBindTexture(GL_TEXTURE_2D, tex_[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    SetSampling(TextureFilter::Nearest, TextureWrap::Clamp, false);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_[i], 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) valid_ = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!valid_) std::fprintf(stderr, "gpu: render target '%s' %dx%d is incomplete\n", name_.c_str(), width, height);
  // The storage was allocated without pixels, so its contents are undefined until cleared. Clear
  // reaches only the current texture, hence one on each side of a swap; the second swap returns
  // front_ to 0. Both calls reset texturesEqual_, so it is set last.
  Clear(0, 0, 0, 0);
  Swap();
  Clear(0, 0, 0, 0);
  Swap();
  texturesEqual_ = true;
}

RenderTarget::~RenderTarget() {
  glDeleteFramebuffers(2, fbo_);
  glDeleteTextures(2, tex_);
}

void RenderTarget::Clear(float r, float g, float b, float a) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_[front_]);
  glViewport(0, 0, width_, height_);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  texturesEqual_ = false;
}

void RenderTarget::WriteTexels(const uint32_t* texels) {
  glBindTexture(GL_TEXTURE_2D, tex_[1 - front_]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  Swap();
}

void RenderTarget::CopyFrontToBack(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  glDisable(GL_SCISSOR_TEST);  // the copy obeys the scissor
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[front_]);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_[1 - front_]);
  glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // A partial copy leaves the flag as it was: on a 64x64 target, copying 64x32 from the origin
  // proves nothing about the upper rows.
  if (x <= 0 && y <= 0 && x + w >= width_ && y + h >= height_) texturesEqual_ = true;
}

}  // namespace sb::platform
