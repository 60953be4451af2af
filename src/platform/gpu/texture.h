#pragma once
// GPU textures. Every texture here is RGBA with 8 bits per channel, nearest
// filtering unless asked otherwise, and no colour-space conversion, so that a
// field written by a shader reads back byte for byte.
//
// RenderTarget holds two textures and renders in place by ping-pong: a pass
// reads the current texture and writes the other, which then becomes current.
// A pass therefore always sees the values from before the pass. A pass
// limited to a rectangle (Gpu::BlitRect) needs the other texture to hold the
// current values outside it: the target knows whether its two textures are
// equal, and CopyFrontToBack makes them so.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gl.h"

namespace sb::platform {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  virtual ~Texture() = default;
  /// The GL texture to sample now.
  virtual GLuint GlHandle() const = 0;
  int width() const { return width_; }
  int height() const { return height_; }
  /// False when creation failed; users skip invalid textures.
  bool valid() const { return valid_; }

 protected:
  int width_ = 0;
  int height_ = 0;
  bool valid_ = false;
};

/// A texture with pixels from the CPU (sprites, tiles, font atlases).
class Texture2D : public Texture {
 public:
  /// `rgba` holds width*height texels, row 0 at the bottom.
  Texture2D(int width, int height, const uint8_t* rgba, TextureFilter filter = TextureFilter::Linear,
            TextureWrap wrap = TextureWrap::Clamp, bool mipmaps = false);
  ~Texture2D() override;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;
  GLuint GlHandle() const override { return tex_; }
  /// Replaces all texels.
  void Upload(const uint8_t* rgba);
  /// Replaces the rows [y, y + rows) (full width) with `rgba`, bottom row first.
  void UploadRows(int y, int rows, const uint8_t* rgba);

 private:
  GLuint tex_ = 0;
  bool mipmaps_ = false;
};

/// An RGBA8 render target that passes can read and write in place.
class RenderTarget : public Texture {
 public:
  RenderTarget(int width, int height, std::string name = {});
  ~RenderTarget() override;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  GLuint GlHandle() const override { return tex_[front_]; }
  const std::string& name() const { return name_; }

  /// The framebuffer of the current texture (for read-back).
  GLuint FrontFramebuffer() const { return fbo_[front_]; }
  /// The framebuffer a pass writes into; Swap() makes it current afterwards.
  GLuint BackFramebuffer() const { return fbo_[1 - front_]; }
  void Swap() {
    front_ = 1 - front_;
    texturesEqual_ = false;
  }
  /// Fills the current texture with one colour (components 0..1).
  void Clear(float r, float g, float b, float a);
  /// Writes width * height texels (RGBA, row 0 at the bottom, as
  /// CpuTexture holds them) into the other texture and makes it current,
  /// as a pass that drew exactly these bytes would.
  void WriteTexels(const uint32_t* texels);
  /// True when both textures hold the same texels (set by CopyFrontToBack
  /// of the whole target; any Swap or Clear ends it).
  bool texturesEqual() const { return texturesEqual_; }
  /// Copies the texels of columns [x, x + w) and rows [y, y + h) of the
  /// current texture into the other one, byte for byte. Copying the whole
  /// target, or the rectangle of the last pass while the two were equal
  /// before it, makes them equal.
  void CopyFrontToBack(int x, int y, int w, int h);
  /// Records that the textures are equal again (after CopyFrontToBack of the
  /// only rectangle where they differed).
  void MarkTexturesEqual() { texturesEqual_ = true; }

 private:
  std::string name_;
  GLuint tex_[2] = {0, 0};
  GLuint fbo_[2] = {0, 0};
  int front_ = 0;
  bool texturesEqual_ = false;
};

}  // namespace sb::platform
