#pragma once
// The level validator's difficulty figure (solve.h): one number per level,
// so that the catalogue's curve can be read and kept rising. It adds up
// what a player must find and do:
//   strokes      1 per stroke of the solution (a step to find);
//   bends        0.5 per corner along the strokes (points between a stroke's
//                ends: a way that must be drawn with care, not straight);
//   ideas        1 per mechanism the level combines: rock, fixed planks
//                (Obstacles), loose bodies (Rigids), frozen blobs, grey
//                blobs, orange blobs, a declared twist; in Descent 1 per 5
//                pairings needed (so the second pass weighs more);
//   tightness    the real-time runs' slowest win over the 30 s allowed,
//                times 2 (0 to 2): little time to spare, little room for a
//                slip; 2 when one of them was not won;
//   luck         minus 3 times the share of random scribbles that won.
// The last two need their checks' runs (realtime, scribbles); without them
// they count 0 and the figure says so ("from": the parts it holds).

#include <optional>
#include <string>
#include <vector>

#include "cli/levels.h"
#include "level/level_data.h"

namespace sb::tools {

struct Difficulty {
  int strokes = 0;
  int bends = 0;
  std::vector<std::string> ideas;
  /// Descent: pairings needed / 5.
  double pairings = 0.0;
  std::optional<double> tightness;
  std::optional<double> luck;
  /// The sum, rounded to 0.1.
  double Figure() const;
};

/// The parts known from the level file: strokes, bends, ideas, pairings.
Difficulty LevelDifficulty(const level::LevelData& level, const std::vector<TracedStroke>& strokes, int pairingsNeeded);

/// The slowest of the real-time runs' seconds (nullopt: not won).
double Tightness(const std::vector<std::optional<double>>& realTimeSeconds, double allowedSeconds);

}  // namespace sb::tools
