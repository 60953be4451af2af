// The yardstick of the start-up figure: the least a headless program can do
// to show a frame. It makes the headless GL context (EGL surfaceless, with
// the screen framebuffer of sandblobs-cli's default size) and clears that one
// target, waits for it (glFinish) and exits. bench/run times it from process
// start to exit beside `sandblobs-cli run --level 1 --seconds 0` (the game's
// first frame) and prints the ratio of the two.
//
// Usage: bench_egl_clear [WIDTH HEIGHT]   (default 1080 1920, the
// validator's screen)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backends/headless/headless_gl.h"
#include "platform/gpu/gl.h"

int main(int argc, char** argv) {
  int width = 1080, height = 1920;
  if (argc == 3) {
    width = std::atoi(argv[1]);
    height = std::atoi(argv[2]);
  }
  if ((argc != 1 && argc != 3) || width <= 0 || height <= 0) {
    std::fprintf(stderr, "usage: bench_egl_clear [WIDTH HEIGHT]\n");
    return 2;
  }
  std::string error;
  auto gl = sb::platform::HeadlessGl::Create(width, height, &error);
  if (!gl) {
    std::fprintf(stderr, "bench_egl_clear: %s\n", error.c_str());
    return 1;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
  glViewport(0, 0, width, height);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  return glGetError() == GL_NO_ERROR ? 0 : 1;
}
