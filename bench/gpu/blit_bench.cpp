// The unit of GPU cost that the GPU figures of bench/run are given in:
//   BM_Blit/<W>x<H>  one full-screen textured copy at the screen size W x H:
//                    a W x H RGBA8 texture drawn with one full-screen
//                    triangle into the W x H screen framebuffer (nearest
//                    filtering, no blending), fenced with glFinish (real
//                    time)
// A GPU figure divided by BM_Blit of the same run holds across machines far
// better than its time: a faster GPU (or more llvmpipe threads) speeds both.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_gl.h"
#include "platform/gpu/gl.h"

namespace sb::bench {
namespace {

constexpr const char* kVertex = R"(#version 300 es
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

GLuint Compile(GLenum type, const char* text) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

void BM_Blit(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  std::string error;
  auto gl = platform::HeadlessGl::Create(width, height, &error);
  if (!gl) {
    state.SkipWithError(("headless GL: " + error).c_str());
    return;
  }
  GLuint program = glCreateProgram();
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    state.SkipWithError("the copy program does not link");
    return;
  }
  // A texture of varied texels, so that no stage can skip the work.
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  for (size_t k = 0; k < texels.size(); ++k) texels[k] = static_cast<uint32_t>(k * 2654435761u) | 0xFF000000u;
  GLuint tex = 0, vao = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenVertexArrays(1, &vao);
  glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glFinish();
  for (auto _ : state) {
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
  }
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &tex);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
}
BENCHMARK(BM_Blit)->Args({1080, 1920})->Args({540, 960})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace sb::bench
