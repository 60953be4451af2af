// The level file loader: ParseLevel either refuses with "<file>: ..." or
// gives a record whose tree its readers can take as it is: every number
// finite (local values and the level coordinates that the readers compute
// from them), rotations of unit length, enumerations within range, the tree
// no deeper than its limit, the terrain groups within the terrain's
// capacities, every outline a reader takes with at least 3 points (an
// obstacle's counter-clockwise), and the hint's active strokes numbered
// 0 .. m-1 once each.

#include <cmath>
#include <vector>

#include "fuzz/contract_util.h"
#include "fuzz/contracts.h"
#include "level/level_file.h"

namespace sb::fuzz {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using Category = level::BuildingBlock::Category;
using Geometry = level::BuildingBlock::Geometry;
using Operation = level::BuildingBlock::Operation;

// Given to ParseLevel as the file name and looked for again as the prefix of a refusal, so a
// message that drops the name it was given fails.
constexpr std::string_view kFile = "fuzz.json";

std::string At(const level::LevelNode& n) { return "level file: " + level::NodePath(n) + ": "; }

// Tests each point twice, because a finite local point can still overflow in level coordinates: x
// = 1e30 under a scale of 1e30 passes the first test, but the product is beyond the largest float
// (about 3.4e38) and fails the second.
void CheckPoints(const std::vector<vec2>& points, const level::LevelNode& n, const char* what) {
  const mat4 m = n.LevelMatrix();  // what ToLevel applies
  for (vec2 p : points) {
    Require(Finite(p), At(n) + what + " has a point that is not finite");
    Require(Finite(vec3(m * vec4(p, 0.0f, 1.0f))),
            At(n) + what + " has a point whose level coordinates are not finite");
  }
}

// Walks the tree from the root at depth 0, so a node exactly at kMaxLevelTreeDepth is still
// accepted. The depth is tested before the children are entered. CheckReaders runs this over the
// whole tree before its other tree checks, which build on what is required here.
void CheckNode(const level::LevelNode& n, int depth) {
  Require(depth <= level::kMaxLevelTreeDepth, At(n) + "the tree is deeper than its limit");
  Require(Finite(n.localPosition) && Finite(n.localScale), At(n) + "a position or scale is not finite");
  Require(Finite(n.localRotation), At(n) + "the rotation is not finite");
  const quat q = n.localRotation;
  // The squares are summed in double: a component of 1e30 squares to 1e60, which a float cannot
  // hold. An all-zero quaternion gives length 0 and misses the tolerance below by far.
  const double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
  Require(std::abs(len - 1.0) < 1e-3, At(n) + "the rotation is not of unit length");
  // The node's own origin taken through its transform: position, rotation and scale may each be
  // finite and still overflow once combined.
  Require(Finite(n.TransformPoint(vec3(0.0f))), At(n) + "the level position is not finite");
  if (n.buildingBlock) {
    const level::BuildingBlock& b = *n.buildingBlock;
    // The enumerations are compared as integers, since a cast can leave a value that names no
    // enumerator. The upper bounds are written out, so an enumerator added after Obstacle,
    // Composite or FrozenBlue is refused here until its bound is moved.
    Require(int(b.category) >= 0 && int(b.category) <= int(Category::Obstacle), At(n) + "category out of range");
    Require(int(b.geometry) >= 0 && int(b.geometry) <= int(Geometry::Composite), At(n) + "geometry out of range");
    Require(b.operation == Operation::Plus || b.operation == Operation::Minus, At(n) + "operation out of range");
    Require(int(b.color) >= 0 && int(b.color) <= int(ElementColor::FrozenBlue), At(n) + "color out of range");
  }
  if (n.polygon) CheckPoints(*n.polygon, n, "the polygon");
  if (n.composite) {
    // CheckTerrainCapacity indexes the first path without testing for it, and relies on this check
    // having passed.
    Require(!n.composite->empty(), At(n) + "a composite without paths");
    for (const auto& path : *n.composite) CheckPoints(path, n, "the composite");
  }
  if (n.line) {
    for (vec3 p : *n.line) Require(Finite(p), At(n) + "a line point is not finite");
  }
  if (n.stroke) {
    Require(Finite(n.stroke->timeBeforeStroke) && n.stroke->timeBeforeStroke >= 0.0f,
            At(n) + "a stroke delay is negative or not finite");
  }
  for (int i = 0; i < n.ChildCount(); ++i) {
    // Compared by address: the link upwards has to lead to this very node, not to an equal one.
    Require(n.Child(i)->parent() == &n, At(n) + "a child does not name its parent");
    CheckNode(*n.Child(i), depth + 1);
  }
}

// The elements a reader takes: active, with a block of `category`.
template <class Visit>
void Elements(const level::LevelNode& root, std::string_view group, Category category, Visit visit) {
  const level::LevelNode* g = root.FindChild(group);
  // A missing group counts as a group without elements and is accepted.
  if (g == nullptr) return;
  for (int i = 0; i < g->ChildCount(); ++i) {
    const level::LevelNode& e = *g->Child(i);
    // An inactive child, or one with another category, is passed over rather than refused: a Rock
    // block inside "Sand" is not counted for the sand. Only direct children of the group are
    // looked at.
    if (e.activeSelf && e.buildingBlock && e.buildingBlock->category == category) visit(e);
  }
}

// Holds the group to its limits separately for each operation: counts[1] gathers the Minus
// elements and counts[0] the others, so additions never use up the room of subtractions.
void CheckTerrainCapacity(const level::LevelNode& root, std::string_view group, Category category) {
  struct Counts {
    int boxes = 0, circles = 0, polygons = 0, points = 0;
  } counts[2];
  Elements(root, group, category, [&](const level::LevelNode& e) {
    Counts& c = counts[e.buildingBlock->operation == Operation::Minus ? 1 : 0];
    switch (e.buildingBlock->geometry) {
      case Geometry::Box:
        ++c.boxes;
        break;
      case Geometry::Circle:
        ++c.circles;
        break;
      // A line takes no room in the counts, whatever its number of points.
      case Geometry::Line:
        break;
      case Geometry::Polygon:
        Require(e.polygon && e.polygon->size() >= 3, At(e) + "a terrain polygon without 3 points");
        ++c.polygons;
        c.points += int(e.polygon->size());
        break;
      case Geometry::Composite:
        // Only the first path of a composite is measured and counted. It shares the polygon
        // limits: two polygons of 4 points and a composite whose first path has 5 make 3 polygons
        // and 13 points.
        Require(e.composite && (*e.composite)[0].size() >= 3, At(e) + "a terrain composite without 3 points");
        ++c.polygons;
        c.points += int((*e.composite)[0].size());
        break;
    }
  });
  for (const Counts& c : counts) {
    Require(c.boxes <= level::kMaxTerrainShapes && c.circles <= level::kMaxTerrainShapes &&
                c.polygons <= level::kMaxTerrainShapes && c.points <= level::kMaxTerrainPolygonPoints,
            "level file: " + std::string(group) + " is over the terrain's capacities");
  }
}

void CheckReaders(const level::LevelData& level) {
  Require(level.nbBlobsNeeded >= 0, "level file: nbBlobsNeeded is negative");
  if (level.gameType == GameType::Descent) Require(level.nbBlobsNeeded >= 1, "level file: a Descent level needs 1");
  Require(Finite(level.cameraYMin), "level file: cameraYMin is not finite");
  Require(int(level.gameType) >= 0 && int(level.gameType) <= int(GameType::Descent), "level file: gameType range");
  // A record without a tree is acceptable; the checks above are then the only ones that apply.
  if (!level.initTemplate) return;
  const level::LevelNode& root = *level.initTemplate;
  Require(root.parent() == nullptr, "level file: the root has a parent");
  // Has to come before the checks below, which use the blocks, outlines and composites as already
  // verified.
  CheckNode(root, 0);
  CheckTerrainCapacity(root, "Sand", Category::Sand);
  CheckTerrainCapacity(root, "Rock", Category::Rock);
  Elements(root, "Obstacles", Category::Rigid, [](const level::LevelNode& e) {
    const Geometry geo = e.buildingBlock->geometry;
    // Only boxes and circles must bring an outline here; other geometries are left to CheckNode.
    if (geo != Geometry::Box && geo != Geometry::Circle) return;
    Require(e.polygon && e.polygon->size() >= 3, At(e) + "an obstacle without its outline");
    std::vector<vec2> pts;
    // The winding is measured in level coordinates because a mirroring node reverses it: the unit
    // square (0,0), (1,0), (1,1), (0,1) has a positive area, and with an x scale of -1 a negative
    // one. An outline with no area fails too.
    for (vec2 p : *e.polygon) pts.push_back(e.ToLevel(p));
    Require(SignedArea2(pts) > 0.0, At(e) + "an obstacle's outline is not counter-clockwise");
  });
  // The hint's active strokes.
  if (const level::LevelNode* hint = root.FindChild("Hint")) {
    std::vector<int> strokeIndex;
    for (int i = 0; i < hint->ChildCount(); ++i) {
      const level::LevelNode& e = *hint->Child(i);
      if (!e.activeSelf) continue;
      Require(e.stroke.has_value() && e.line.has_value() && e.line->size() >= 2, At(e) + "an unusable hint stroke");
      strokeIndex.push_back(e.stroke->strokeIndex);
    }
    // With m strokes, m different indices below m can only be 0 to m-1, so no separate search for
    // gaps is needed: {0, 2} fails because 2 is not below 2, and {1, 1} fails at the second 1. The
    // range is tested first because it guards the access to seen.
    std::vector<bool> seen(strokeIndex.size(), false);
    for (int idx : strokeIndex) {
      Require(idx >= 0 && size_t(idx) < seen.size() && !seen[size_t(idx)], "level file: hint strokes misnumbered");
      seen[size_t(idx)] = true;
    }
  }
}

}  // namespace

void CheckLevelFile(std::span<const uint8_t> bytes) {
  const std::string text = Text(bytes);
  const level::LevelResult result = level::ParseLevel(text, kFile);
  // Exactly one of the two must be there: a record with a message compares true with false, and a
  // refusal without a message compares false with true.
  Require(result.ok() == result.error.empty(), "level file: a result with both or neither of record and message");
  if (!result.ok()) {
    RequireMessage(result.error, std::string(kFile) + ": ", "level file");
    return;
  }
  CheckReaders(*result.level);
  // The checks agree with the parser's verdict.
  Require(level::CheckLevel(*result.level).empty(), "level file: an accepted record fails CheckLevel");
}

}  // namespace sb::fuzz
