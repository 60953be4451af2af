/*
 * Builds a triangle fan by filling the caller's vertex and index arrays, then handing them with
 * local UVs to a new mesh.
 */
#include "presentation/fan_mesh.h"

namespace sb::presentation {

std::shared_ptr<platform::Mesh> BuildFanMesh(const std::vector<vec2>& ring, int n, std::vector<vec3>& vertices,
                                             std::vector<int>& triangles) {
  auto mesh = std::make_shared<platform::Mesh>();
  vertices.assign(static_cast<size_t>(n + 1), vec3(0.0f));
  triangles.assign(static_cast<size_t>(3 * n), 0);
  std::vector<vec2> uvs(static_cast<size_t>(n + 1), vec2(1.0f, 0.0f));
  vertices[static_cast<size_t>(n)] = vec3(0.0f);
  uvs[static_cast<size_t>(n)] = vec2(0.0f);
  for (int i = 0; i < n && static_cast<size_t>(i) < ring.size(); ++i) {
    const vec2 p = ring[static_cast<size_t>(i)];
    vertices[static_cast<size_t>(i)] = vec3(p.x, p.y, 0.0f);
    triangles[static_cast<size_t>(3 * i)] = n;
    // The modulo closes the ring: with n = 4, triangle 3 is (4, 0, 3). Past a short ring the
    // indices stay 0, so those triangles have no area.
    triangles[static_cast<size_t>(3 * i + 1)] = (i + 1) % n;
    triangles[static_cast<size_t>(3 * i + 2)] = i;
  }
  mesh->SetVertices(vertices);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}

}  // namespace sb::presentation
