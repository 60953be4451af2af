/*
 * Checks a level's starting positions against one screen's view and returns a line of text per
 * problem, headed by the screen's name. LayoutProblems gathers the blobs first, because the later
 * pass over the sand and rock cuts needs them to tell which blob a cut holds; zones are judged in
 * between. Judge measures the room to the edges and collects the texts. Nothing is simulated:
 * where a blob comes to rest is worked out from its pocket's shape.
 */
#include "cli/solve_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sb::tools {
namespace {

using level::BuildingBlock;
using level::LevelNode;

constexpr float kMargin = 0.5f;  // one blob radius (a blob of scale 1)
constexpr float kPocketHalfSize = 1.0f;

// Position and radius are in level units; the radius is half the node's x scale, so scale 1 gives
// 0.5.
struct Blob {
  vec2 at;
  float radius;
  ElementColor color;
};

// Holds the view by reference, so the view must outlive it. Taking the problems moves the list
// out, which is why that call needs an rvalue and comes last.
class Judge {
 public:
  Judge(const LayoutView& view, bool descent) : view_(view), descent_(descent) {}

  // `what` spans [lo, hi]; each edge it must keep kMargin from.
  void Inside(const std::string& what, vec2 lo, vec2 hi, bool top) {
    const WorldRect& v = view_.view;
    Edge(what, lo.x - v.min.x, "left");
    Edge(what, v.max.x - hi.x, "right");
    // A Descent level may reach below the screen, so its bottom edge is not checked, and its top
    // edge only when the caller asks, as for blue blobs and their pockets.
    if (!descent_) Edge(what, lo.y - v.min.y, "bottom");
    if (!descent_ || top) Edge(what, v.max.y - hi.y, "top");
  }
  void Add(const std::string& text) { problems_.push_back(view_.screen + ": " + text); }
  std::vector<std::string> problems() && { return std::move(problems_); }

 private:
  void Edge(const std::string& what, float room, const char* edge) {
    // The small tolerance lets a shape placed exactly 0.5 from the edge pass despite float
    // rounding. Negative room, a shape sticking out, is reported too.
    if (room >= kMargin - 1e-4f) return;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s is %.2f from the %s edge, less than %.1f", what.c_str(), room, edge, kMargin);
    Add(buf);
  }
  const LayoutView& view_;
  bool descent_;
  std::vector<std::string> problems_;
};

// Whether `field` (a distance, positive inside) holds the blob's centre or
// a point of a ring inside its outline: the disc overlaps the field by more
// than its soft rim.
bool DiscIn(const std::function<float(vec2)>& field, const Blob& b) {
  // Calling an empty std::function would throw, so a view without this field counts as no overlap.
  if (!field) return false;
  if (field(b.at) > 0.0f) return true;
  // Eight points 45 degrees apart at 0.8 of the radius. For a radius of 0.5 they lie 0.4 out, so
  // an overlap confined to the outer 0.1 passes.
  for (int k = 0; k < 8; ++k) {
    const float a = 0.785398f * static_cast<float>(k);
    if (field(b.at + 0.8f * b.radius * vec2(std::cos(a), std::sin(a))) > 0.0f) return true;
  }
  return false;
}

// The comparisons are strict: rectangles that merely share an edge do not overlap.
bool Overlaps(const WorldRect& a, vec2 lo, vec2 hi) {
  return lo.x < a.max.x && hi.x > a.min.x && lo.y < a.max.y && hi.y > a.min.y;
}

}  // namespace

std::vector<std::string> LayoutProblems(const level::LevelData& level, const LayoutView& view) {
  Judge judge(view, level.gameType == GameType::Descent);
  if (!level.initTemplate) return {};
  const LevelNode& root = *level.initTemplate;

  std::vector<Blob> blobs;
  level::WalkGroup(root, "Blobs", BuildingBlock::Category::Blob, [&](const LevelNode& e) {
    blobs.push_back({e.LevelPosition(), e.localScale.x * 0.5f, e.buildingBlock->color});
  });
  for (size_t i = 0; i < blobs.size(); ++i) {
    const Blob& b = blobs[i];
    const std::string name = "blob " + std::to_string(i) + " (" + std::string(ToString(b.color)) + ")";
    const vec2 r(b.radius);
    judge.Inside(name, b.at - r, b.at + r, b.color == ElementColor::Blue);
    if (DiscIn(view.rock, b)) judge.Add(name + " starts over rock");
    if (DiscIn(view.sand, b)) judge.Add(name + " starts inside sand");
    for (const WorldRect& panel : view.panels) {
      // The blob's bounding square is tested, not its disc. One report per blob is enough, hence
      // the break.
      if (Overlaps(panel, b.at - r, b.at + r)) {
        judge.Add(name + " is under the start panel");
        break;
      }
    }
  }

  int index = 0;
  level::WalkGroup(root, "Zones", BuildingBlock::Category::Zone, [&](const LevelNode& e) {
    std::vector<vec2> outline;
    // Polygon corners are local to the node and need ToLevel; a composite's first outline is used
    // as it stands.
    if (e.buildingBlock->geometry == BuildingBlock::Geometry::Polygon && e.polygon) {
      for (vec2 p : *e.polygon) outline.push_back(e.ToLevel(p));
    } else if (e.buildingBlock->geometry == BuildingBlock::Geometry::Composite && e.composite &&
               !e.composite->empty()) {
      outline = e.composite->front();
    }
    // The index advances before the empty outline is skipped, so the numbers keep matching the
    // order of the walk.
    const std::string name =
        "zone " + std::to_string(index++) + " (" + std::string(ToString(e.buildingBlock->color)) + ")";
    if (outline.empty()) return;
    vec2 lo = outline[0], hi = outline[0], centre(0.0f);
    for (vec2 p : outline) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
      centre += p;
    }
    // The mean of the corners, not the centre of area; the return above rules out dividing by
    // zero.
    centre /= static_cast<float>(outline.size());
    judge.Inside(name, lo, hi, false);
    // Its inside (each corner drawn three quarters of the way in) clear of rock.
    bool overRock = view.rock(centre) > 0.0f;
    // A corner 2 units from the centre is tested at 1.5, so rock touching only the outer quarter
    // there is tolerated.
    for (size_t k = 0; k < outline.size() && !overRock; ++k) {
      overRock = view.rock(centre + 0.75f * (outline[k] - centre)) > 0.0f;
    }
    if (overRock) judge.Add(name + " is drawn over rock");
  });

  for (const char* group : {"Sand", "Rock"}) {
    int shape = 0;
    const auto category = std::string(group) == "Sand" ? BuildingBlock::Category::Sand : BuildingBlock::Category::Rock;
    level::WalkGroup(root, group, category, [&](const LevelNode& e) {
      // Counted before any return, so the number in a message is the shape's place among all of
      // its group's walked shapes, not among pockets.
      const int at = shape++;
      const BuildingBlock& block = *e.buildingBlock;
      if (block.operation != BuildingBlock::Operation::Minus) return;
      const bool circle = block.geometry == BuildingBlock::Geometry::Circle;
      if (!circle && block.geometry != BuildingBlock::Geometry::Box) return;
      const vec2 c = e.LevelPosition();
      const vec2 half = circle ? vec2(e.localScale.x * 0.5f) : vec2(e.localScale.x, e.localScale.y) * 0.5f;
      // A pocket is cut around one blob, about its size; a larger cut is a
      // room or a shaft.
      if (half.x > kPocketHalfSize || half.y > kPocketHalfSize) return;
      const Blob* held = nullptr;
      int count = 0;
      for (const Blob& b : blobs) {
        const vec2 d = b.at - c;
        // The blob's centre must lie strictly inside the cut; its rim may reach past it.
        if (circle ? Length(d) < half.x : std::abs(d.x) < half.x && std::abs(d.y) < half.y) {
          held = &b;
          ++count;
        }
      }
      // A cut holding no blob or several is not judged as a pocket. With exactly one, held points
      // to that blob.
      if (count == 1) {
        const std::string name = std::string(group) + " pocket " + std::to_string(at);
        judge.Inside(name, c - half, c + half, held->color == ElementColor::Blue);
        // The blob settles to its pocket's floor: there too it shows whole.
        const vec2 r(held->radius);
        // The blob drops straight down until its rim meets the floor, and never rises. With the
        // cut centred at y 2, half height 0.6 and radius 0.5, it settles at 1.9; a blob already
        // lower stays where it is.
        const vec2 settled(held->at.x, std::min(held->at.y, c.y - half.y + held->radius));
        for (const WorldRect& panel : view.panels) {
          if (Overlaps(panel, settled - r, settled + r)) {
            judge.Add(name + ": its blob, settled on the floor, is under the start panel");
            break;
          }
        }
      }
    });
  }
  return std::move(judge).problems();
}

}  // namespace sb::tools
