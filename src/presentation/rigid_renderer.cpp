#include "presentation/rigid_renderer.h"

#include "physics/rigid.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"

namespace sb::presentation {

void RigidRenderer::Awake() {
  rigid = node().GetComponent<physics::Rigid>();
  trans = &node();
}

void RigidRenderer::OnCloned(const platform::CloneMap& map) { mF = map.Map(mF); }

void RigidRenderer::Init() {
  if (rigid == nullptr) Awake();
  if (rigid == nullptr) return;
  nbPoints = rigid->nbPoints;
  objSpPos.assign(rigid->objSpPos.size(), vec2(0.0f));
  for (size_t i = 0; i < objSpPos.size(); ++i) objSpPos[i] = 1.01f * rigid->objSpPos[i];
  InitMeshFlat();
}

void RigidRenderer::InitMeshFlat() {
  const int n = nbPoints;
  mesh = std::make_shared<platform::Mesh>();
  vertices.assign(static_cast<size_t>(n + 1), vec3(0.0f));
  triangles.assign(static_cast<size_t>(3 * n), 0);
  std::vector<vec2> uvs(static_cast<size_t>(n + 1), vec2(1.0f, 0.0f));
  vertices[static_cast<size_t>(n)] = vec3(0.0f);
  uvs[static_cast<size_t>(n)] = vec2(0.0f);
  for (int i = 0; i < n && static_cast<size_t>(i) < objSpPos.size(); ++i) {
    vertices[static_cast<size_t>(i)] =
        vec3(objSpPos[static_cast<size_t>(i)].x, objSpPos[static_cast<size_t>(i)].y, 0.0f);
    triangles[static_cast<size_t>(3 * i)] = n;
    triangles[static_cast<size_t>(3 * i + 1)] = (i + 1) % n;
    triangles[static_cast<size_t>(3 * i + 2)] = i;
  }
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  mesh->SetUVs(uvs);
  if (mF != nullptr) mF->mesh = mesh;
  Render();
}

void RigidRenderer::Render() {
  if (rigid == nullptr || trans == nullptr) return;
  trans->SetWorldPosition(vec3(rigid->newPosCM.x, rigid->newPosCM.y, 0.0f));
  trans->SetWorldRotation(RotationZ(rigid->newAngle * 57.29578f));
}

}  // namespace sb::presentation
