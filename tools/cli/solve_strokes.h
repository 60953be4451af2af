#pragma once
// The strokes the level validator (solve.h) draws besides a level's own
// solution: the naive digs a new player tries first, seeded random
// scribbles, the twist's changed solution, and the waits of a player who
// draws a solution without the hint.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/levels.h"
#include "level/level_data.h"
#include "shared/math.h"

namespace sb::tools {

/// One stroke of a run. With `onView` its points are fractions of the
/// screen at the moment the stroke begins ((0, 0) the bottom left, (1, 1)
/// the top right), placed in the world then; otherwise world points.
struct PlannedStroke {
  std::vector<vec2> points;
  /// Seconds to wait before the stroke (see the run's pace in solve.cpp).
  float delay = 0.0f;
  bool onView = false;
};

std::vector<PlannedStroke> Planned(const std::vector<TracedStroke>& strokes);

/// The naive digs, in the level file's order: a Reach level one straight
/// dig from each blue blob towards the nearest pink blob, a Fit level one
/// from each blob towards the nearest zone of its colour (blobs without
/// one left alone), a Descent level one straight shaft from the blue blobs
/// to the pink ones. Each begins just below its blob's centre and ends 0.5
/// above its goal. Empty when the level has nothing to dig towards.
std::vector<PlannedStroke> NaiveStrokes(const level::LevelData& level);

/// Scribble number `seed`: `count` strokes of three random points each,
/// anywhere on the screen below its row of buttons, each after `gap`
/// seconds. The same seed gives the same scribble on every machine.
std::vector<PlannedStroke> Scribble(uint32_t seed, int count, float gap);

/// The solution's strokes as the twist plays them (its "strokes" order, or
/// all); *error names a stroke index the solution does not have.
std::vector<TracedStroke> TwistStrokes(const level::LevelTwist& twist, const std::vector<TracedStroke>& solution,
                                       std::string* error);

/// Blue blobs in a level (frozen blue ones included: they thaw into blue).
int BlueBlobs(const level::LevelData& level);

}  // namespace sb::tools
