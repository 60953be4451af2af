/*
 * Places nodes in level coordinates by climbing from a node to its root, and hands a group's
 * elements to readers. The climb follows the parent links that AddChild sets, so a query costs one
 * step per ancestor and sees the transforms as they stand at the call.
 */
#include "level/level_tree.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sb::level {

const LevelNode* LevelNode::FindChild(std::string_view childName) const {
  for (auto& c : children_) {
    if (c->name == childName) return c.get();
  }
  return nullptr;
}

LevelNode* LevelNode::AddChild(std::string childName) {
  // Each child has its own allocation, so node addresses and parent links survive growth of the
  // vector.
  children_.push_back(std::make_unique<LevelNode>());
  LevelNode* n = children_.back().get();
  n->name = std::move(childName);
  n->parent_ = this;
  return n;
}

mat4 LevelNode::LevelMatrix() const {
  mat4 m(1.0f);
  for (const LevelNode* n = this; n != nullptr; n = n->parent_) {
    mat4 local = glm::translate(mat4(1.0f), n->localPosition) * glm::mat4_cast(n->localRotation);
    local = glm::scale(local, n->localScale);
    // Ancestors multiply on the left: under an unrotated parent scaled by 2 at x = 3, local x = 1
    // becomes 5.
    m = local * m;
  }
  return m;
}

vec3 LevelNode::TransformPoint(vec3 local) const { return vec3(LevelMatrix() * vec4(local, 1.0f)); }

vec2 LevelNode::ToLevel(vec2 local) const {
  vec3 p = TransformPoint(vec3(local, 0.0f));
  return vec2(p.x, p.y);
}

vec2 LevelNode::LevelPosition() const {
  vec3 p = parent_ ? parent_->TransformPoint(localPosition) : localPosition;
  return vec2(p.x, p.y);
}

quat LevelNode::ComposedRotation() const {
  quat q = localRotation;
  for (const LevelNode* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation * q;
  return q;
}

float LevelNode::LevelAngleDegrees() const { return AngleZDegrees(ComposedRotation()); }

bool WalkGroup(const LevelNode& root, std::string_view group, std::optional<BuildingBlock::Category> category,
               const std::function<void(const LevelNode& element)>& visit) {
  const LevelNode* g = root.FindChild(group);
  if (g == nullptr) return false;
  for (int i = 0; i < g->ChildCount(); ++i) {
    const LevelNode& e = *g->Child(i);
    // Only the element's own flag counts; the flags of the group and the root are not read.
    if (!e.activeSelf) continue;
    if (category) {
      if (!e.buildingBlock || e.buildingBlock->category != *category) continue;
    }
    visit(e);
  }
  return true;
}

}  // namespace sb::level
