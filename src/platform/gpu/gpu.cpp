#include "platform/gpu/gpu.h"

#include <cstdio>

#include "platform/io/asset_store.h"

namespace sb::platform {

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
    text = std::string();
  }
  auto sh = std::make_shared<Shader>(name, *text);
  shaders_[name] = sh;
  return sh;
}

std::shared_ptr<Shader> Gpu::CompileShader(const std::string& name, const std::string& source) {
  return std::make_shared<Shader>(name, source);
}

void Gpu::DrawFullscreen() {
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void Gpu::Blit(const Material& mat, RenderTarget& rt, int pass) {
  if (!mat.valid() || !rt.valid()) {
    if (!reportedInvalid_[&mat]) {
      std::fprintf(stderr, "gpu: pass of material '%s' on '%s' skipped (invalid)\n", mat.name().c_str(),
                   rt.name().c_str());
      reportedInvalid_[&mat] = true;
    }
    return;
  }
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
  if (w <= 0 || h <= 0 || destX < 0 || destY < 0 || destX + w > width_ || destY + h > height_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, rt.FrontFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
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
