/*
 * Passes changes of the enabled flag and timed routines on to the scene of the component's node.
 */
#include "platform/scene/component.h"

#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::platform {

Component::~Component() = default;

Engine& Component::engine() const { return node_->scene().engine(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Without a node only the flag is kept; Node::Attach reads it later.
  if (node_ == nullptr || destroyed_) return;
  // Under an inactive node nothing runs yet; Scene::RefreshActivation picks the component up when
  // the node becomes active.
  if (on && node_->ActiveInHierarchy()) {
    node_->scene().ActivateComponent(*this);
  } else if (!on && running_) {
    node_->scene().DeactivateComponent(*this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && node_ != nullptr && node_->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
  // This also ensures that node_ is set, which engine() dereferences untested.
  if (!IsActiveAndEnabled()) return 0;
  Engine& e = engine();
  return node_->scene().routines().Start(this, std::move(routine), e.time().time, e.time().frameCount,
                                         e.inEndOfFrame());
}

void Component::StopRoutine(RoutineId id) {
  if (node_) node_->scene().routines().Stop(id);
}

void Component::StopAllRoutines() {
  if (node_) node_->scene().routines().StopAll(this);
}

}  // namespace sb::platform
