#include "physics/physics_manager.h"

#include <cmath>

#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/rigid.h"
#include "physics/step_outlines.h"
#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::physics {

void PhysicsManager::Awake() {
  if (!platform::ClaimSingleton(instance, this)) return;
  // Lists left by an earlier world point at destroyed bodies.
  blobs = {};
  rigids = {};
  SetConstants();
}

void PhysicsManager::OnDestroy() {
  if (instance != this) return;
  platform::ReleaseSingleton(instance, this);
  blobs = {};
  rigids = {};
}

void PhysicsManager::SetConstants() {
  const platform::Screen& screen = engine().screen();
  const float ratio = static_cast<float>(screen.height) / static_cast<float>(screen.width);
  boundaryWidth = ratio > 1.7f ? 2.94f : 3.29f;
}

void PhysicsManager::Reset() {
  platform::Scene& scene = node().scene();
  for (platform::Node** parent : {&blobParentTrans, &rigidParentTrans, &obstacleParentTrans}) {
    if (*parent != nullptr && !(*parent)->destroyed()) scene.Destroy(*parent);
    *parent = nullptr;
  }
  Init();
  simulate = true;
}

void PhysicsManager::Init() {
  const auto& level = level::LevelManager::data;
  if (level != nullptr && level->initTemplate != nullptr) levelGOTrans = level->initTemplate;
  GenerateObstaclesFromGO();
  GenerateBlobsFromGO();
  GenerateRigidsFromGO();
}

void PhysicsManager::FixedUpdate() {
  if (!simulate) return;
  StepPassClock clock(passTimes);
  for (Blob* b : blobs) {
    if (b->simulated) b->Simulate_Part1();
  }
  // Passes 2 and 3 move no outline (lastPos): their bounds are found once.
  blobBounds_.clear();
  for (const Blob* b : blobs) blobBounds_.emplace_back(b->lastPos);
  rigidBounds_.clear();
  for (const Rigid* r : rigids) rigidBounds_.emplace_back(r->lastPos);
  stepOutlines = StepOutlines{&blobs, &rigids, blobBounds_, rigidBounds_};
  for (Rigid* r : rigids) {
    if (r->simulated) r->Simulate_Part1();
  }
  for (Blob* b : blobs) {
    if (b->simulated) b->GenerateCollisionConstraints();
  }
  stepOutlines = StepOutlines{};
  clock.Lap(&StepPassTimes::contacts);
  // Pass 4: each blob's Simulate_Part2, that is its projection and then its
  // velocities and commit. A blob's pass reads and writes only its own
  // data, so the projections run side by side (blob_batch.h) before the
  // commits, with the same results.
  stepBlobs_.clear();
  for (Blob* b : blobs) {
    if (b->simulated) stepBlobs_.push_back(b);
  }
  ProjectBlobs(stepBlobs_, blobBatch_);
  clock.Lap(&StepPassTimes::blobProjections);
  for (Blob* b : stepBlobs_) b->FinishStep();
  clock.Lap(&StepPassTimes::commits);
  // Pass 5: each rigid body's Simulate_Part2, the projections of a few
  // bodies side by side (rigid.h) before the commits, with the same results.
  stepRigids_.clear();
  for (Rigid* r : rigids) {
    if (r->simulated) stepRigids_.push_back(r);
  }
  Rigid::ConstraintsProjection(stepRigids_);
  clock.Lap(&StepPassTimes::rigidProjections);
  for (Rigid* r : stepRigids_) r->FinishStep();
  CheckOutOfBound();
  clock.Lap(&StepPassTimes::commits);
}

void PhysicsManager::CheckOutOfBound() {
  for (Blob* b : blobs) {
    if (std::fabs(b->centerMass.x) > 100.0f || std::fabs(b->centerMass.y) > 100.0f) b->simulated = false;
  }
}

std::optional<int> PhysicsManager::BlobTemplateSlot(ElementColor color) {
  switch (color) {
    case ElementColor::Blue:
      return 0;
    case ElementColor::Pink:
      return 1;
    case ElementColor::Grey:
      return 2;
    case ElementColor::Orange:
      return 3;
    case ElementColor::FrozenBlue:
      return 4;
    case ElementColor::Violet:
    case ElementColor::Green:
    case ElementColor::Red:
      break;
  }
  return std::nullopt;
}

}  // namespace sb::physics
