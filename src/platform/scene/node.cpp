// Runs every frame: glm inlined in the web build too (shared/math.h).
#define SB_INLINE_GLM
#include "platform/scene/node.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/scene.h"

namespace sb::platform {

Node::Node(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

Node::~Node() = default;

// Climbs to the root and stops at the first node that is switched off or destroyed. Nodes in a
// template tree count as inactive whatever their flags say, so their components run no steps.
bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n != nullptr; n = n->parent_) {
    if (!n->activeSelf_ || n->destroyed_) return false;
  }
  return !scene_->IsTemplate(this);
}

void Node::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  scene_->RefreshActivation(*this);
}

Node* Node::FindChild(std::string_view childName) const {
  for (auto& c : children_) {
    if (c->name == childName) return c.get();
  }
  return nullptr;
}

Node* Node::FindInSubtree(std::string_view nodeName) {
  if (name == nodeName) return this;
  for (auto& c : children_) {
    if (Node* n = c->FindInSubtree(nodeName)) return n;
  }
  return nullptr;
}

Node* Node::CreateChild(std::string childName) {
  children_.push_back(std::make_unique<Node>(*scene_, std::move(childName)));
  Node* n = children_.back().get();
  n->parent_ = this;
  return n;
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
  assert(it != children_.end());
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void Node::SetParent(Node* newParent) {
  if (newParent == parent_ || newParent == this) return;
  // Ownership passes through self. It is null when no list holds the node, as after Scene::Destroy
  // has moved it to the graveyard.
  std::unique_ptr<Node> self = parent_ ? parent_->DetachChild(this) : scene_->DetachRoot(this);
  if (!self) return;
  if (newParent) {
    self->parent_ = newParent;
    newParent->children_.push_back(std::move(self));
  } else {
    scene_->AdoptRoot(std::move(self));
  }
  // The new ancestors may differ in activity from the old ones. Only the owner changed, so this
  // node's address is still valid.
  scene_->RefreshActivation(*this);
}

void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component* raw = c.get();
  // Stored and registered before activation, so that Awake can already find the component through
  // its node.
  components_.push_back(std::move(c));
  scene_->Register(raw);
  if (raw->enabled_ && ActiveInHierarchy()) scene_->ActivateComponent(*raw);
}

// Applies scale, then rotation, then translation: with scale 2, a quarter turn about z and
// position (0, 0, 5), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and (0, 2, 5).
mat4 Node::LocalMatrix() const {
  mat4 m = glm::translate(mat4(1.0f), localPosition);
  m = m * glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

mat4 Node::WorldMatrix() const {
  mat4 m = LocalMatrix();
  for (const Node* p = parent_; p != nullptr; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

vec3 Node::WorldPosition() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

quat Node::WorldRotation() const {
  quat q = localRotation;
  for (const Node* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation * q;
  return q;
}

void Node::SetWorldPosition(vec3 p) {
  if (!parent_) {
    localPosition = p;
    return;
  }
  // Needs an invertible parent matrix, so no ancestor may have a zero scale. Under a parent at x =
  // 3 with scale 2, world x = 7 becomes local x = 2.
  localPosition = vec3(glm::inverse(parent_->WorldMatrix()) * vec4(p, 1.0f));
}

// World rotation is parent times local, so the parent's inverse goes on the left.
void Node::SetWorldRotation(quat q) { localRotation = parent_ ? glm::inverse(parent_->WorldRotation()) * q : q; }

vec3 Node::TransformPoint(vec3 local) const { return vec3(WorldMatrix() * vec4(local, 1.0f)); }

}  // namespace sb::platform
