/*
 * Runs shader passes over render targets in place, caches shaders by name, counts draw calls and
 * reads texels back to CPU memory. A pass draws into a target's back texture and a swap then makes
 * the result current, so the texture holding the current texels is not the one being written. Both
 * blits end by restoring the framebuffer and viewport given to SetScreenFramebuffer. All of the GL
 * work needs a current context.
 */
#include "platform/gpu/gpu.h"

#include <algorithm>
#include <cstdio>

#include "platform/io/asset_store.h"

namespace sb::platform {
namespace {
uint64_t drawCalls = 0;
}  // namespace

uint64_t DrawCallCount() { return drawCalls; }
void CountDrawCall() { ++drawCalls; }

Gpu::Gpu(const AssetStore& assets) : assets_(assets) {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  caps_.renderer = str(GL_RENDERER);
  caps_.version = str(GL_VERSION);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps_.maxTextureSize);
  glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &caps_.maxFragmentUniformVectors);
  glGenVertexArrays(1, &emptyVao_);
}

Gpu::~Gpu() {
  shaders_.clear();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

std::shared_ptr<Shader> Gpu::LoadShader(const std::string& name) {
  auto it = shaders_.find(name);
  if (it != shaders_.end()) return it->second;
  std::string error;
  auto text = LoadShaderSource(assets_, name, &error);
  if (!text) {
    std::fprintf(stderr, "gpu: shader '%s' not loaded: %s\n", name.c_str(), error.c_str());
    // The shader built from empty text is cached like a good one, so later calls for this name
    // neither read the source nor log again.
    text = std::string();
  }
  auto sh = std::make_shared<Shader>(name, *text);
  shaders_[name] = sh;
  return sh;
}

void Gpu::PrepareShaders(std::initializer_list<const char*> names) {
  for (const char* name : names) LoadShader(name);
  glFlush();
}

std::shared_ptr<Shader> Gpu::CompileShader(const std::string& name, const std::string& source) {
  return std::make_shared<Shader>(name, source);
}

void Gpu::DrawFullscreen() {
  // The vertex array has no attributes enabled, so the bound program must work out its three
  // corners from the vertex index.
  glBindVertexArray(emptyVao_);
  CountDrawCall();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

bool Gpu::CanBlit(const Material& mat, const RenderTarget& rt) {
  if (mat.valid() && rt.valid()) return true;
  // A material not seen before reads false here, so its first skip logs and later ones stay
  // silent, even on another target.
  if (!reportedInvalid_[&mat]) {
    std::fprintf(stderr, "gpu: pass of material '%s' on '%s' skipped (invalid)\n", mat.name().c_str(),
                 rt.name().c_str());
    reportedInvalid_[&mat] = true;
  }
  return false;
}

void Gpu::BlitRect(const Material& mat, RenderTarget& rt, int pass, TexelRect rect) {
  if (!CanBlit(mat, rt) || pass < 0 || pass >= mat.passCount()) return;
  // Clips to the target: on 64 x 64, the rectangle x = -4, y = 10, 20 wide, 8 high becomes columns
  // 0 to 15 and rows 10 to 17.
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, rt.width()), y1 = std::min(rect.y + rect.height, rt.height());
  // Outside the rectangle the pass writes nothing, so the texture it writes
  // must already hold the current texels there.
  if (!rt.texturesEqual()) rt.CopyFrontToBack(0, 0, rt.width(), rt.height());
  if (x1 <= x0 || y1 <= y0) return;
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindFramebuffer(GL_FRAMEBUFFER, rt.BackFramebuffer());
  glViewport(0, 0, rt.width(), rt.height());
  if (mat.Bind(pass)) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    DrawFullscreen();
    glDisable(GL_SCISSOR_TEST);
    rt.Swap();
    // After the swap the back texture still has the old texels inside the rectangle; copying them
    // over makes both textures equal, which lets the next BlitRect skip the whole copy.
    rt.CopyFrontToBack(x0, y0, x1 - x0, y1 - y0);
  }
  rt.MarkTexturesEqual();
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
  glViewport(0, 0, screenWidth_, screenHeight_);
}

void Gpu::Blit(const Material& mat, RenderTarget& rt, int pass) {
  if (!CanBlit(mat, rt)) return;
  // With pass -1 and three passes this runs 0, 1, 2, swapping after each, so every pass starts
  // from the result of the one before.
  int first = pass < 0 ? 0 : pass;
  int last = pass < 0 ? mat.passCount() - 1 : pass;
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  for (int p = first; p <= last && p < mat.passCount(); ++p) {
    glBindFramebuffer(GL_FRAMEBUFFER, rt.BackFramebuffer());
    glViewport(0, 0, rt.width(), rt.height());
    if (!mat.Bind(p)) continue;
    DrawFullscreen();
    rt.Swap();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
  glViewport(0, 0, screenWidth_, screenHeight_);
}

void Gpu::SetScreenFramebuffer(GLuint fbo, int width, int height) {
  screenFbo_ = fbo;
  screenWidth_ = width;
  screenHeight_ = height;
}

void Gpu::Finish() { glFinish(); }

void Gpu::Flush() { glFlush(); }

void CpuTexture::ReadPixels(const RenderTarget& rt, int x, int y, int w, int h, int destX, int destY) {
  // A destination that does not fit is refused whole, not clipped, and the texels stay unchanged.
  if (w <= 0 || h <= 0 || destX < 0 || destY < 0 || destX + w > width_ || destY + h > height_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, rt.FrontFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Full-width rows lie back to back in texels_, so GL can write them directly. Narrower ones go
  // through a buffer: with width 8 and destination (2, 3), row r lands at element 26 + 8r.
  if (destX == 0 && w == width_) {
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data() + static_cast<size_t>(destY) * width_);
  } else {
    std::vector<uint32_t> rows(static_cast<size_t>(w * h));
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int r = 0; r < h; ++r) {
      std::copy(rows.begin() + r * w, rows.begin() + (r + 1) * w, texels_.begin() + (destY + r) * width_ + destX);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace sb::platform
