#pragma once
// The catalogue as the tools see it: `sandblobs-cli levels` lists every
// entry with the counts of what its level tree holds, and the level
// validator (solve.h) takes from a level the strokes it traces.
//
// Traced strokes: a Reach or Fit level's hint (group "Hint", read as the
// hint data reads it), or a Descent level's authored solution (group
// "Solution", lines with StrokeData in the same form as hint strokes; the
// game itself never reads that group). Both come in play order.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "level/level_data.h"
#include "shared/math.h"

namespace sb::tools {

/// The catalogue's names, in order (the level manager's own list).
std::vector<std::string> CatalogueNames();

/// One stroke to trace: its points in world units and the seconds to wait
/// before it (from the start of the input for the first, from the end of the
/// previous stroke for the others).
struct TracedStroke {
  std::vector<vec2> points;
  float delay = 0.0f;
};

/// The strokes a player traces to solve `level` (see the file comment), or
/// an empty list and a message in *error when the "Solution" group of a
/// Descent level is malformed (indices not exactly 0 to m - 1, a line of
/// fewer than 2 points, a missing line or StrokeData; the loader has refused
/// negative delays).
std::vector<TracedStroke> TracedStrokes(const level::LevelData& level, std::string* error);

/// What a level tree holds, counted as the readers take it.
struct LevelCounts {
  int blobs = 0;      // "Blobs": Blob elements of a colour that makes a blob
  int rigids = 0;     // "Rigids": Rigid elements, Box or Circle
  int obstacles = 0;  // "Obstacles": Rigid elements, Box or Circle
  int zones = 0;      // "Zones": Zone elements, Polygon or Composite with an outline
  int strokes = 0;    // the traced strokes (hint, or a Descent level's solution)
};
LevelCounts CountLevel(const level::LevelData& level);

/// Runs `sandblobs-cli levels`: one JSON line per catalogue entry on `out`,
/// {"index", "name", "type", "blobs", "rigids", "obstacles", "zones",
/// "strokes"}; an entry whose level cannot be read gets {"index", "name",
/// "error"} instead. Returns 0, or 1 when some entry could not be read.
int ListLevels(const CliArgs& args, std::ostream& out);

/// One JSON object on one line, keys in insertion order, with a space after
/// each ':' and ',' (the form the validator and the catalogue listing print).
std::string JsonLine(const nlohmann::ordered_json& object);

}  // namespace sb::tools
