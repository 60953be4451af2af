#pragma once
// Mesh: vertex arrays and triangles, uploaded to the GPU when drawn after a
// change. MeshFilter holds a node's mesh; a MeshRenderer on the same node
// draws it with its material.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/gl.h"
#include "platform/render/renderable.h"
#include "shared/math.h"

namespace sb::platform {

/// Uploads one float vertex array (`components` a vertex) into `buffer` and
/// points attribute `location` of the bound vertex array object at it.
void UploadVertexArray(GLuint buffer, GLuint location, int components, const void* data, size_t bytes, GLenum usage);

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  void SetVertices(const std::vector<vec3>& v) {
    vertices_ = v;
    dirty_ = true;
    boundsDirty_ = true;
  }
  void SetNormals(const std::vector<vec3>& n) {
    normals_ = n;
    dirty_ = true;
  }
  void SetUVs(const std::vector<vec2>& uv) {
    uvs_ = uv;
    dirty_ = true;
  }
  void SetColors(const std::vector<vec4>& c) {
    colors_ = c;
    dirty_ = true;
  }
  /// Three indices per triangle.
  void SetTriangles(const std::vector<int>& t);

  const std::vector<vec3>& vertices() const { return vertices_; }
  const std::vector<vec3>& normals() const { return normals_; }
  const std::vector<vec2>& uvs() const { return uvs_; }
  const std::vector<vec4>& colors() const { return colors_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  /// The box around the vertices, in the mesh's own space (a zero box when
  /// there are none).
  void Bounds(vec3* lo, vec3* hi) const;

  /// Uploads if changed and draws the triangles (the program is bound).
  void Draw();

 private:
  std::vector<vec3> vertices_;
  std::vector<vec3> normals_;
  std::vector<vec2> uvs_;
  std::vector<vec4> colors_;
  std::vector<uint32_t> triangles_;
  bool dirty_ = true;
  mutable bool boundsDirty_ = true;
  mutable vec3 boundsLo_{0.0f};
  mutable vec3 boundsHi_{0.0f};
  GLuint vao_ = 0;
  GLuint vbo_[4] = {0, 0, 0, 0};
  GLuint ibo_ = 0;
};

/// Holds the mesh of a node.
class MeshFilter : public ComponentOf<MeshFilter> {
 public:
  std::shared_ptr<Mesh> mesh;
};

/// Draws the MeshFilter's mesh of its node with `material` (the built-in
/// mesh_unlit material when none is set).
class MeshRenderer : public ComponentOf<MeshRenderer, Renderable> {
 public:
  void Draw(RenderContext& ctx) override;
  bool Batch(RenderContext& ctx, BatchPart* part) override;

 private:
  /// The material, placement and mesh to draw; false when nothing is drawn
  /// (no mesh or material, or off the screen).
  bool Prepare(RenderContext& ctx, BatchPart* part);
};

}  // namespace sb::platform
