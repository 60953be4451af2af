#pragma once
// The flat body mesh of the blob and rigid renderers: a fan from the centre
// to a closed counter-clockwise ring.

#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "shared/math.h"

namespace sb::presentation {

/// A new mesh of n + 1 vertices: ring point i (z = 0) at vertex i for i < n,
/// the centre (the origin of the ring's frame) at vertex n; triangle i is
/// (n, (i + 1) mod n, i); the UV is (1, 0) on the ring and (0, 0) at the
/// centre. `vertices` and `triangles` are refilled with what the mesh
/// holds. Ring points past ring.size() stay at the origin.
std::shared_ptr<platform::Mesh> BuildFanMesh(const std::vector<vec2>& ring, int n, std::vector<vec3>& vertices,
                                             std::vector<int>& triangles);

}  // namespace sb::presentation
