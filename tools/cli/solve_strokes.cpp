/*
 * Plans the strokes of a validator run from a level's template, a seed or a traced solution.
 * Blobs() and Zones() flatten the template's groups into coloured points; NaiveStrokes() matches
 * these by colour through Nearest() and Mean() and makes each match one two-point dig. Scribble()
 * looks at no level and gives screen fractions, while Planned() and TwistStrokes() pass on points
 * already traced. No state is kept between calls.
 */
#include "cli/solve_strokes.h"

#include <limits>
#include <random>

namespace sb::tools {
namespace {

using level::BuildingBlock;
using level::LevelNode;

struct Placed {
  ElementColor color;
  vec2 at;
};

std::vector<Placed> Blobs(const LevelNode& root) {
  std::vector<Placed> out;
  level::WalkGroup(root, "Blobs", BuildingBlock::Category::Blob, [&](const LevelNode& e) {
    out.push_back({e.buildingBlock->color, e.LevelPosition()});
  });
  return out;
}

// The centre of each zone's outline, read as the Fit goal reads it.
std::vector<Placed> Zones(const LevelNode& root) {
  std::vector<Placed> out;
  level::WalkGroup(root, "Zones", BuildingBlock::Category::Zone, [&](const LevelNode& e) {
    std::vector<vec2> outline;
    if (e.buildingBlock->geometry == BuildingBlock::Geometry::Polygon && e.polygon) {
      for (vec2 p : *e.polygon) outline.push_back(e.ToLevel(p));
    } else if (e.buildingBlock->geometry == BuildingBlock::Geometry::Composite && e.composite &&
               !e.composite->empty()) {
      // Only the first outline of a composite counts towards its centre.
      outline = e.composite->front();
    }
    // A zone without outline points is left out, which also keeps the division below from being by
    // zero.
    if (outline.empty()) return;
    // The mean of the corners, not of the area: (0, 0), (4, 0), (4, 2), (0, 2) give (2, 1), but
    // extra points along one side would pull it that way.
    vec2 sum(0.0f);
    for (vec2 p : outline) sum += p;
    out.push_back({e.buildingBlock->color, sum / static_cast<float>(outline.size())});
  });
  return out;
}

// The goal of `from` nearest to it among `goals` of colour `color`; false
// when there is none.
bool Nearest(vec2 from, const std::vector<Placed>& goals, ElementColor color, vec2* out) {
  float best = std::numeric_limits<float>::max();
  for (const Placed& g : goals) {
    const float d = Length(g.at - from);
    // The strict comparison keeps the first of two equally near goals; *out stays untouched when
    // no colour matches.
    if (g.color == color && d < best) {
      best = d;
      *out = g.at;
    }
  }
  return best < std::numeric_limits<float>::max();
}

vec2 Mean(const std::vector<Placed>& blobs, ElementColor color) {
  vec2 sum(0.0f);
  int n = 0;
  for (const Placed& b : blobs) {
    if (b.color != color) continue;
    sum += b.at;
    ++n;
  }
  // Without a blob of the colour this is (0, 0), which looks like a real place, so callers must
  // first know that one exists.
  return n ? sum / static_cast<float>(n) : sum;
}

constexpr float kBelowCentre = 0.3f;  // a dig starts this far below its blob's centre
constexpr float kAboveGoal = 0.5f;
constexpr float kNaiveGap = 0.9f;

}  // namespace

std::vector<PlannedStroke> Planned(const std::vector<TracedStroke>& strokes) {
  std::vector<PlannedStroke> out;
  for (const TracedStroke& s : strokes) out.push_back({s.points, s.delay, false});
  return out;
}

std::vector<PlannedStroke> NaiveStrokes(const level::LevelData& level) {
  std::vector<PlannedStroke> out;
  if (!level.initTemplate) return out;
  const std::vector<Placed> blobs = Blobs(*level.initTemplate);
  // Only the start is lowered here; callers raise the goal themselves where they want it. A blob
  // at (2, 5) gives a dig from (2, 4.7).
  auto dig = [&](vec2 from, vec2 to) { out.push_back({{from - vec2(0.0f, kBelowCentre), to}, kNaiveGap, false}); };
  switch (level.gameType) {
    case GameType::Reach:
      for (const Placed& b : blobs) {
        vec2 pink(0.0f);
        if (b.color == ElementColor::Blue && Nearest(b.at, blobs, ElementColor::Pink, &pink)) {
          dig(b.at, pink + vec2(0.0f, kAboveGoal));
        }
      }
      break;
    case GameType::Fit: {
      const std::vector<Placed> zones = Zones(*level.initTemplate);
      for (const Placed& b : blobs) {
        vec2 zone;
        if (Nearest(b.at, zones, b.color, &zone)) dig(b.at, zone);
      }
      break;
    }
    case GameType::Descent: {
      // Ends as the height of the lowest blue blob; the maximum left in place means there is none.
      // Blue blobs at (1, 9) and (3, 7) start the shaft at x 2, y 7, lowered to 6.7 by dig().
      float top = std::numeric_limits<float>::max();
      bool pinks = false;
      for (const Placed& b : blobs) {
        if (b.color == ElementColor::Blue) top = std::min(top, b.at.y);
        pinks = pinks || b.color == ElementColor::Pink;
      }
      if (pinks && top < std::numeric_limits<float>::max()) {
        const vec2 from(Mean(blobs, ElementColor::Blue).x, top);
        dig(from, Mean(blobs, ElementColor::Pink) + vec2(0.0f, kAboveGoal));
      }
      break;
    }
  }
  return out;
}

std::vector<PlannedStroke> Scribble(uint32_t seed, int count, float gap) {
  // The engine's raw 32-bit output, scaled by hand: the standard
  // distributions differ between libraries.
  std::mt19937 rng(seed);
  // The upper 24 bits fit a float exactly, so the result stays below 1; all 32 bits could round up
  // to it.
  auto unit = [&rng] { return static_cast<float>(rng() >> 8) / 16777216.0f; };
  std::vector<PlannedStroke> out;
  for (int s = 0; s < count; ++s) {
    PlannedStroke stroke;
    stroke.onView = true;
    stroke.delay = gap;
    // Inside the side edges, above the bottom edge and below the buttons.
    for (int p = 0; p < 3; ++p) stroke.points.push_back(vec2(0.05f + 0.9f * unit(), 0.05f + 0.8f * unit()));
    out.push_back(std::move(stroke));
  }
  return out;
}

std::vector<TracedStroke> TwistStrokes(const level::LevelTwist& twist, const std::vector<TracedStroke>& solution,
                                       std::string* error) {
  if (twist.strokes.empty()) return solution;
  std::vector<TracedStroke> out;
  for (int32_t i : twist.strokes) {
    // With 3 strokes in the solution, index 3 is the first one refused here.
    if (i >= static_cast<int32_t>(solution.size())) {
      *error = "twist/strokes names stroke " + std::to_string(i) + ", but the solution has " +
               std::to_string(solution.size());
      // Strokes copied so far are dropped. *error is written only on this path, so it tells a
      // failure from an empty solution.
      return {};
    }
    // An index listed twice gives its stroke twice.
    out.push_back(solution[static_cast<size_t>(i)]);
  }
  return out;
}

int BlueBlobs(const level::LevelData& level) {
  int n = 0;
  if (level.initTemplate) {
    for (const Placed& b : Blobs(*level.initTemplate)) {
      n += b.color == ElementColor::Blue || b.color == ElementColor::FrozenBlue;
    }
  }
  return n;
}

}  // namespace sb::tools
