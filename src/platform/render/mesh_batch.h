#pragma once
// MeshBatch: several meshes drawn in one call. Their vertices are appended in
// drawing order, each tagged with the index of its object (the attribute
// a_object, location 4), and every object's placement goes to the vertex
// stage's matrix array _ObjectToWorlds (vertex_inputs.glsl), which the stage
// reads as _ObjectToWorld. A vertex therefore lands where a draw of its own
// mesh would put it, by the same arithmetic on the same values, and the
// triangles keep their order, so blending adds them up as separate draws
// would. A mesh without normals, uvs or colours gets the values a draw of
// its own reads then: (0, 0, -1), (0, 0) and white.

#include <cstddef>
#include <vector>

#include "platform/gpu/gl.h"
#include "shared/math.h"

namespace sb::platform {

class Mesh;
class Shader;

class MeshBatch {
 public:
  MeshBatch() = default;
  ~MeshBatch();
  MeshBatch(const MeshBatch&) = delete;
  MeshBatch& operator=(const MeshBatch&) = delete;

  /// How many objects `shader` can take in one batch: the length of its
  /// _ObjectToWorlds array, or 0 when it has none (it draws one object at a
  /// time).
  static int Capacity(const Shader& shader);

  void Clear();
  /// Appends `mesh`, placed by `objectToWorld`, as the next object.
  void Add(const Mesh& mesh, const mat4& objectToWorld);
  int objects() const { return static_cast<int>(objectToWorld_.size()); }

  /// Draws every object in one call with the bound `shader` (whose other
  /// uniforms are set), at most Capacity(shader) objects.
  void Draw(const Shader& shader);

 private:
  std::vector<vec3> positions_;
  std::vector<vec3> normals_;
  std::vector<vec2> uvs_;
  std::vector<vec4> colors_;
  std::vector<float> objects_;
  std::vector<uint32_t> triangles_;
  std::vector<mat4> objectToWorld_;
  GLuint vao_ = 0;
  GLuint vbo_[5] = {0, 0, 0, 0, 0};
  GLuint ibo_ = 0;
};

}  // namespace sb::platform
