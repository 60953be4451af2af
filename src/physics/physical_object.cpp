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

}  // namespace sb::physics
