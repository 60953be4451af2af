#pragma once
// Renderer: draws the scene through the main camera into the screen
// framebuffer, once per frame (see renderable.h for the order).

namespace sb::platform {

class Engine;

class Renderer {
 public:
  explicit Renderer(Engine& engine) : engine_(engine) {}
  /// Clears the screen to the main camera's background and draws every
  /// renderable. Without a camera the screen is only cleared.
  void Render();
  /// Renderables drawn by the last Render (for tests and diagnostics).
  int lastDrawCount() const { return lastDrawCount_; }

 private:
  Engine& engine_;
  int lastDrawCount_ = 0;
};

}  // namespace sb::platform
