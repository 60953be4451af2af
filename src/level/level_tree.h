#pragma once
// The level tree: the authored, read-only description of a level's content.
// Its root holds groups ("Sand", "Rock", "Blobs", "Rigids", "Obstacles",
// "Zones", "Hint") as direct children; the children of a group are the
// elements. Readers walk it with WalkGroup and build live objects elsewhere;
// nothing changes the tree while the game runs.
//
// Level coordinates: a node's level position and the level form of its local
// points compose its local transform with every ancestor's, the root's own
// transform included (scale, then rotation, then position, node then parent).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/math.h"
#include "shared/types.h"

namespace sb::level {

/// Marks an element of the level tree for its reader. A new record holds 0
/// in each field (Sand, Box, Plus, Blue).
struct BuildingBlock {
  enum class Category : int32_t { Sand = 0, Rock = 1, Zone = 2, Hint = 3, Blob = 4, Rigid = 5, Obstacle = 6 };
  enum class Geometry : int32_t { Box = 0, Circle = 1, Line = 2, Polygon = 3, Composite = 4 };
  enum class Operation : int32_t { Plus = 0, Minus = 1 };

  Category category = Category::Sand;
  Geometry geometry = Geometry::Box;
  Operation operation = Operation::Plus;
  ElementColor color = ElementColor::Blue;
};

/// A recorded hint stroke's place in the play order and its delay.
struct StrokeData {
  int32_t strokeIndex = 0;
  /// Seconds before the stroke is shown (from the hint's start for stroke 0,
  /// from the end of the previous stroke for the others).
  float timeBeforeStroke = 0.0f;
};

class LevelNode {
 public:
  std::string name;
  bool activeSelf = true;
  vec3 localPosition{0.0f};
  quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 localScale{1.0f};

  // Attachments, at most one of each kind.
  std::optional<BuildingBlock> buildingBlock;
  /// One closed path in the node's local coordinates.
  std::optional<std::vector<vec2>> polygon;
  /// One or more closed paths; readers use path 0 only.
  std::optional<std::vector<std::vector<vec2>>> composite;
  /// An ordered polyline (hint strokes: world coordinates).
  std::optional<std::vector<vec3>> line;
  std::optional<StrokeData> stroke;

  LevelNode* parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  const LevelNode* Child(int i) const { return children_[static_cast<size_t>(i)].get(); }
  LevelNode* Child(int i) { return children_[static_cast<size_t>(i)].get(); }
  /// First direct child with exactly this name, or nullptr.
  const LevelNode* FindChild(std::string_view childName) const;
  /// Appends a new child and returns it.
  LevelNode* AddChild(std::string childName);

  /// Local point -> level coordinates (this node's full transform, then each
  /// ancestor's, the root's included).
  mat4 LevelMatrix() const;
  vec3 TransformPoint(vec3 local) const;
  vec2 ToLevel(vec2 local) const;
  /// The node's origin in level coordinates (x, y).
  vec2 LevelPosition() const;
  /// Own rotation composed with every ancestor's.
  quat ComposedRotation() const;
  /// The z angle of the composed rotation, degrees in [0, 360).
  float LevelAngleDegrees() const;

 private:
  LevelNode* parent_ = nullptr;
  std::vector<std::unique_ptr<LevelNode>> children_;
};

/// The walk that every reader uses: finds the first direct child of `root`
/// named `group`, and calls `visit` for each of its direct children, in
/// sibling order, whose own active flag is on and that carries a
/// BuildingBlock of `category` (any node when `category` is empty). Returns
/// false when the group is missing.
bool WalkGroup(const LevelNode& root, std::string_view group, std::optional<BuildingBlock::Category> category,
               const std::function<void(const LevelNode& element)>& visit);

}  // namespace sb::level
