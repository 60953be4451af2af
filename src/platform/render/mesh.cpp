#include "platform/render/mesh.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine.h"
#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {

Mesh::~Mesh() {
  if (vao_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(4, vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

void Mesh::SetTriangles(const std::vector<int>& t) {
  triangles_.assign(t.begin(), t.end());
  dirty_ = true;
}

void Mesh::Draw() {
  if (vertices_.empty() || triangles_.empty()) return;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(4, vbo_);
    glGenBuffers(1, &ibo_);
  }
  glBindVertexArray(vao_);
  if (dirty_) {
    auto upload = [](GLuint buf, GLuint loc, int comps, const void* data, size_t bytes) {
      glBindBuffer(GL_ARRAY_BUFFER, buf);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, comps, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    upload(vbo_[0], 0, 3, vertices_.data(), vertices_.size() * sizeof(vec3));
    if (normals_.size() == vertices_.size()) {
      upload(vbo_[1], 1, 3, normals_.data(), normals_.size() * sizeof(vec3));
    } else {
      glDisableVertexAttribArray(1);
      glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
    }
    if (uvs_.size() == vertices_.size()) {
      upload(vbo_[2], 2, 2, uvs_.data(), uvs_.size() * sizeof(vec2));
    } else {
      glDisableVertexAttribArray(2);
      glVertexAttrib2f(2, 0.0f, 0.0f);
    }
    if (colors_.size() == vertices_.size()) {
      upload(vbo_[3], 3, 4, colors_.data(), colors_.size() * sizeof(vec4));
    } else {
      glDisableVertexAttribArray(3);
      glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles_.size() * sizeof(uint32_t)),
                 triangles_.data(), GL_DYNAMIC_DRAW);
    dirty_ = false;
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

bool BindObjectMaterial(const Material& mat, const mat4& objectToWorld, const mat4& viewProjection, vec3 cameraPosition,
                        const Texture* mainTexture) {
  if (!mat.Bind(0)) return false;
  const Shader& sh = mat.pass(0);
  if (mainTexture != nullptr) BindObjectTexture(sh, "_MainTex", *mainTexture);
  if (GLint l = sh.Location("_ObjectToWorld"); l >= 0)
    glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(objectToWorld));
  if (GLint l = sh.Location("_ViewProj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(viewProjection));
  if (GLint l = sh.Location("_CameraPos"); l >= 0) {
    glUniform4f(l, cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f);
  }
  return true;
}

bool Renderable::BindMaterial(const Material& mat, const mat4& objectToWorld, RenderContext& ctx,
                              const Texture* mainTexture) const {
  return BindObjectMaterial(mat, objectToWorld, ctx.viewProjection, ctx.cameraPosition, mainTexture);
}

Renderer* RenderContext::ResolveRenderer() const {
  if (renderer != nullptr) return renderer;
  return Engine::HasCurrent() ? Engine::Current().renderer() : nullptr;
}

float RenderContext::WorldUnitsPerPixel(vec3 p) const {
  vec4 c = viewProjection * vec4(p, 1.0f);
  if (c.w <= 1e-6f) return 0.0f;
  // One finite step along world x and y, measured in pixels.
  float e = std::max(1e-3f, c.w * 1e-3f);
  vec2 ndc = vec2(c) / c.w;
  vec2 half(0.5f * static_cast<float>(screenWidth), 0.5f * static_cast<float>(screenHeight));
  float best = 0.0f;
  for (vec3 step : {vec3(e, 0, 0), vec3(0, e, 0)}) {
    vec4 d = viewProjection * vec4(p + step, 1.0f);
    if (d.w <= 1e-6f) continue;
    best = std::max(best, glm::length((vec2(d) / d.w - ndc) * half));
  }
  return best > 0.0f ? e / best : 0.0f;
}

void BindObjectTexture(const Shader& shader, const std::string& uniform, const Texture& texture) {
  GLint loc = shader.Location(uniform);
  if (loc < 0) return;
  glActiveTexture(GL_TEXTURE0 + kObjectTextureUnit);
  glBindTexture(GL_TEXTURE_2D, texture.valid() ? texture.GlHandle() : 0);
  glUniform1i(loc, kObjectTextureUnit);
  glActiveTexture(GL_TEXTURE0);
}

void MeshRenderer::Draw(RenderContext& ctx) {
  auto* filter = node().GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return;
  std::shared_ptr<Material> mat = material;
  Renderer* shared = ctx.ResolveRenderer();
  if (!mat && shared) mat = shared->DefaultMaterial(BuiltinShader::MeshUnlit);
  if (!mat || !BindMaterial(*mat, node().WorldMatrix(), ctx)) return;
  filter->mesh->Draw();
}

}  // namespace sb::platform
