#pragma once
// The correspondence between a template tree and its copy, handed to
// Component::OnCloned so that authored references into the template land on
// the copy (references that point outside the template stay as they are).

#include <unordered_map>

namespace sb::platform {

class Node;
class Component;

class CloneMap {
 public:
  void Add(const Node* from, Node* to) { nodes_[from] = to; }
  void Add(const Component* from, Component* to) { components_[from] = to; }

  /// The copy of `n` if it is inside the template, otherwise `n` itself.
  Node* Map(Node* n) const {
    auto it = nodes_.find(n);
    return it == nodes_.end() ? n : it->second;
  }
  /// The copy of component `c` if it is inside the template, otherwise `c`.
  template <class T>
  T* Map(T* c) const {
    if (c == nullptr) return nullptr;
    auto it = components_.find(c);
    return it == components_.end() ? c : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const Node*, Node*> nodes_;
  std::unordered_map<const Component*, Component*> components_;
};

}  // namespace sb::platform
