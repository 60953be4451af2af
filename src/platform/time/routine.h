#pragma once
// Timed routines without language coroutines (the web toolchain's library has
// none): a routine is a step function that the scheduler calls until it says
// Done. Each call does some work and returns what to wait for before the next
// call. The first call runs at once, inside StartRoutine.
//
// Most routines are sequences; the builder writes them as they read:
//   StartRoutine(Routine().WaitSeconds(0.25f).Then([this] { SetLevel(); }));
// and a per-frame loop is a Loop step that returns false when it is finished:
//   Routine().Loop([=]() mutable { ...; return t < duree; }).Then(...)

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sb::platform {

using RoutineId = uint64_t;

/// What a routine waits for before its next step.
struct Wait {
  enum class Kind { Done, Seconds, NextFrame, EndOfFrame };
  Kind kind = Kind::Done;
  float seconds = 0.0f;

  static Wait Done() { return {Kind::Done, 0.0f}; }
  /// Game time; resumes in the first frame at or after now + s.
  static Wait ForSeconds(float s) { return {Kind::Seconds, s}; }
  /// Resumes in the next frame's routine phase.
  static Wait NextFrame() { return {Kind::NextFrame, 0.0f}; }
  /// Resumes after this frame has been drawn (or the next frame's end when
  /// already at the end of a frame).
  static Wait EndOfFrame() { return {Kind::EndOfFrame, 0.0f}; }
};

using RoutineStep = std::function<Wait()>;

/// Builder for sequences of waits and actions.
class Routine {
 public:
  Routine() = default;
  /// A routine made of one raw step function.
  explicit Routine(RoutineStep step);

  Routine& WaitSeconds(float s);
  Routine& WaitNextFrame();
  Routine& WaitEndOfFrame();
  /// Runs `action` at this point of the sequence.
  Routine& Then(std::function<void()> action);
  /// Calls `body` once now and then once per frame while it returns true.
  Routine& Loop(std::function<bool()> body);
  /// Calls `next`, which decides the wait itself (Wait::Done moves on).
  Routine& Step(std::function<Wait()> next);

  /// The step function that runs the sequence.
  RoutineStep Build() &&;

 private:
  struct Item {
    enum class Kind { Wait, Action, Loop, Step } kind;
    Wait wait;
    std::function<void()> action;
    std::function<bool()> loop;
    std::function<Wait()> step;
  };
  std::vector<Item> items_;
  RoutineStep raw_;
};

}  // namespace sb::platform
