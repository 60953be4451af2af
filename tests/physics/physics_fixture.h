#pragma once
// Test support for the physics: recording stand-ins for the body views, a
// terrain store with CPU fields filled by the test itself (no GPU), and a
// small world built from a level tree with the templates of
// content/scene.json.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/level_tree.h"
#include "physics/blob.h"
#include "physics/body_views.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "physics/tuning.h"
#include "platform/gpu/cpu_texture.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::physics::testing {

/// Counts the calls the physics makes on a blob's view.
class RecordingBlobView : public platform::ComponentOf<RecordingBlobView, BlobView> {
 public:
  int inits = 0, renders = 0, eyesHappy = 0, unFreezes = 0;
  void Init() override { ++inits; }
  void Render() override { ++renders; }
  void EyesHappy() override { ++eyesHappy; }
  void UnFreeze() override { ++unFreezes; }
};

class RecordingRigidView : public platform::ComponentOf<RecordingRigidView, RigidView> {
 public:
  int inits = 0, renders = 0;
  void Init() override { ++inits; }
  void Render() override { ++renders; }
};

/// A field value at a world point: (distance, gx, gy), distance positive
/// inside the material, gradient pointing into it.
using FieldFn = std::function<vec3(vec2)>;

/// The texel encoding of the terrain fields (alpha 255).
uint32_t EncodeTexel(vec3 value, float range);

/// Sand below the line y = height (a flat ground).
vec3 GroundBelow(float height, vec2 p);
/// Material inside the axis-aligned box [lo, hi] (exact box distance).
vec3 SolidBox(vec2 lo, vec2 hi, vec2 p);

/// The terrain store on a node named "SDF_ReadWrite" (kept inactive, so the
/// store's own steps never run) with a terrain quad and CPU fields. Defaults:
/// the game's quad of 8 x 16 world units centred at the origin, fields of
/// 256 x 512 texels (32 per unit), range 0.5.
class TerrainField {
 public:
  struct Options {
    vec2 quadCenter{0.0f, 0.0f};
    vec2 quadScale{8.0f, 16.0f};
    int width = 256;
    int height = 512;
    float range = 0.5f;
  };
  TerrainField(platform::Scene& scene, Options options);
  explicit TerrainField(platform::Scene& scene) : TerrainField(scene, Options{}) {}

  terrain::SDF_ReadWrite* store = nullptr;
  platform::Node* quad = nullptr;
  std::shared_ptr<platform::CpuTexture> sand;
  std::shared_ptr<platform::CpuTexture> rock;

  /// Writes every texel of a field from `fn` at the texel centres.
  void FillSand(const FieldFn& fn) { Fill(*sand, fn); }
  void FillRock(const FieldFn& fn) { Fill(*rock, fn); }
  /// Cuts a capsule of `radius` around a -> b out of the sand's CPU copy,
  /// keeping per texel the smaller distance (the rule of the game's carve).
  void CarveSand(vec2 a, vec2 b, float radius);
  /// The world centre of texel (i, j).
  vec2 TexelCentre(int i, int j) const;

 private:
  void Fill(platform::CpuTexture& tex, const FieldFn& fn);
  Options options_;
};

/// A physics world over a TerrainField, filled from a level tree that the
/// test builds. Templates come from content/scene.json, each with a
/// recording view. LevelManager::data is set by Reset and cleared at the end.
class World {
 public:
  explicit World(test::TestEngine& engine, TerrainField::Options terrain = {});
  ~World();

  test::TestEngine& engine;
  TerrainField terrain;
  PhysicsTuning tuning;
  /// Empty when content/scene.json was read; otherwise why it was not.
  std::string tuningError;
  PhysicsManager* manager = nullptr;
  platform::Node* worldNode = nullptr;
  std::shared_ptr<level::LevelNode> root;
  GameType gameType = GameType::Reach;

  /// A group under the root (made on first use).
  level::LevelNode* Group(const std::string& name);
  /// A blob element of `diameter` (its scale x) at a level position.
  level::LevelNode* AddBlob(ElementColor color, vec2 position, float diameter = 1.0f);
  /// A rigid element (box or circle) of `size` at a position and angle.
  level::LevelNode* AddRigid(level::BuildingBlock::Geometry geometry, vec2 position, vec2 size,
                             float angleDegrees = 0.0f);
  /// An obstacle element whose outline is a box of `size` (local unit square
  /// scaled by the node, counter-clockwise).
  level::LevelNode* AddBoxObstacle(vec2 position, vec2 size, float angleDegrees = 0.0f);

  /// Publishes the level record and resets the world.
  void Reset();
  /// Runs frames of 1/60 s (one fixed step each).
  void Frames(int n) { engine.Frames(n); }

  Blob& blob(int k) const { return *PhysicsManager::blobs[static_cast<size_t>(k)]; }
  Rigid& rigid(int k) const { return *PhysicsManager::rigids[static_cast<size_t>(k)]; }
  RecordingBlobView& blobView(int k) const { return *blob(k).node().GetComponent<RecordingBlobView>(); }
};

/// The shared resting scene of the step benchmark and the allocation test:
/// flat sand at y = -2 with a dug basin, 10 blobs, 3 boxes and 4 obstacles,
/// settled for `settleFrames` frames.
void BuildRestingScene(World& world, int settleFrames);

/// How far `p` lies inside the closed ring (0 when outside).
float DepthInside(vec2 p, const std::vector<vec2>& ring);

/// Signed area of a closed ring (positive counter-clockwise).
float RingArea(const std::vector<vec2>& ring);
/// True when any coordinate of the ring is not finite.
bool HasNonFinite(const std::vector<vec2>& ring);

}  // namespace sb::physics::testing
