#pragma once
// The level file writer: a LevelData and its tree as the text of a level
// file (docs/levels.md), which the loader reads back to the same record.
//
// Numbers are written in the shortest form that reads back to the same
// single-precision value, so positions, scales, outlines and strokes come
// back bit for bit. A rotation is written in degrees when the degrees give
// back the same quaternion, and as a quaternion otherwise.

#include <string>

#include "level/level_data.h"

namespace sb::level {

struct LevelWriteOptions {
  /// One element per line, indented (as the catalogue's files are laid out);
  /// otherwise one line without spaces.
  bool pretty = false;
  /// Writes the names of elements and deeper nodes. Group names, which the
  /// readers match, are always written.
  bool elementNames = true;
};

std::string WriteLevel(const LevelData& level, const LevelWriteOptions& options = {});

}  // namespace sb::level
