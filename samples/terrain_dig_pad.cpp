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
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "level/level_file.h"
#include "level/level_manager.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/render/camera.h"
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
  platform::Node* camNode = engine.scene().CreateRoot("Main Camera");
  camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
  camNode->AddComponent<platform::Camera>()->background = vec4(0.52f, 0.78f, 0.93f, 1.0f);

  level::LevelResult level = level::ParseLevel(kLevel, "terrain_dig_pad's level");
  if (!level.ok()) return *error = level.error, false;
  level::LevelManager::data = level.level;

  // The terrain's values of the game's scene file: dig radius, field sizes,
  // shaders.
  std::optional<std::string> text = engine.assets().LoadText("scene.json", error);
  if (!text) return false;
  const nlohmann::json scene = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (scene.is_discarded() || !scene.contains("terrain")) return *error = "scene.json: no \"terrain\" key", false;
  auto config = terrain::ParseTerrainConfig(scene["terrain"], "scene.json", error);
  if (!config) return false;
  auto built = terrain::BuildTerrain(engine, *config, error);
  if (!built) return false;
  engine.scene().CreateRoot("DigPad")->AddComponent<DigPad>()->manager = built->manager;
  return true;
}

// Down through the sand in a zig-zag, after the CPU copy exists.
void DigAZigZag(platform::Engine& engine, int f, int frames) {
  const int first = 4, last = frames - 2;
  if (f < first || f > last) return;
  const float t = static_cast<float>(f - first) / static_cast<float>(std::max(last - first, 1));
  const vec2 p = ScreenPoint(vec2(-2.2f + 4.4f * std::fabs(std::fmod(3.0f * t, 2.0f) - 1.0f), 2.0f - 7.0f * t));
  if (f == first)
    engine.input().FingerDown(1, p);
  else if (f == last)
    engine.input().FingerUp(1, p);
  else
    engine.input().FingerMove(1, p);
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
