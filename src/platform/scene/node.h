#pragma once
// Node: a named scene object with a transform, an own active flag, ordered
// children and components. A node is active in the hierarchy when its own flag
// and the flags of all its ancestors are on; only then do its components run.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Scene;

class Node {
 public:
  Node(Scene& scene, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;

  // Local transform relative to the parent (world units, radians in quat).
  vec3 localPosition{0.0f};
  quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 localScale{1.0f};

  Scene& scene() const { return *scene_; }
  Node* parent() const { return parent_; }

  /// The node's own flag.
  bool activeSelf() const { return activeSelf_; }
  /// Own flag and every ancestor's flag on (and not destroyed).
  bool ActiveInHierarchy() const;
  /// Sets the own flag; components below that change state get OnEnable /
  /// OnDisable, and switching off cancels their routines.
  void SetActive(bool on);
  bool destroyed() const { return destroyed_; }

  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* Child(int index) const { return children_[static_cast<size_t>(index)].get(); }
  /// First direct child with this exact name, or nullptr.
  Node* FindChild(std::string_view childName) const;
  /// First node with this name in this subtree (depth first, this node first).
  Node* FindInSubtree(std::string_view nodeName);
  /// Creates an empty child (appended last, active).
  Node* CreateChild(std::string childName);
  /// Moves this node under `newParent` (appended last), keeping its local
  /// transform. Activation changes are applied.
  void SetParent(Node* newParent);

  /// Attaches a new component. Awake/OnEnable run at once if the node is
  /// active in the hierarchy.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// First component of type T (or derived from T) on this node, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  /// First component of type T on this node or below (depth first).
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (T* t = ch->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // Transform queries and updates.
  mat4 LocalMatrix() const;
  mat4 WorldMatrix() const;
  vec3 WorldPosition() const;
  quat WorldRotation() const;
  /// Moves the node so that its world position is `p`.
  void SetWorldPosition(vec3 p);
  /// Turns the node so that its world rotation is `q`.
  void SetWorldRotation(quat q);
  /// A local point of this node in world coordinates.
  vec3 TransformPoint(vec3 local) const;

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  std::unique_ptr<Node> DetachChild(Node* child);

  Scene* scene_;
  Node* parent_ = nullptr;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace sb::platform
