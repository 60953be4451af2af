/*
 * Turns a sequence of waits, actions and loops into one step function for the scheduler to call
 * repeatedly. The builder methods append items in call order; Build moves them into a small
 * interpreter that runs on from its saved position until something has to wait.
 */
#include "platform/time/routine.h"

#include <utility>

namespace sb::platform {

Routine::Routine(RoutineStep step) : raw_(std::move(step)) {}

Routine& Routine::WaitSeconds(float s) {
  items_.push_back({Item::Kind::Wait, Wait::ForSeconds(s), {}, {}, {}});
  return *this;
}
Routine& Routine::WaitNextFrame() {
  items_.push_back({Item::Kind::Wait, Wait::NextFrame(), {}, {}, {}});
  return *this;
}
Routine& Routine::WaitEndOfFrame() {
  items_.push_back({Item::Kind::Wait, Wait::EndOfFrame(), {}, {}, {}});
  return *this;
}
Routine& Routine::Then(std::function<void()> action) {
  items_.push_back({Item::Kind::Action, {}, std::move(action), {}, {}});
  return *this;
}
Routine& Routine::Loop(std::function<bool()> body) {
  items_.push_back({Item::Kind::Loop, {}, {}, std::move(body), {}});
  return *this;
}
Routine& Routine::Step(std::function<Wait()> next) {
  items_.push_back({Item::Kind::Step, {}, {}, {}, std::move(next)});
  return *this;
}

RoutineStep Routine::Build() && {
  if (raw_) return std::move(raw_);
  struct State {
    std::vector<Item> items;
    size_t pc = 0;
  };
  // The position sits behind a shared pointer because copying a std::function copies its closure,
  // and RoutineScheduler::Resume calls a copy of the step; all copies must advance the same pc.
  auto state = std::make_shared<State>();
  state->items = std::move(items_);
  return [state]() -> Wait {
    while (state->pc < state->items.size()) {
      Item& it = state->items[state->pc];
      switch (it.kind) {
        case Item::Kind::Wait:
          ++state->pc;
          return it.wait;
        case Item::Kind::Action:
          ++state->pc;
          it.action();
          break;
        case Item::Kind::Loop:
          // True leaves pc on this item, so the body runs again next frame; false goes on to the
          // next item within the same call.
          if (it.loop()) return Wait::NextFrame();
          ++state->pc;
          break;
        case Item::Kind::Step: {
          Wait w = it.step();
          if (w.kind != Wait::Kind::Done) return w;
          ++state->pc;
          break;
        }
      }
    }
    return Wait::Done();
  };
}

}  // namespace sb::platform
