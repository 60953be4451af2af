/*
 * Owns the node trees and drives the life cycle of their components. Live roots, templates and
 * destroyed nodes sit in separate lists, while a flat registry of component pointers feeds the
 * update passes. Activation queues a component, RunStarts calls its Start, and the update passes
 * skip it until then. Destroy runs the last steps at once but only parks the nodes in the
 * graveyard. FlushDestroyed frees them and closes the registry's gaps, so it must not be called
 * from within a component's step.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/engine.h"
#include "platform/scene/clone_map.h"

namespace sb::platform {

Scene::Scene(Engine& engine) : engine_(&engine) {}

Scene::~Scene() {
  // Destroy the live tree so that OnDisable/OnDestroy run while every
  // component still exists.
  while (!roots_.empty()) Destroy(roots_.back().get());
  graveyard_.clear();
  templates_.clear();
}

Node* Scene::CreateRoot(std::string name) {
  roots_.push_back(std::make_unique<Node>(*this, std::move(name)));
  return roots_.back().get();
}

Node* Scene::CreateTemplate(std::string name) {
  templates_.push_back(std::make_unique<Node>(*this, std::move(name)));
  return templates_.back().get();
}

bool Scene::IsTemplate(const Node* n) const {
  while (n->parent() != nullptr) n = n->parent();
  for (auto& t : templates_) {
    if (t.get() == n) return true;
  }
  return false;
}

// Looks among the live roots first and then among the templates; null means that neither list
// holds the node.
std::unique_ptr<Node> Scene::DetachRoot(Node* n) {
  auto detachFrom = [n](std::vector<std::unique_ptr<Node>>& list) -> std::unique_ptr<Node> {
    auto it = std::find_if(list.begin(), list.end(), [n](auto& r) { return r.get() == n; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    list.erase(it);
    return owned;
  };
  if (auto r = detachFrom(roots_)) return r;
  return detachFrom(templates_);
}

void Scene::AdoptRoot(std::unique_ptr<Node> n) { roots_.push_back(std::move(n)); }

Node* Scene::Find(std::string_view name) const {
  for (auto& r : roots_) {
    if (Node* n = r->FindInSubtree(name)) return n;
  }
  return nullptr;
}

void Scene::Register(Component* c) {
  c->registryIndex_ = registry_.size();
  registry_.push_back(c);
}

void Scene::Unregister(Component* c) {
  if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
    // The slot is emptied rather than erased, because this may happen in the middle of an update
    // pass, whose indices must keep their meaning.
    registry_[c->registryIndex_] = nullptr;
    compactNeeded_ = true;
  }
  std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
}

void Scene::ActivateComponent(Component& c) {
  if (c.destroyed_ || c.running_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    // Awake may destroy the node (single-manager rule) or switch it off.
    if (c.destroyed_ || !c.IsActiveAndEnabled()) return;
  }
  // Set before OnEnable, so that a component which switches itself off in there counts as running
  // and gets its OnDisable.
  c.running_ = true;
  c.OnEnable();
  // A component switched off and on again before its Start can be queued twice; the started_ test
  // in RunStarts keeps Start to one call.
  if (!c.started_ && !c.destroyed_) pendingStart_.push_back(&c);
}

void Scene::DeactivateComponent(Component& c) {
  if (!c.running_) return;
  // Cleared before OnDisable, so that a nested call from there returns at once.
  c.running_ = false;
  routines_.StopAll(&c);
  c.OnDisable();
}

void Scene::RefreshActivation(Node& n) {
  bool active = n.ActiveInHierarchy();
  // Components are taken by index: a step may add components to this node.
  for (size_t i = 0; i < n.components_.size(); ++i) {
    Component& c = *n.components_[i];
    if (active && c.enabled_) {
      ActivateComponent(c);
    } else if (!active) {
      DeactivateComponent(c);
      // Switching a node off cancels its routines even for disabled
      // components.
      routines_.StopAll(&c);
    }
    // A step may have destroyed this node. The graveyard keeps it in memory until the next flush,
    // so the flag can still be read.
    if (n.destroyed_) return;
  }
  for (size_t i = 0; i < n.children_.size(); ++i) RefreshActivation(*n.children_[i]);
}

Node* Scene::CloneTree(const Node& src, Node* parent, CloneMap& map) {
  Node* copy = parent ? parent->CreateChild(src.name) : CreateRoot(src.name);
  copy->localPosition = src.localPosition;
  copy->localRotation = src.localRotation;
  copy->localScale = src.localScale;
  copy->activeSelf_ = src.activeSelf_;
  map.Add(&src, copy);
  for (auto& c : src.components_) {
    std::unique_ptr<Component> cc = c->Clone();
    // Attached by hand, since Node::Attach could run Awake before the rest of the tree is copied.
    cc->node_ = copy;
    map.Add(c.get(), cc.get());
    Register(cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (auto& ch : src.children_) CloneTree(*ch, copy, map);
  return copy;
}

Node* Scene::Instantiate(const Node& tmpl, Node* parent) {
  CloneMap map;
  // Build inactive first so that no step runs on a half-built copy.
  Node* copy = CloneTree(tmpl, parent, map);
  // A second walk is needed because a reference may point to a node that is copied later than its
  // holder; only now does the map know the whole tree.
  std::vector<Node*> stack{copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->components_) c->OnCloned(map);
    for (auto& ch : n->children_) stack.push_back(ch.get());
  }
  RefreshActivation(*copy);
  return copy;
}

// Works from the leaves up, so children get their last steps before their parent's components do.
// A component that never awoke is marked destroyed without an OnDestroy call.
void Scene::DestroySubtree(Node& n) {
  for (auto& ch : n.children_) DestroySubtree(*ch);
  for (auto& c : n.components_) {
    DeactivateComponent(*c);
    routines_.StopAll(c.get());
    if (c->awoken_ && !c->destroyed_) {
      // Set before OnDestroy, so that ActivateComponent and StartRoutine refuse the component from
      // then on.
      c->destroyed_ = true;
      c->OnDestroy();
    }
    c->destroyed_ = true;
    Unregister(c.get());
  }
  n.destroyed_ = true;
}

void Scene::Destroy(Node* node) {
  if (node == nullptr || node->destroyed_) return;
  // OnDisable/OnDestroy run while the node is still in the tree, so that
  // they can reach their parents; then the subtree leaves the scene.
  DestroySubtree(*node);
  std::unique_ptr<Node> owned = node->parent_ ? node->parent_->DetachChild(node) : DetachRoot(node);
  if (owned) graveyard_.push_back(std::move(owned));
}

void Scene::RunStarts() {
  // Start may activate further components; they start in this pass too.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    // A component that was switched off before its Start is passed over but stays queued for a
    // later pass.
    if (c == nullptr || c->started_ || c->destroyed_ || !c->running_) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c == nullptr || c->started_ || c->destroyed_; }),
                      pendingStart_.end());
}

void Scene::RunFixedUpdate() {
  // The count is taken beforehand, so components registered during the pass wait for the next one.
  size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c != nullptr && c->running_ && c->started_) c->FixedUpdate();
  }
}

void Scene::RunUpdate() {
  size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c != nullptr && c->running_ && c->started_) c->Update();
  }
}

void Scene::FlushDestroyed() {
  graveyard_.clear();
  if (!compactNeeded_) return;
  // Closes the gaps while keeping the order of updates: [A, null, B] becomes [A, B], and B's
  // stored index goes from 2 to 1 so that Unregister still finds it.
  size_t out = 0;
  for (size_t i = 0; i < registry_.size(); ++i) {
    Component* c = registry_[i];
    if (c == nullptr) continue;
    c->registryIndex_ = out;
    registry_[out++] = c;
  }
  registry_.resize(out);
  compactNeeded_ = false;
}

size_t Scene::ComponentCount() const {
  // Slots emptied since the last flush are null and are not counted.
  return static_cast<size_t>(std::count_if(registry_.begin(), registry_.end(), [](Component* c) { return c; }));
}

}  // namespace sb::platform
