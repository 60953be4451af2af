#pragma once
// PhysicsManager: the physics world. It owns the live body lists, the world
// constants every body copies (wall half-distance, obstacle outlines) and the
// fixed-step loop that advances all bodies together.
//
// Fixed step, while `simulate` is on; each pass visits one list in order,
// skips bodies whose `simulated` is off, and ends before the next begins:
//   1. blobs   Simulate_Part1                (predict)
//   2. rigids  Simulate_Part1                (predict, then collect contacts)
//   3. blobs   GenerateCollisionConstraints  (collect contacts)
//   4. blobs   Simulate_Part2                (project, velocities, commit)
//   5. rigids  Simulate_Part2
//   6. CheckOutOfBound: a blob whose centre leaves +-100 units stops for good
// So every body's contacts of a step exist before any body is moved by
// projection. The step allocates nothing: the passes walk the shared arrays
// and every body refills its own reserved contact lists.
//
// `blobs` and `rigids` are replaced by new arrays at every Reset (never edited
// in place); a reader that copied one must fetch it again after a reset.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "physics/blob_batch.h"
#include "physics/physical_object.h"
#include "physics/polygon_bounds.h"
#include "physics/step_pass_times.h"
#include "platform/scene/component.h"
#include "shared/types.h"

namespace sb::level {
class LevelNode;
}
namespace sb::platform {
class Node;
}

namespace sb::physics {

class Blob;
class Rigid;

class PhysicsManager : public platform::ComponentOf<PhysicsManager> {
 public:
  /// The one live world (nullptr when there is none).
  inline static PhysicsManager* instance = nullptr;
  /// The live blobs in the order made; blobs[k]->index == k.
  inline static std::vector<Blob*> blobs;
  /// The live rigid bodies in the order made; rigids[k]->index == k.
  inline static std::vector<Rigid*> rigids;

  /// Runtime nodes "Blobs", "Rigids", "Obstacles" under the world's node
  /// (nullptr while the level has no such group).
  platform::Node* blobParentTrans = nullptr;
  platform::Node* rigidParentTrans = nullptr;
  platform::Node* obstacleParentTrans = nullptr;
  /// Root of the current level tree (kept when a record has none).
  std::shared_ptr<const level::LevelNode> levelGOTrans;
  /// Half the distance between the side walls, world units (2.94 or 3.29).
  float boundaryWidth = 3.29f;
  /// Static obstacle outlines in level coordinates, counter-clockwise; never
  /// absent (empty without obstacles). Bodies share this very array.
  std::shared_ptr<const Polygons> obstacles = std::make_shared<const Polygons>();
  /// The fixed-step loop runs only while this is on.
  bool simulate = false;
  /// When set, every step adds the time of its passes here (benchmarks).
  StepPassTimes* passTimes = nullptr;

  // Authored templates, copied by the population.
  /// By slot: 0 Blue, 1 Pink, 2 Grey, 3 Orange, 4 FrozenBlue.
  std::array<Blob*, 5> blobTemplate{};
  /// Slot 0 box, 1 circle.
  std::array<Rigid*, 2> rigidTemplate{};
  /// Obstacle display objects: slot 0 box, 1 circle.
  std::array<platform::Node*, 2> obstacleTemplate{};

  /// Creation step: the single-world rule, then SetConstants.
  void Awake() override;
  void OnDestroy() override;
  /// The world step (see the file comment).
  void FixedUpdate() override;

  /// Side walls from the screen's shape: ratio height / width > 1.7 gives
  /// 2.94, otherwise 3.29.
  void SetConstants();
  /// Destroys the previous population, fills the world from the current
  /// level and switches the loop on.
  void Reset();
  /// Takes the level tree of the current record and runs the population.
  void Init();
  void SimulationOn() { simulate = true; }
  void SimulationOff() { simulate = false; }
  /// Stops every blob whose centre is beyond 100 world units on an axis.
  void CheckOutOfBound();

  /// Blob template slot of a colour; nullopt for colours that make no blob.
  static std::optional<int> BlobTemplateSlot(ElementColor color);

 private:
  void GenerateObstaclesFromGO();
  void GenerateBlobsFromGO();
  void GenerateRigidsFromGO();

  /// The simulated blobs of the current step and the scratch of their
  /// projection side by side, reserved at each population.
  std::vector<Blob*> stepBlobs_;
  std::vector<Rigid*> stepRigids_;
  BlobBatchScratch blobBatch_;
  /// The bounds of every outline during a step's contact passes
  /// (step_outlines.h), reserved at each population.
  std::vector<PolygonBounds> blobBounds_, rigidBounds_;
};

}  // namespace sb::physics
