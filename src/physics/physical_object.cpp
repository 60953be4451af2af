#include "physics/physical_object.h"

#include <cassert>

#include "physics/physics_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "terrain/sdf_read_write.h"

namespace sb::physics {

void PhysicalObject::Awake() {
  platform::Node* store = node().scene().Find("SDF_ReadWrite");
  sdfReadWrite = store != nullptr ? store->GetComponent<terrain::SDF_ReadWrite>() : nullptr;
  // The play scene always has the terrain store; without it the body simply
  // never touches sand or rock.
  assert(sdfReadWrite != nullptr && "no SDF_ReadWrite in the scene");
}

void PhysicalObject::Init() { InitObstacles(); }

void PhysicalObject::InitObstacles() {
  PhysicsManager* world = PhysicsManager::instance;
  assert(world != nullptr && "bodies are initialised by the physics world");
  if (world != nullptr) {
    boundaryWidth = world->boundaryWidth;
    obstacles = world->obstacles;
  }
  if (!obstacles) obstacles = std::make_shared<const Polygons>();

  if (sdfReadWrite == nullptr || sdfReadWrite->quadTrans == nullptr) {
    // No terrain: an empty window, so GetSandCollision / GetRockCollision
    // never sample.
    xMaxTex = xMinTex = yMaxTex = yMinTex = 0.0f;
    return;
  }
  const platform::Node& quad = *sdfReadWrite->quadTrans;
  const vec3 pos = quad.WorldPosition();
  const vec2 c(pos.x, pos.y);
  const vec2 s(quad.localScale.x, quad.localScale.y);
  xMaxTex = s.x * 0.5f + c.x - 0.5f;
  xMinTex = c.x - s.x * 0.5f + 0.5f;
  yMaxTex = s.y * 0.5f + c.y - 0.5f;
  yMinTex = c.y - s.y * 0.5f + 0.5f;
}

void PhysicalObject::GetLeftWallCollision(int32_t i) {
  const float w = -boundaryWidth;
  const vec2 L = lastPos[static_cast<size_t>(i)];
  const vec2 N = newPos[static_cast<size_t>(i)];
  vec2 point;
  if (L.x < w && N.x < w) {
    point = vec2(w, N.y);
  } else if (L.x >= w && N.x < w) {
    point = vec2(w, L.y + ((w - L.x) * (N.y - L.y)) / (N.x - L.x));
  } else {
    return;
  }
  AddContact(CollisionConstraint(i, point, vec2(1.0f, 0.0f), kContactStatic));
}

void PhysicalObject::GetRightWallCollision(int32_t i) {
  const float w = boundaryWidth;
  const vec2 L = lastPos[static_cast<size_t>(i)];
  const vec2 N = newPos[static_cast<size_t>(i)];
  vec2 point;
  if (L.x > w && N.x > w) {
    point = vec2(w, N.y);
  } else if (L.x <= w && N.x > w) {
    point = vec2(w, L.y + ((w - L.x) * (N.y - L.y)) / (N.x - L.x));
  } else {
    return;
  }
  AddContact(CollisionConstraint(i, point, vec2(-1.0f, 0.0f), kContactStatic));
}

}  // namespace sb::physics
