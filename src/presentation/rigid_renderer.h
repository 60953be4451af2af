#pragma once
// RigidRenderer: draws a rigid body. The outline never changes shape, so one
// flat fan mesh is built in the body's own frame at Init (the outline made
// 1 % larger than the collision outline, then the centre; one triangle per
// edge, clockwise on screen), and every frame only the node is moved and
// turned to the body's pose of the last step. Vertices carry uv.x = 1 on the
// outline and 0 at the centre, from which the rigid shaders find the edge.

#include <memory>
#include <vector>

#include "physics/body_views.h"
#include "platform/render/mesh.h"
#include "shared/math.h"

namespace sb::physics {
class Rigid;
}
namespace sb::platform {
class Node;
}

namespace sb::presentation {

class RigidRenderer : public platform::ComponentOf<RigidRenderer, physics::RigidView> {
 public:
  /// This object's node, taken at creation.
  platform::Node* trans = nullptr;
  /// Authored: the mesh holder of the same object.
  platform::MeshFilter* mF = nullptr;
  std::shared_ptr<platform::Mesh> mesh;
  /// nbPoints outline points, then the centre.
  std::vector<vec3> vertices;
  /// 3 * nbPoints indices.
  std::vector<int> triangles;
  /// The body drawn, found at creation.
  physics::Rigid* rigid = nullptr;
  int nbPoints = 0;
  /// The body's outline, enlarged by 1 %.
  std::vector<vec2> objSpPos;

  RigidRenderer() = default;
  /// Copies the authored fields only.
  RigidRenderer(const RigidRenderer& other) : ComponentOf<RigidRenderer, physics::RigidView>(other), mF(other.mF) {}

  void Awake() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// Copies and enlarges the outline, then InitMeshFlat.
  void Init() override;
  /// Builds and installs the mesh, places the node.
  void InitMeshFlat();
  /// Node at (newPosCM, 0), turned by newAngle about z.
  void Render() override;
};

}  // namespace sb::presentation
