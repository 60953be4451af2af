// terrain_dig_pad: the terrain alone. A block of sand with a round rock in
// it, drawn from a level written below in the level file format; drag on
// the sand to dig. What happens: SDF_Manager::Reset draws the sand and rock
// fields into their GPU render targets from the level's "Sand" and "Rock"
// groups and, two frames later, copies them into the CPU copies; from then
// on each move of the first finger carves a capsule out of both copies
// (the GPU field by a material pass, the CPU copy by the same rule), and
// the terrain quad draws the GPU fields with the foreground material. The
// rock is never carved.
//
//   terrain_dig_pad [--screen WxH] [--headless] [--frames N] [--screenshot FILE.png]
// (sample_host.h). Headless, a finger digs a zig-zag down through the sand.

#include <algorithm>
#include <cmath>
#include <string>

#include "level/level_file.h"
#include "level/level_manager.h"
#include "platform/engine.h"
#include "platform/scene/node.h"
#include "sample_host.h"
#include "terrain/sdf_manager.h"
#include "terrain/terrain_scene.h"

namespace sb::samples {
namespace {

constexpr const char* kLevel = R"({
  "gameType": "Reach",
  "tree": { "name": "DigPad", "children": [
    { "name": "Sand", "children": [
      { "block": { "category": "Sand", "geometry": "Box", "operation": "Plus" },
        "position": [0, -2.5], "scale": [8.4, 10] },
      { "block": { "category": "Sand", "geometry": "Circle", "operation": "Minus" },
        "position": [-1.5, 1.5], "scale": 1.6 }
    ]},
    { "name": "Rock", "children": [
      { "block": { "category": "Rock", "geometry": "Circle", "operation": "Plus" },
        "position": [1.2, -3], "scale": 2 }
    ]}
  ]}
})";

// Resets the terrain once every component exists (the game controller does
// this at each level start) and lets the finger dig.
class DigPad : public platform::ComponentOf<DigPad> {
 public:
  terrain::SDF_Manager* manager = nullptr;
  void Start() override {
    manager->Reset();
    manager->WritingOn();
  }
};

bool Build(platform::Engine& engine, std::string* error) {
  AddMainCamera(engine);
  level::LevelResult level = level::ParseLevel(kLevel, "terrain_dig_pad's level");
  if (!level.ok()) return *error = level.error, false;
  level::LevelManager::data = level.level;

  // The terrain's values of the game's scene file: dig radius, field sizes,
  // shaders.
  auto scene = LoadSceneFile(engine, error);
  if (!scene) return false;
  auto config = terrain::ParseTerrainConfig(scene->value("terrain", nlohmann::json()), "scene.json", error);
  if (!config) return false;
  auto built = terrain::BuildTerrain(engine, *config, error);
  if (!built) return false;
  engine.scene().CreateRoot("DigPad")->AddComponent<DigPad>()->manager = built->manager;
  return true;
}

// Down through the sand in a zig-zag, once the CPU copy exists.
void DigAZigZag(platform::Engine& engine, int f, int frames) {
  const int first = 4, last = frames - 2;
  const float t = static_cast<float>(f - first) / static_cast<float>(std::max(last - first, 1));
  Stroke(engine, f, first, last, vec2(-2.2f + 4.4f * std::fabs(std::fmod(3.0f * t, 2.0f) - 1.0f), 2.0f - 7.0f * t));
}

}  // namespace
}  // namespace sb::samples

int main(int argc, char** argv) {
  sb::samples::Sample sample;
  sample.name = "terrain_dig_pad";
  sample.build = sb::samples::Build;
  sample.script = sb::samples::DigAZigZag;
  sample.frames = 90;
  return sb::samples::Run(argc, argv, sample);
}
