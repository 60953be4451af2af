#pragma once
// Component: a piece of behaviour attached to a Node. The engine calls its
// steps; components call each other directly through references.
//
// Step order for one component (all optional overrides):
//   Awake      once, when the component is created on a node that is active in
//              the hierarchy (or, if it is not, when it first becomes active)
//   OnEnable   each time it becomes active and enabled (right after Awake too)
//   Start      once, before its first Update or FixedUpdate
//   FixedUpdate, Update   each fixed step / each frame while active and enabled
//   OnDisable  each time it stops being active and enabled (also before destroy)
//   OnDestroy  once, when its node is destroyed (only if Awake ran)
// Switching a node off, or destroying it, cancels every timed routine that its
// components started.

#include <memory>

#include "platform/time/routine.h"

namespace sb::platform {

class Node;
class Scene;
class CloneMap;
class Engine;

class Component {
 public:
  Component() = default;
  /// Copies only the authored state (the enabled flag); a copy is unattached.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  /// The node this component is attached to.
  Node& node() const { return *node_; }
  /// The engine that runs this component's scene.
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables this component alone (OnEnable / OnDisable as needed).
  void SetEnabled(bool on);
  /// Enabled and its node active in the hierarchy.
  bool IsActiveAndEnabled() const;
  /// True once Destroy removed the component's node from the scene.
  bool destroyed() const { return destroyed_; }

  /// Starts a timed routine owned by this component; its first step runs at
  /// once. Returns 0 (and starts nothing) if the component is not active.
  RoutineId StartRoutine(Routine routine);
  /// Cancels one routine of this component (no effect if it has ended).
  void StopRoutine(RoutineId id);
  /// Cancels every routine of this component.
  void StopAllRoutines();

  // Steps, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Called on a fresh copy made by Instantiate, after the whole tree is
  /// copied and before Awake: remap references to nodes and components of the
  /// template onto their copies.
  virtual void OnCloned(const CloneMap& /*map*/) {}
  /// A copy of this component's authored state (see ComponentOf).
  virtual std::unique_ptr<Component> Clone() const = 0;

 private:
  friend class Node;
  friend class Scene;

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // OnEnable was called without a matching OnDisable
  bool destroyed_ = false;
  size_t registryIndex_ = 0;
};

/// CRTP helper: gives a component class its Clone by copy construction.
/// `class Blob : public ComponentOf<Blob, PhysicalObject>` derives from
/// PhysicalObject and is copyable by Instantiate.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace sb::platform
