#pragma once
// The level validator's layout check (solve.h): what a player sees at the
// start of a level must sit well on the screen.
//   - every blob, every zone and every pocket (a Minus circle or box of
//     "Sand" or "Rock" of at most 2 across, around one blob's centre; a
//     larger cut or one around several blobs is a room or a shaft) at least one blob radius
//     (0.5) inside the screen's edges; in Descent, where the camera goes
//     down the shaft, the side edges only, and the top edge for the blue
//     blobs that the first screen shows;
//   - no blob and no zone drawn over rock at the start, and no blob inside
//     sand (the terrain's contacts would fling it out);
//   - the start screen's panels clear of every blob, where it starts and
//     where it settles, on its pocket's floor.
// The facts come from a game started at the screen's shape (solve.cpp); the
// judgement is here.

#include <functional>
#include <string>
#include <vector>

#include "level/level_data.h"
#include "shared/math.h"

namespace sb::tools {

/// A world rectangle.
struct WorldRect {
  vec2 min{0.0f};
  vec2 max{0.0f};
};

struct LayoutView {
  /// "1080x1920".
  std::string screen;
  /// What the camera shows at the start.
  WorldRect view;
  /// The start screen's panels, in the world.
  std::vector<WorldRect> panels;
  /// The rock's distance at a world point, positive inside the rock.
  std::function<float(vec2)> rock;
  /// The sand's distance at a world point, positive inside the sand.
  std::function<float(vec2)> sand;
};

/// The layout's faults, one text each ("1080x1920: blob 2 (Pink) is 0.31
/// from the right edge, less than 0.5"); empty when it is sound.
std::vector<std::string> LayoutProblems(const level::LevelData& level, const LayoutView& view);

}  // namespace sb::tools
