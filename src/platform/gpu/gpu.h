#pragma once
// Gpu: the field operations on render targets and the shared GL state the
// renderer and the passes need. Created by the engine once a GL ES 3.0
// context is current (Engine::AttachGpu).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gpu/cpu_texture.h"
#include "platform/gpu/material.h"
#include "platform/gpu/shader.h"
#include "platform/gpu/texture.h"

namespace sb::platform {

class AssetStore;

/// Draw calls issued since the process started (every glDraw* of the
/// engine goes through CountDrawCall): for the benchmarks' draws per frame.
uint64_t DrawCallCount();
/// Counts one draw call (the renderer's meshes and the full-screen passes).
void CountDrawCall();

/// What the context offers, read once at start.
struct GpuCaps {
  std::string renderer;
  std::string version;
  int maxTextureSize = 0;
  int maxFragmentUniformVectors = 0;
};

/// A rectangle of texels: columns [x, x + width), rows [y, y + height).
struct TexelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Gpu {
 public:
  explicit Gpu(const AssetStore& assets);
  ~Gpu();
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;

  const GpuCaps& caps() const { return caps_; }

  /// The shader "Shaders/<name>" from the content folder, compiled once and
  /// shared. A missing or failing shader is returned invalid (logged once).
  std::shared_ptr<Shader> LoadShader(const std::string& name);
  /// Starts compiling the shaders `names` (LoadShader, in this order) and
  /// sends the work to the driver: a browser's GPU process compiles them
  /// while the caller goes on, and the later LoadShader of each finds it.
  void PrepareShaders(std::initializer_list<const char*> names);
  /// A shader from source text (tests, built-ins).
  std::shared_ptr<Shader> CompileShader(const std::string& name, const std::string& source);

  /// Runs pass `pass` of `mat` over the whole of `rt` in place, or every pass
  /// in order when `pass` is -1. An invalid material is skipped with one log
  /// line naming it.
  void Blit(const Material& mat, RenderTarget& rt, int pass = -1);
  /// Runs pass `pass` of `mat` in place over the texels of `rect` (clipped
  /// to `rt`) only; the texels outside keep their values. For a pass that
  /// can change no texel outside `rect` the result is the whole pass's,
  /// byte for byte, at the cost of the rectangle: afterwards both textures
  /// of `rt` hold the result (a whole copy first when they differ, then a
  /// copy of the rectangle after the pass).
  void BlitRect(const Material& mat, RenderTarget& rt, int pass, TexelRect rect);

  /// Draws the full-screen triangle with whatever program is bound.
  void DrawFullscreen();

  /// The framebuffer that the renderer draws the screen into (0 for a
  /// window, an offscreen framebuffer headless) and its size.
  void SetScreenFramebuffer(GLuint fbo, int width, int height);
  GLuint screenFramebuffer() const { return screenFbo_; }

  /// Blocks until the GPU has finished all submitted work.
  void Finish();
  /// Hands the commands issued so far to the GPU without waiting (glFlush).
  void Flush();

 private:
  /// False (and one log line naming the material) when either is invalid.
  bool CanBlit(const Material& mat, const RenderTarget& rt);

  const AssetStore& assets_;
  GpuCaps caps_;
  GLuint emptyVao_ = 0;
  GLuint screenFbo_ = 0;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Shader>> shaders_;
  std::unordered_map<const Material*, bool> reportedInvalid_;
};

}  // namespace sb::platform
