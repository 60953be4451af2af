#pragma once
// Headless backend: an OpenGL ES 3.0 context without a window (EGL on
// Mesa's surfaceless platform, llvmpipe) and an offscreen framebuffer of the
// requested screen size that stands in for the screen.
//
// Supports: everything the renderer and the field passes use; read-back of
// the screen for screenshots. Lacks: presenting to a display, vsync, real
// input (scripts feed Input directly), a real clock (the runner advances
// exactly 1/60 s per frame).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sb::platform {

class Engine;

class HeadlessGl {
 public:
  /// Makes a context current with a width x height screen framebuffer, or
  /// returns nullptr with a message in *error.
  static std::unique_ptr<HeadlessGl> Create(int width, int height, std::string* error);
  /// Asks the software rasterizer to draw on the calling thread alone, for
  /// a process whose GL work is many small passes and no drawn frames (the
  /// validator): waking the rasterizer's threads for each pass costs more
  /// CPU than they save, about half of such a run's. The pictures are the
  /// same with any number of threads. A thread count the environment sets
  /// (LP_NUM_THREADS) is kept. Call before the first Create.
  static void DrawOnOneThread();
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

  /// The offscreen framebuffer that plays the screen.
  unsigned framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Gives `engine` its GPU, which draws the screen into this framebuffer.
  void AttachTo(Engine& engine) const;
  /// The screen's pixels, RGBA, top row first (ready for an image file).
  std::vector<uint8_t> ReadScreen() const;

 private:
  HeadlessGl() = default;
  struct Egl;
  std::unique_ptr<Egl> egl_;
  unsigned fbo_ = 0;
  unsigned colour_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sb::platform
