#pragma once
// Scene: the tree of live nodes, the registry of components in creation
// order, and the operations that make and remove nodes.
//
// Destruction: Destroy(node) takes the subtree out of the scene at once
// (OnDisable and OnDestroy run, routines are cancelled, finds no longer see
// it, the frame loop no longer calls it), but the memory is released only at
// the end of the frame. A pointer kept during the frame therefore stays valid
// until then; after that it dangles, as in any engine.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"
#include "platform/time/routine_scheduler.h"

namespace sb::platform {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  /// A new top-level node, active.
  Node* CreateRoot(std::string name);
  /// A new node outside the live scene, for templates: its components are
  /// never awakened or stepped; only copies made by Instantiate run.
  Node* CreateTemplate(std::string name);

  /// The root nodes, in creation order (templates not among them).
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// First live node with this name (depth first over the roots in order;
  /// active or not), or nullptr.
  Node* Find(std::string_view name) const;
  /// First live component of type T, in creation order, or nullptr
  /// (components of templates are not live).
  template <class T>
  T* FindComponent() const {
    for (Component* c : registry_) {
      if (c == nullptr || c->destroyed()) continue;
      auto* t = dynamic_cast<T*>(c);
      if (t != nullptr && !IsTemplate(&c->node())) return t;
    }
    return nullptr;
  }

  /// Calls `fn` for every running (active and enabled) component of type T,
  /// in creation order.
  template <class T, class Fn>
  void ForEachRunning(Fn&& fn) const {
    for (Component* c : registry_) {
      if (c == nullptr || !c->running_) continue;
      if (auto* t = dynamic_cast<T*>(c)) fn(*t);
    }
  }

  /// Copies `tmpl` with its subtree and components under `parent` (a root
  /// when parent is null). The copy keeps the template's local transform and
  /// flags. References inside the template are remapped (OnCloned), then the
  /// copies are awakened and enabled if active.
  Node* Instantiate(const Node& tmpl, Node* parent);
  /// Removes `node` and its subtree from the scene (see the file comment).
  void Destroy(Node* node);

  RoutineScheduler& routines() { return routines_; }
  /// True when `n` belongs to a template made by CreateTemplate.
  bool IsTemplate(const Node* n) const;

  // Frame phases, called by the engine's frame loop.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  /// Frees destroyed nodes and compacts the registry.
  void FlushDestroyed();

  /// Number of live registered components (for tests and diagnostics).
  size_t ComponentCount() const;

 private:
  friend class Node;
  friend class Component;

  std::unique_ptr<Node> DetachRoot(Node* n);
  void AdoptRoot(std::unique_ptr<Node> n);
  void Register(Component* c);
  void Unregister(Component* c);
  /// Brings every component below `n` in line with its node's activation.
  void RefreshActivation(Node& n);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void DestroySubtree(Node& n);
  Node* CloneTree(const Node& src, Node* parent, CloneMap& map);

  Engine* engine_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::unique_ptr<Node>> templates_;
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::vector<Component*> registry_;  // creation order; nullptr = removed
  std::vector<Component*> pendingStart_;
  RoutineScheduler routines_;
  bool compactNeeded_ = false;
};

/// The single-manager rule: if `slot` already holds a live instance, destroy
/// `self`'s node and return false; otherwise publish `self` and return true.
/// Call it from Awake. Clear the slot in OnDestroy with ReleaseSingleton.
template <class T>
bool ClaimSingleton(T*& slot, T* self) {
  if (slot != nullptr && slot != self && !slot->destroyed()) {
    self->node().scene().Destroy(&self->node());
    return false;
  }
  slot = self;
  return true;
}
template <class T>
void ReleaseSingleton(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}

}  // namespace sb::platform
