// World population: the obstacles, blobs and rigid bodies of the current
// level tree, always in this order (every body copies the obstacle list when
// it initialises). Each group is walked by the level tree's rule (first child
// of the root with the group's name; its active children in sibling order;
// the required category). A body is a copy of the template of its slot under
// the runtime node of its kind, given its initial values, then Init; indices
// follow the order of the elements actually taken. A missing group gives an
// empty list and no runtime node.

#include <algorithm>
#include <cassert>

#include "level/level_tree.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using level::LevelNode;

bool IsBoxOrCircle(const level::LevelNode& e) {
  return e.buildingBlock->geometry == level::BuildingBlock::Geometry::Box ||
         e.buildingBlock->geometry == level::BuildingBlock::Geometry::Circle;
}

/// The element's level position in 3D (its local position composed with
/// its ancestors' transforms).
vec3 LevelPosition3(const level::LevelNode& e) {
  return e.parent() != nullptr ? e.parent()->TransformPoint(e.localPosition) : e.localPosition;
}

}  // namespace

void PhysicsManager::GenerateObstaclesFromGO() {
  obstacles = std::make_shared<const Polygons>();
  if (levelGOTrans == nullptr || levelGOTrans->FindChild("Obstacles") == nullptr) return;
  obstacleParentTrans = node().CreateChild("Obstacles");
  platform::Scene& scene = node().scene();
  auto list = std::make_shared<Polygons>();
  level::WalkGroup(*levelGOTrans, "Obstacles", level::BuildingBlock::Category::Rigid, [&](const level::LevelNode& e) {
    if (!IsBoxOrCircle(e)) return;
    // An obstacle without an outline has no collision shape: an authoring
    // error that the level loader refuses; skipped here.
    if (!e.polygon.has_value()) return;
    Polygon poly;
    poly.reserve(e.polygon->size());
    for (const vec2& p : *e.polygon) poly.push_back(e.ToLevel(p));
    const int slot = static_cast<int>(e.buildingBlock->geometry);
    const platform::Node* display = obstacleTemplate[static_cast<size_t>(slot)];
    assert(display != nullptr && "obstacle display template missing");
    if (display != nullptr) {
      platform::Node* copy = scene.Instantiate(*display, obstacleParentTrans);
      copy->SetWorldPosition(LevelPosition3(e));
      copy->SetWorldRotation(e.ComposedRotation());
      copy->localScale = e.localScale;
    }
    list->push_back(std::move(poly));
  });
  obstacles = std::move(list);
}

void PhysicsManager::GenerateBlobsFromGO() {
  blobs = {};
  if (levelGOTrans == nullptr || levelGOTrans->FindChild("Blobs") == nullptr) return;
  blobParentTrans = node().CreateChild("Blobs");
  platform::Scene& scene = node().scene();
  std::vector<Blob*> list;
  level::WalkGroup(*levelGOTrans, "Blobs", level::BuildingBlock::Category::Blob, [&](const level::LevelNode& e) {
    const std::optional<int> slot = BlobTemplateSlot(e.buildingBlock->color);
    if (!slot) return;
    const Blob* tmpl = blobTemplate[static_cast<size_t>(*slot)];
    assert(tmpl != nullptr && "blob template missing");
    if (tmpl == nullptr) return;
    platform::Node* copy = scene.Instantiate(tmpl->node(), blobParentTrans);
    Blob* blob = copy->GetComponent<Blob>();
    blob->initialPos = e.LevelPosition();
    blob->initialVelocity = vec2(0.0f);
    blob->index = static_cast<int32_t>(list.size());
    blob->radius = e.localScale.x * 0.5f;
    blob->color = e.buildingBlock->color;
    blob->Init();
    list.push_back(blob);
  });
  blobs = std::move(list);
  // The step's lists grow here, not in the step.
  size_t maxPoints = 0;
  for (const Blob* b : blobs) maxPoints = std::max(maxPoints, static_cast<size_t>(b->nbPoints));
  stepBlobs_.reserve(blobs.size());
  blobBatch_.Reserve(blobs.size(), maxPoints);
  blobBounds_.reserve(blobs.size());
}

void PhysicsManager::GenerateRigidsFromGO() {
  rigids = {};
  if (levelGOTrans == nullptr || levelGOTrans->FindChild("Rigids") == nullptr) return;
  rigidParentTrans = node().CreateChild("Rigids");
  platform::Scene& scene = node().scene();
  std::vector<Rigid*> list;
  level::WalkGroup(*levelGOTrans, "Rigids", level::BuildingBlock::Category::Rigid, [&](const level::LevelNode& e) {
    if (!IsBoxOrCircle(e)) return;
    const int slot = static_cast<int>(e.buildingBlock->geometry);
    const Rigid* tmpl = rigidTemplate[static_cast<size_t>(slot)];
    assert(tmpl != nullptr && "rigid template missing");
    if (tmpl == nullptr) return;
    platform::Node* copy = scene.Instantiate(tmpl->node(), rigidParentTrans);
    Rigid* rigid = copy->GetComponent<Rigid>();
    rigid->initialPosCM = e.LevelPosition();
    rigid->initialAngle = e.LevelAngleDegrees();
    rigid->initialVelocity = vec2(0.0f);
    rigid->initialAngularVelocity = 0.0f;
    rigid->index = static_cast<int32_t>(list.size());
    rigid->size = vec2(e.localScale.x, e.localScale.y);
    rigid->type = slot;
    rigid->Init();
    list.push_back(rigid);
  });
  rigids = std::move(list);
  stepRigids_.reserve(rigids.size());
  rigidBounds_.reserve(rigids.size());
}

}  // namespace sb::physics
