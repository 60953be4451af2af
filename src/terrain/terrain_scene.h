#pragma once
// The terrain's part of the play scene: its tuning values (the "terrain" key
// of content/scene.json) and the builder that makes its nodes, materials and
// render targets and wires them, as a scene editor would.
//
// "terrain": {
//   "digRadius": 0.6,                         dig stroke radius, world units (> 0)
//   "range": 0.5,                             encoding range, world units (> 0)
//   "diggingOn": false,                       initial digging switch (optional)
//   "sandTargets": [[256, 512], [256, 2048]], target sizes in texels: entry 0
//   "rockTargets": [[256, 512], [256, 2048]],   for the 8 x 16 quad, entry 1 for
//                                               the 8 x 64 Descent quad; more
//                                               than one texel per world unit
//   "shaders": {"init": ..., "dot": ..., "segment": ..., "foreground": ...,
//               "interior": ...},                                             (optional)
//   "sandTile": {"size": 256, "seed": 11},    procedural tile textures (optional)
//   "rockTile": {"size": 256, "seed": 23}
// }
//
// Nodes made (all top-level): "SDF_Manager", "SDF_ReadWrite" (the physics
// finds the store by this name) and "Terrain Quad" (a unit quad drawn with
// the foreground material, or only the cells of it that may hold a surface:
// ForegroundCells, on the quad's node) with its child "Terrain Interior"
// (the cells deep inside sand or rock, drawn with the interior material).
// The main camera must exist before BuildTerrain.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/scene/node.h"

namespace sb::terrain {

class ForegroundCells;
class SDF_Manager;
class SDF_ReadWrite;

struct TargetSize {
  int width = 0;   // texels
  int height = 0;  // texels
};

struct TerrainConfig {
  float digRadius = 0.6f;  // world units
  float range = 0.5f;      // world units
  bool diggingOn = false;
  /// Entry 0: Reach and Fit (8 x 16 world units); entry 1: Descent (8 x 64).
  std::array<TargetSize, 2> sandTargets{{{256, 512}, {256, 2048}}};
  std::array<TargetSize, 2> rockTargets{{{256, 512}, {256, 2048}}};
  std::string initShader = "sdf_init";
  std::string dotShader = "sdf_update_dot";
  std::string segmentShader = "sdf_update_segment";
  std::string foregroundShader = "terrain_foreground";
  std::string interiorShader = "terrain_interior";
  int sandTileSize = 256;  // texels
  uint32_t sandTileSeed = 11;
  int rockTileSize = 256;  // texels
  uint32_t rockTileSeed = 23;
};

/// Reads the "terrain" object of the scene file `file`. On bad input returns
/// nullopt with a message naming the file and the key in *error.
std::optional<TerrainConfig> ParseTerrainConfig(const nlohmann::json& terrain, std::string_view file,
                                                std::string* error);

struct TerrainScene {
  SDF_Manager* manager = nullptr;
  SDF_ReadWrite* store = nullptr;
  platform::Node* quad = nullptr;
  ForegroundCells* cells = nullptr;
};

/// Builds the terrain nodes into `engine`'s scene. With a GPU attached, a
/// shader that fails to compile or a target larger than the GPU allows gives
/// nullopt with a message naming it in *error; without one (CPU tests) the
/// materials hold parameters only and no target is made.
std::optional<TerrainScene> BuildTerrain(platform::Engine& engine, const TerrainConfig& config, std::string* error);

}  // namespace sb::terrain
