/*
 * Builds the figure in stages. LevelDifficulty fills in what the level data and the solution
 * strokes show and leaves tightness and luck unset; Tightness turns the real-time wins into a
 * value from 0 to 2; Figure sums whatever is present, so it can be read before or after those two
 * are known.
 */
#include "cli/solve_difficulty.h"

#include <algorithm>
#include <cmath>

#include "level/level_tree.h"

namespace sb::tools {
using level::BuildingBlock;
namespace {

int Count(const level::LevelNode& root, std::string_view group, std::optional<BuildingBlock::Category> category) {
  int n = 0;
  level::WalkGroup(root, group, category, [&n](const level::LevelNode&) { ++n; });
  return n;
}

bool HasBlob(const level::LevelNode& root, ElementColor color) {
  bool found = false;
  level::WalkGroup(root, "Blobs", BuildingBlock::Category::Blob,
                   [&](const level::LevelNode& e) { found = found || e.buildingBlock->color == color; });
  return found;
}

}  // namespace

double Difficulty::Figure() const {
  // An unset part counts 0. With 3 strokes, 2 bends, 2 ideas and a tightness of 0.84 the sum is
  // 6.84, which rounds to 6.8.
  const double sum = strokes + 0.5 * bends + static_cast<double>(ideas.size()) + pairings + tightness.value_or(0.0) +
                     luck.value_or(0.0);
  return std::round(sum * 10.0) / 10.0;
}

Difficulty LevelDifficulty(const level::LevelData& level, const std::vector<TracedStroke>& strokes,
                           int pairingsNeeded) {
  Difficulty d;
  d.strokes = static_cast<int>(strokes.size());
  // The size becomes an int before 2 is taken off, so a stroke of one point or none gives a
  // negative number, clamped to 0, instead of wrapping round. Five points give 3 bends.
  for (const TracedStroke& s : strokes) d.bends += std::max(0, static_cast<int>(s.points.size()) - 2);
  const bool descent = level.gameType == GameType::Descent;
  if (level.initTemplate) {
    const level::LevelNode& root = *level.initTemplate;
    // Every Descent level stands on its rock floor: rock counts beyond it.
    const int rock = Count(root, "Rock", BuildingBlock::Category::Rock);
    if (rock > (descent ? 1 : 0)) d.ideas.push_back("rock");
    if (Count(root, "Obstacles", BuildingBlock::Category::Rigid) > 0) d.ideas.push_back("fixed planks");
    if (Count(root, "Rigids", BuildingBlock::Category::Rigid) > 0) d.ideas.push_back("loose bodies");
    if (HasBlob(root, ElementColor::FrozenBlue)) d.ideas.push_back("frozen blobs");
    if (HasBlob(root, ElementColor::Grey)) d.ideas.push_back("grey blobs");
    if (HasBlob(root, ElementColor::Orange)) d.ideas.push_back("orange blobs");
  }
  if (level.twist) d.ideas.push_back("twist");
  if (descent) d.pairings = pairingsNeeded / 5.0;
  return d;
}

double Tightness(const std::vector<std::optional<double>>& realTimeSeconds, double allowedSeconds) {
  double slowest = 0.0;
  for (const std::optional<double>& s : realTimeSeconds) {
    // A single run without a win sets the maximum, however quick the others were.
    if (!s) return 2.0;
    slowest = std::max(slowest, *s);
  }
  // A slowest win at 12 s of 30 gives 0.8. Slower than allowed is capped at 2, and an empty list
  // gives 0.
  return 2.0 * std::min(1.0, slowest / allowedSeconds);
}

}  // namespace sb::tools
