#include "platform/render/mesh.h"

#include <glm/gtc/type_ptr.hpp>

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

bool Renderable::BindMaterial(const Material& mat, const mat4& objectToWorld, RenderContext& ctx) const {
  if (!mat.Bind(0)) return false;
  const Shader& sh = mat.pass(0);
  if (GLint l = sh.Location("_ObjectToWorld"); l >= 0)
    glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(objectToWorld));
  if (GLint l = sh.Location("_ViewProj"); l >= 0)
    glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(ctx.viewProjection));
  if (GLint l = sh.Location("_CameraPos"); l >= 0) {
    glUniform4f(l, ctx.cameraPosition.x, ctx.cameraPosition.y, ctx.cameraPosition.z, 0.0f);
  }
  return true;
}

void MeshRenderer::Draw(RenderContext& ctx) {
  auto* filter = node().GetComponent<MeshFilter>();
  if (!filter || !filter->mesh || !material) return;
  if (!BindMaterial(*material, node().WorldMatrix(), ctx)) return;
  filter->mesh->Draw();
}

}  // namespace sb::platform
