#pragma once
// The web benchmark's stand-in for the headless GL context: the physics
// benchmark's level world (bench/physics/level_world.cpp) is compiled
// unchanged into the web step benchmark, and this header, found first on its
// include path, gives it a WebGL2 context on the page's canvas instead of an
// EGL one, made as the game makes its own (webgl_context.h). The screen
// framebuffer is the canvas's own (0), width x height.

#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "platform/backends/web/webgl_context.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"

namespace sb::platform {

class HeadlessGl {
 public:
  /// Makes a WebGL2 context on #canvas current, the canvas sized width x
  /// height, or returns nullptr with a message in *error.
  static std::unique_ptr<HeadlessGl> Create(int width, int height, std::string* error) {
    emscripten_set_canvas_element_size("#canvas", width, height);
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CreateGameWebGlContext("#canvas");
    if (context <= 0) {
      if (error) *error = "no WebGL2 context on #canvas";
      return nullptr;
    }
    std::unique_ptr<HeadlessGl> gl(new HeadlessGl());
    gl->context_ = context;
    gl->width_ = width;
    gl->height_ = height;
    return gl;
  }
  ~HeadlessGl() {
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
  }
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

  /// The canvas's default framebuffer.
  unsigned framebuffer() const { return 0; }
  /// Gives `engine` its GPU, which draws the screen into the canvas.
  void AttachTo(Engine& engine) const {
    engine.AttachGpu();
    engine.gpu()->SetScreenFramebuffer(framebuffer(), width_, height_);
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HeadlessGl() = default;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sb::platform
