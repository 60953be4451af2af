#pragma once
// Level files: one JSON file per catalogue entry, content/levels/<name>.json,
// holding a LevelData record and its level tree (docs/levels.md describes the
// format with an example).
//
// Loading runs in two stages, and either one can refuse the file:
//   1. parsing: the JSON text becomes a LevelData and its LevelNode tree; a
//      syntax error, an unknown key or enum name, a missing field, a wrong
//      type or a number that is not finite is refused;
//   2. checking (CheckLevel): the values that the readers of the tree (world
//      population, terrain, Fit goal, hint data) cannot use are refused: a
//      missing outline where one is required, a degenerate size or outline, a
//      clockwise obstacle, a bad hint stroke, a level over the terrain's
//      capacities, positions and scales whose level coordinates are not
//      finite.
// Every refusal is one line "<file>: <place>: <what>". The place is a path
// through the tree: a group by its name, an element and any deeper node by
// its index among its siblings, then the field, e.g. "Sand/2/polygon" or
// "Hint/0/line/1"; fields of the record itself are named alone ("gameType"),
// the root node is "tree". Nothing here throws.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "level/level_data.h"

namespace sb::platform {
class AssetStore;
}

namespace sb::level {

/// Terrain capacities per group ("Sand", "Rock") and per operation: boxes,
/// circles and polygons (Polygon and Composite blocks together) each.
inline constexpr int kMaxTerrainShapes = 20;
/// Terrain capacity per group and operation: polygon points, all polygons.
inline constexpr int kMaxTerrainPolygonPoints = 500;
/// Deepest node nesting a level file may use (the root is depth 0).
inline constexpr int kMaxLevelTreeDepth = 32;
/// Every node's level position and every outline point lie within this many
/// world units of the level's origin (the levels span a few tens).
inline constexpr float kMaxLevelCoordinate = 1000.0f;
/// A blob's level size (its scale x: the diameter in world units) lies in
/// this range.
inline constexpr float kMinBlobSize = 0.1f;
inline constexpr float kMaxBlobSize = 10.0f;
/// A rigid body's or a box or circle obstacle's level width and height lie
/// in this range (world units).
inline constexpr float kMinRigidSize = 0.05f;
inline constexpr float kMaxRigidSize = 100.0f;

/// A loaded level record, or the reason it was refused.
struct LevelResult {
  /// The record; set exactly when the load succeeded.
  std::shared_ptr<const LevelData> level;
  /// "<file>: <place>: <what>" when it failed; empty on success.
  std::string error;
  bool ok() const { return level != nullptr; }
};

/// Parses and checks the text of a level file; `fileName` only names the
/// file in messages. A pure function of its arguments.
LevelResult ParseLevel(std::string_view text, std::string_view fileName);

/// Reads and parses the level file at `path` (tests and tools).
LevelResult LoadLevelFile(const std::filesystem::path& path);

/// Reads and parses the record stored under "Levels/" + `levelName`.
LevelResult LoadLevelAsset(const platform::AssetStore& store, std::string_view levelName);

/// Checks a record against what the readers of its tree need (stage 2
/// above; a record without a tree passes). Returns "" when the record is
/// usable, otherwise "<place>: <what>" (without a file name).
std::string CheckLevel(const LevelData& level);

/// The place of `node` in its tree, as used in messages ("tree", "Sand",
/// "Sand/2", "Sand/2/0"). A child of the root that is not the first of its
/// name is written "tree/<index>".
std::string NodePath(const LevelNode& node);

}  // namespace sb::level
