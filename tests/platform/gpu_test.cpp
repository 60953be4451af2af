/*
 * Runs small shaders through the engine's GPU layer and compares the resulting texels with values
 * worked out by hand. Most tests follow one path: compile a source into a material, set its
 * parameters, blit it into a render target, copy the target into a CPU texture and unpack single
 * texels. The colours are whole numbers divided by 255, so they come back as exact bytes. The
 * mipmap test calls GL directly to get the driver's result for comparison.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gpu/gpu.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own engine. Targets and
// materials local to a test body are destroyed before the engine member is.
class GpuTest : public ::testing::Test {
 protected:
  test::TestEngine engine{{.gpu = true, .width = 32, .height = 32}};
  // Dereferences the engine's GPU pointer, so it relies on the engine having been created with
  // .gpu = true.
  Gpu& gpu() { return *engine->gpu(); }

  std::shared_ptr<Material> MakeMaterial(const char* source) {
    return std::make_shared<Material>(gpu().CompileShader("test", source), "test");
  }
};

// Writes each texel's own column and row, so the read-back shows the layout.
constexpr const char* kCoordinates = R"(
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
uniform float _blue;
void main() {
  ivec2 t = ivec2(gl_FragCoord.xy);
  fragColor = vec4(float(t.x) / 255.0, float(t.y) / 255.0, _blue / 255.0, 1.0);
}
#endif
)";

TEST_F(GpuTest, PassWritesExactBytesAndReadBackPutsRowZeroAtTheBottom) {
  // Width and height differ and are both odd, so swapped axes or a wrong row length would show.
  // gl_FragCoord lies at texel centres, 0.5 for the first, and the conversion to ivec2 cuts that
  // to 0.
  RenderTarget rt(7, 5, "coords");
  auto mat = MakeMaterial(kCoordinates);
  mat->SetFloat("_blue", 37.0f);
  ASSERT_TRUE(mat->valid()) << mat->pass(0).log();
  gpu().Blit(*mat, rt);
  CpuTexture cpu(7, 5);
  cpu.ReadPixels(rt, 0, 0, 7, 5, 0, 0);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 7; ++i) {
      Rgba8 c = Unpack(cpu.At(i, j));
      ASSERT_EQ(c.r, i) << i << "," << j;
      ASSERT_EQ(c.g, j) << i << "," << j;
      ASSERT_EQ(c.b, 37);
      ASSERT_EQ(c.a, 255);
    }
  }
}

// Copies the right-hand neighbour: only correct if the pass reads the values
// from before the pass.
constexpr const char* kShiftLeft = R"(
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
uniform sampler2D _Tex;
void main() {
  ivec2 t = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(_Tex, 0);
  fragColor = texelFetch(_Tex, ivec2(min(t.x + 1, size.x - 1), t.y), 0);
}
#endif
)";

TEST_F(GpuTest, PassInPlaceSeesTheOldValues) {
  auto rt = std::make_shared<RenderTarget>(9, 3, "shift");
  auto coords = MakeMaterial(kCoordinates);
  gpu().Blit(*coords, *rt);
  auto shift = MakeMaterial(kShiftLeft);
  // The same target is input and output. GL leaves sampling a texture while drawing into it
  // undefined, so the blit has to provide the earlier contents itself.
  shift->SetTexture("_Tex", rt);
  gpu().Blit(*shift, *rt);
  gpu().Blit(*shift, *rt);
  CpuTexture cpu(9, 3);
  cpu.ReadPixels(*rt, 0, 0, 9, 3, 0, 0);
  // Each pass moves the values one texel to the left and repeats the last one. After two passes
  // texel 0 holds 2, texel 6 holds 8, and texels 7 and 8 stay at 8.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Unpack(cpu.At(i, 1)).r, std::min(i + 2, 8)) << i;
}

// Sums a float array and reads a vec4 array: the array parameters are larger
// than the uniform space the platform guarantees.
constexpr const char* kArrays = R"(
#ifdef FRAGMENT
out vec4 fragColor;
uniform int _count;
uniform highp sampler2D _lengths;
uniform highp sampler2D _points;
void main() {
  float sum = 0.0;
  for (int i = 0; i < _count; ++i) sum += texelFetch(_lengths, ivec2(i, 0), 0).x;
  vec4 last = texelFetch(_points, ivec2(499, 0), 0);
  fragColor = vec4(sum / 255.0, last.x / 255.0, last.w / 255.0, 1.0);
}
#endif
)";

TEST_F(GpuTest, ArrayParametersReachTheShader) {
  RenderTarget rt(2, 2, "arrays");
  auto mat = MakeMaterial(kArrays);
  std::vector<float> lengths(20, 0.0f);
  lengths[0] = 3;
  lengths[1] = 5;
  // The last element is non-zero so that a shortened array changes the sum: 3 + 5 + 100 = 108 in
  // red. Element 499 of the points does the same job for green (42) and blue (7).
  lengths[19] = 100;
  std::vector<vec4> points(500, vec4(0));
  points[499] = vec4(42, 0, 0, 7);
  mat->SetInt("_count", 20);
  mat->SetFloatArray("_lengths", lengths);
  mat->SetVectorArray("_points", points);
  gpu().Blit(*mat, rt);
  CpuTexture cpu(2, 2);
  cpu.ReadPixels(rt, 0, 0, 2, 2, 0, 0);
  Rgba8 c = Unpack(cpu.At(1, 1));
  EXPECT_EQ(c.r, 108);
  EXPECT_EQ(c.g, 42);
  EXPECT_EQ(c.b, 7);
  // The array can also be read back from the material on the CPU side, unchanged.
  ASSERT_NE(mat->GetVectorArray("_points"), nullptr);
  EXPECT_EQ((*mat->GetVectorArray("_points"))[499], vec4(42, 0, 0, 7));
}

TEST_F(GpuTest, InvalidShaderIsSkippedAndLeavesTheTarget) {
  RenderTarget rt(4, 4, "untouched");
  // Green beforehand, so that a skipped draw can be told from one that wrote something.
  rt.Clear(0, 1, 0, 1);
  // Capturing starts before the compilation, so its messages are taken in together with the
  // blit's.
  testing::internal::CaptureStderr();
  auto broken = MakeMaterial("#ifdef FRAGMENT\nthis is not glsl\n#endif\n");
  gpu().Blit(*broken, rt);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(broken->valid());
  EXPECT_NE(err.find("skipped"), std::string::npos);
  CpuTexture cpu(4, 4);
  cpu.ReadPixels(rt, 0, 0, 4, 4, 0, 0);
  EXPECT_EQ(Unpack(cpu.At(2, 2)).g, 255);
}

TEST_F(GpuTest, TextureTilingIsStoredUnderST) {
  auto mat = MakeMaterial(kCoordinates);
  mat->SetTextureScale("_SandTex", vec2(2, 16));
  EXPECT_EQ(mat->GetTextureScale("_SandTex"), vec2(2, 16));
  // The scale is in x and y; z and w, the offset, stay zero when only a scale is set.
  EXPECT_EQ(*mat->GetVector("_SandTex_ST"), vec4(2, 16, 0, 0));
}

// The texels of mipmap level `level` of texture `tex` (w x h).
std::vector<uint8_t> ReadLevel(GLuint tex, int level, int w, int h) {
  // A texture level cannot be read directly in OpenGL ES, so it is attached to a temporary
  // framebuffer. The size passed in must be that of the level. Framebuffer 0 is bound on return,
  // whatever was bound before.
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
  std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return texels;
}

// The levels a mipmapped texture gets from the CPU are the ones the
// driver's glGenerateMipmap makes from the same image: every level, texel
// for texel, at even, odd and one-texel sizes (the pictures are drawn
// minified, so a different level would move pixels of the screenshots).
TEST_F(GpuTest, MipmapLevelsAreTheDriversOwn) {
  // A fixed seed gives the same images on each run, so a mismatch can be repeated.
  std::mt19937 random(17);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {256, 256}, {256, 144}, {128, 128}, {200, 120}, {255, 255}, {17, 5}, {1, 7}, {300, 2}, {3, 3}, {1, 1}}) {
    std::vector<uint8_t> image(static_cast<size_t>(w) * h * 4);
    for (uint8_t& v : image) v = static_cast<uint8_t>(random());
    Texture2D ours(w, h, image.data(), TextureFilter::Linear, TextureWrap::Clamp, true);
    ASSERT_TRUE(ours.valid());
    GLuint driver = 0;
    glGenTextures(1, &driver);
    glBindTexture(GL_TEXTURE_2D, driver);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    int level = 0, lw = w, lh = h;
    // Walks down to the one-texel level, halving each side with rounding down but not below 1:
    // 17x5, 8x2, 4x1, 2x1, 1x1.
    for (;;) {
      ASSERT_EQ(ReadLevel(ours.GlHandle(), level, lw, lh), ReadLevel(driver, level, lw, lh))
          << w << "x" << h << " level " << level;
      if (lw == 1 && lh == 1) break;
      lw = std::max(lw / 2, 1);
      lh = std::max(lh / 2, 1);
      ++level;
    }
    // Reading from an incomplete framebuffer would leave both buffers at zero, and therefore
    // equal. The GL error is what gives that away.
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}) << w << "x" << h;
    glDeleteTextures(1, &driver);
  }
}

}  // namespace
}  // namespace sb::platform
