// physics_sandbox: the physics world alone. Blobs of every colour and two
// rigid bodies drop onto a sand floor with a basin (a level written below
// in the level file format) and settle under the game's own step; drag on
// the sand to dig and they fall into the channel; a blue and a pink blob
// that touch pair (their outlines thicken). Each body is drawn by the
// sample's own view: BlobView and RigidView (physics/body_views.h) are all
// that the physics asks of a drawing, here a line along the particle ring.
//
// What runs: PhysicsManager::Reset fills the world from the level's
// "Blobs" and "Rigids" groups with the templates of content/scene.json
// ("blobTemplates", "rigidTemplates"); every fixed step predicts, collects
// the contacts (walls, the sand and rock fields' CPU copies, the other
// bodies) and projects (physics/physics_manager.h). The terrain is built as
// in terrain_dig_pad.
//
//   physics_sandbox [--screen WxH] [--headless] [--frames N] [--screenshot FILE.png]
// (sample_host.h). Headless, the bodies fall for a second, a finger digs a
// well under the blue blob and a channel into the basin, and the run ends
// two seconds later.

#include <algorithm>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/body_views.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "physics/tuning.h"
#include "platform/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "sample_host.h"
#include "terrain/sdf_manager.h"
#include "terrain/terrain_scene.h"

namespace sb::samples {
namespace {

constexpr const char* kLevel = R"({
  "gameType": "Reach",
  "tree": { "name": "Sandbox", "children": [
    { "name": "Sand", "children": [
      { "block": { "category": "Sand", "geometry": "Box", "operation": "Plus" },
        "position": [0, -5], "scale": [8.4, 8] },
      { "block": { "category": "Sand", "geometry": "Circle", "operation": "Minus" },
        "position": [1.2, -1.2], "scale": 3 }
    ]},
    { "name": "Blobs", "children": [
      { "block": { "category": "Blob", "geometry": "Circle", "color": "Blue" }, "position": [-1.6, 2], "scale": 1 },
      { "block": { "category": "Blob", "geometry": "Circle", "color": "Pink" }, "position": [1.0, 3.5], "scale": 1 },
      { "block": { "category": "Blob", "geometry": "Circle", "color": "Grey" }, "position": [1.6, 5.5], "scale": 0.8 },
      { "block": { "category": "Blob", "geometry": "Circle", "color": "Orange" }, "position": [-0.3, 6], "scale": 1.4 }
    ]},
    { "name": "Rigids", "children": [
      { "block": { "category": "Rigid", "geometry": "Box" }, "position": [2.2, 1.5], "rotation": 20, "scale": [0.8, 0.8] },
      { "block": { "category": "Rigid", "geometry": "Circle" }, "position": [-2.2, 5], "scale": [0.7, 0.7] }
    ]}
  ]}
})";

vec4 ColourOf(ElementColor c) {
  switch (c) {
    case ElementColor::Blue:
      return vec4(0.20f, 0.45f, 0.95f, 1.0f);
    case ElementColor::Pink:
      return vec4(0.96f, 0.42f, 0.66f, 1.0f);
    case ElementColor::Orange:
      return vec4(0.98f, 0.60f, 0.20f, 1.0f);
    case ElementColor::FrozenBlue:
      return vec4(0.70f, 0.88f, 1.0f, 1.0f);
    default:
      return vec4(0.55f, 0.55f, 0.58f, 1.0f);
  }
}

// The points of a body's particle ring, for a line renderer in world space.
std::vector<vec3> Ring(const std::vector<vec2>& points) {
  std::vector<vec3> out;
  out.reserve(points.size());
  for (const vec2& p : points) out.emplace_back(p, 0.0f);
  return out;
}

// A blob drawn as the line along its ring, thicker once paired.
class RingView : public platform::ComponentOf<RingView, physics::BlobView> {
 public:
  void Init() override {
    blob_ = node().GetComponent<physics::Blob>();
    line_ = node().GetComponent<platform::LineRenderer>();
    if (line_ != nullptr && blob_ != nullptr) line_->color = ColourOf(blob_->color);
  }
  void Render() override {
    if (line_ == nullptr || blob_ == nullptr) return;
    line_->width = blob_->state == PairingState::Paired ? 0.16f : 0.07f;
    line_->SetPositions(Ring(blob_->lastPos));
  }
  void EyesHappy() override {}
  void UnFreeze() override {
    if (line_ != nullptr) line_->color = ColourOf(ElementColor::Blue);
  }

 private:
  physics::Blob* blob_ = nullptr;
  platform::LineRenderer* line_ = nullptr;
};

// A rigid body drawn as the line along its outline.
class OutlineView : public platform::ComponentOf<OutlineView, physics::RigidView> {
 public:
  void Init() override {
    rigid_ = node().GetComponent<physics::Rigid>();
    line_ = node().GetComponent<platform::LineRenderer>();
  }
  void Render() override {
    if (line_ != nullptr && rigid_ != nullptr) line_->SetPositions(Ring(rigid_->lastPos));
  }

 private:
  physics::Rigid* rigid_ = nullptr;
  platform::LineRenderer* line_ = nullptr;
};

// The template's drawing: a closed line in world space and the view.
template <typename View>
void Dress(platform::Node& templateNode, vec4 colour) {
  auto* line = templateNode.AddComponent<platform::LineRenderer>();
  line->loop = true;
  line->useWorldSpace = true;
  line->width = 0.07f;
  line->color = colour;
  line->sortingOrder = 2;
  templateNode.AddComponent<View>();
}

// Fills the world and the terrain once every component exists (the game
// controller does this at each level start), then lets the finger dig.
class Sandbox : public platform::ComponentOf<Sandbox> {
 public:
  terrain::SDF_Manager* terrain = nullptr;
  physics::PhysicsManager* world = nullptr;
  void Start() override {
    terrain->Reset();
    world->Reset();
    terrain->WritingOn();
  }
};

bool Build(platform::Engine& engine, std::string* error) {
  platform::Scene& scene = engine.scene();
  AddMainCamera(engine);
  level::LevelResult level = level::ParseLevel(kLevel, "physics_sandbox's level");
  if (!level.ok()) return *error = level.error, false;
  level::LevelManager::data = level.level;

  auto file = LoadSceneFile(engine, error);
  if (!file) return false;
  auto terrainConfig = terrain::ParseTerrainConfig(file->value("terrain", nlohmann::json()), "scene.json", error);
  if (!terrainConfig) return false;
  auto built = terrain::BuildTerrain(engine, *terrainConfig, error);
  if (!built) return false;
  auto tuning = physics::ParsePhysicsTuning(*file, "scene.json", error);
  if (!tuning) return false;

  // The world and the templates its population copies, each with a view.
  auto* world = scene.CreateRoot("PhysicsManager")->AddComponent<physics::PhysicsManager>();
  for (size_t s = 0; s < world->blobTemplate.size(); ++s) {
    physics::Blob* blob = physics::CreateBlobTemplate(scene, "Blob " + std::string(physics::kBlobTemplateNames[s]),
                                                      tuning->blobTemplates[s]);
    Dress<RingView>(blob->node(), vec4(1.0f));
    world->blobTemplate[s] = blob;
  }
  for (size_t s = 0; s < world->rigidTemplate.size(); ++s) {
    const std::string name(physics::kRigidTemplateNames[s]);
    physics::Rigid* rigid = physics::CreateRigidTemplate(scene, "Rigid " + name, tuning->rigidTemplates[s]);
    Dress<OutlineView>(rigid->node(), vec4(0.30f, 0.22f, 0.14f, 1.0f));
    world->rigidTemplate[s] = rigid;
    world->obstacleTemplate[s] = scene.CreateTemplate("Obstacle " + name);
  }
  auto* sandbox = scene.CreateRoot("Sandbox")->AddComponent<Sandbox>();
  sandbox->terrain = built->manager;
  sandbox->world = world;
  return true;
}

// After a second of falling, a well down from under the blue blob, then a
// channel across into the basin.
void DigUnderTheBlueBlob(platform::Engine& engine, int f, int) {
  constexpr int kFirst = 60, kTurn = 90, kLast = 110;
  const vec2 top(-1.6f, -0.4f), bottom(-1.5f, -3.2f), basin(0.4f, -2.4f);
  const vec2 at = f <= kTurn ? glm::mix(top, bottom, static_cast<float>(f - kFirst) / (kTurn - kFirst))
                             : glm::mix(bottom, basin, static_cast<float>(f - kTurn) / (kLast - kTurn));
  Stroke(engine, f, kFirst, kLast, at);
}

}  // namespace
}  // namespace sb::samples

int main(int argc, char** argv) {
  sb::samples::Sample sample;
  sample.name = "physics_sandbox";
  sample.build = sb::samples::Build;
  sample.script = sb::samples::DigUnderTheBlueBlob;
  sample.frames = 220;
  return sb::samples::Run(argc, argv, sample);
}
