/*
 * Init copies the outline and finds the body if needed, InitMeshFlat hands the fan mesh to the
 * mesh holder, and Render then writes the body's pose to the node.
 */
#include "presentation/rigid_renderer.h"

#include "physics/rigid.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "presentation/fan_mesh.h"

namespace sb::presentation {

void RigidRenderer::Awake() {
  rigid = node().GetComponent<physics::Rigid>();
  trans = &node();
}

void RigidRenderer::OnCloned(const platform::CloneMap& map) { mF = map.Map(mF); }

void RigidRenderer::Init() {
  // With no body even after this second look, no mesh is built.
  if (rigid == nullptr) Awake();
  if (rigid == nullptr) return;
  nbPoints = rigid->nbPoints;
  objSpPos.assign(rigid->objSpPos.size(), vec2(0.0f));
  for (size_t i = 0; i < objSpPos.size(); ++i) objSpPos[i] = 1.01f * rigid->objSpPos[i];
  InitMeshFlat();
}

void RigidRenderer::InitMeshFlat() {
  mesh = BuildFanMesh(objSpPos, nbPoints, vertices, triangles);
  if (mF != nullptr) mF->mesh = mesh;
  Render();
}

void RigidRenderer::Render() {
  if (rigid == nullptr || trans == nullptr) return;
  trans->SetWorldPosition(vec3(rigid->newPosCM.x, rigid->newPosCM.y, 0.0f));
  // 57.29578 is 180 / pi: an angle of 1.5708 radians becomes 90 degrees.
  trans->SetWorldRotation(RotationZ(rigid->newAngle * 57.29578f));
}

}  // namespace sb::presentation
