#pragma once
// The web benchmark's stand-in for the headless GL context: the physics
// benchmark's level world (bench/physics/level_world.cpp) is compiled
// unchanged into the web step benchmark, and this header, found first on its
// include path, gives it a WebGL2 context on the page's canvas instead of an
// EGL one. The screen framebuffer is the canvas's own (0), width x height.

#include <emscripten/html5.h>

#include <memory>
#include <string>

namespace sb::platform {

class HeadlessGl {
 public:
  /// Makes a WebGL2 context on #canvas current, the canvas sized width x
  /// height, or returns nullptr with a message in *error.
  static std::unique_ptr<HeadlessGl> Create(int width, int height, std::string* error) {
    emscripten_set_canvas_element_size("#canvas", width, height);
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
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
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HeadlessGl() = default;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sb::platform
