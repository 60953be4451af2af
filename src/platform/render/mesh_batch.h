#pragma once
// MeshBatch: several meshes drawn in one call. Their vertices are appended in
// drawing order, each tagged with the index of its object (the attribute
// a_object, location 4), and every object's placement goes to the vertex
// stage's matrix array _ObjectToWorlds (vertex_inputs.glsl), which the stage
// reads as _ObjectToWorld. A vertex therefore lands where a draw of its own
// mesh would put it, by the same arithmetic on the same values, and the
// triangles keep their order, so blending adds them up as separate draws
// would. A mesh without normals, uvs or colours gets the values a draw of
// its own reads then: (0, 0, -1), (0, 0) and white. A buffer whose bytes
// are those of the batch's last draw is not uploaded again (the eyes' quads
// and every batch's uvs, colours and triangles, frame after frame): a
// renderer keeps one batch for each place in its frame.

#include <array>
#include <cstddef>
#include <cstdint>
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
  // True when `bytes` at `data` are what buffer `slot` (0-4 the vertex
  // buffers, 5 the triangles) holds; otherwise keeps them as its bytes.
  bool Holds(int slot, const void* data, size_t bytes);

  std::array<std::vector<uint8_t>, 6> uploaded_;
  GLuint vao_ = 0;
  GLuint vbo_[5] = {0, 0, 0, 0, 0};
  GLuint ibo_ = 0;
};

}  // namespace sb::platform
