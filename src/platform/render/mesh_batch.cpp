/*
 * Joins several meshes into one set of arrays on the CPU and draws them with a single call. A
 * frame runs Clear, then Add for each object in drawing order, then Draw with the program already
 * bound. The vertex arrays stay equally long throughout, and byte copies of the last uploads
 * outlive Clear so that Draw can skip buffers that have not changed.
 */
#include "platform/render/mesh_batch.h"

#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/gpu.h"
#include "platform/gpu/shader.h"
#include "platform/render/mesh.h"

namespace sb::platform {

MeshBatch::~MeshBatch() {
  if (vao_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(5, vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

int MeshBatch::Capacity(const Shader& shader) {
  const auto it = shader.uniforms().find("_ObjectToWorlds");
  // The matrix array must really hold mat4 values; a uniform of that name with another type counts
  // as no batching.
  if (it == shader.uniforms().end() || it->second.type != GL_FLOAT_MAT4) return 0;
  return it->second.size;
}

void MeshBatch::Clear() {
  // The GL buffers and the copies in uploaded_ are kept on purpose: they describe what the GPU
  // still holds.
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  objects_.clear();
  triangles_.clear();
  objectToWorld_.clear();
}

void MeshBatch::Add(const Mesh& mesh, const mat4& objectToWorld) {
  const size_t n = mesh.vertices().size();
  // Both numbers are read before anything is appended. For a second quad after one of 4 vertices,
  // first is 4 and object is 1, so its triangle 0, 1, 2 becomes 4, 5, 6.
  const auto first = static_cast<uint32_t>(positions_.size());
  const auto object = static_cast<float>(objectToWorld_.size());
  objectToWorld_.push_back(objectToWorld);
  positions_.insert(positions_.end(), mesh.vertices().begin(), mesh.vertices().end());
  if (mesh.normals().size() == n) {
    normals_.insert(normals_.end(), mesh.normals().begin(), mesh.normals().end());
  } else {
    // Padding to n entries keeps the next mesh's attributes lined up with its positions.
    normals_.insert(normals_.end(), n, vec3(0.0f, 0.0f, -1.0f));
  }
  if (mesh.uvs().size() == n) {
    uvs_.insert(uvs_.end(), mesh.uvs().begin(), mesh.uvs().end());
  } else {
    uvs_.insert(uvs_.end(), n, vec2(0.0f));
  }
  if (mesh.colors().size() == n) {
    colors_.insert(colors_.end(), mesh.colors().begin(), mesh.colors().end());
  } else {
    colors_.insert(colors_.end(), n, vec4(1.0f));
  }
  objects_.insert(objects_.end(), n, object);
  for (uint32_t t : mesh.triangles()) triangles_.push_back(first + t);
}

bool MeshBatch::Holds(int slot, const void* data, size_t bytes) {
  std::vector<uint8_t>& kept = uploaded_[slot];
  if (kept.size() == bytes && std::memcmp(kept.data(), data, bytes) == 0) return true;
  const auto* p = static_cast<const uint8_t*>(data);
  // The new bytes are recorded before they reach the GPU, so a false result obliges the caller to
  // upload them at once.
  kept.assign(p, p + bytes);
  return false;
}

void MeshBatch::Draw(const Shader& shader) {
  if (triangles_.empty()) return;
  const GLint matrices = shader.Location("_ObjectToWorlds");
  // Too many objects draw nothing at all rather than a part of them; the caller must split by
  // Capacity.
  if (matrices < 0 || objects() > Capacity(shader)) return;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(5, vbo_);
    glGenBuffers(1, &ibo_);
  }
  // The matrices are sent on every draw, because uniforms belong to the program, which other draws
  // may have changed. Element 0 exists, since having triangles implies an Add.
  glUniformMatrix4fv(matrices, static_cast<GLsizei>(objectToWorld_.size()), GL_FALSE,
                     glm::value_ptr(objectToWorld_[0]));
  glBindVertexArray(vao_);
  // The vertex array object keeps each buffer's binding and layout, so a
  // buffer that holds these bytes already needs no call at all.
  auto upload = [this](int slot, GLuint loc, int comps, const void* data, size_t bytes) {
    if (!Holds(slot, data, bytes)) UploadVertexArray(vbo_[slot], loc, comps, data, bytes, GL_STREAM_DRAW);
  };
  upload(0, 0, 3, positions_.data(), positions_.size() * sizeof(vec3));
  upload(1, 1, 3, normals_.data(), normals_.size() * sizeof(vec3));
  upload(2, 2, 2, uvs_.data(), uvs_.size() * sizeof(vec2));
  upload(3, 3, 4, colors_.data(), colors_.size() * sizeof(vec4));
  upload(4, kObjectAttribute, 1, objects_.data(), objects_.size() * sizeof(float));
  const size_t triangleBytes = triangles_.size() * sizeof(uint32_t);
  // The index buffer's binding is stored in the vertex array object, so this must follow
  // glBindVertexArray.
  if (!Holds(5, triangles_.data(), triangleBytes)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangleBytes), triangles_.data(), GL_STREAM_DRAW);
  }
  CountDrawCall();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

}  // namespace sb::platform
