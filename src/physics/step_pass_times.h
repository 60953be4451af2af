#pragma once
// StepPassTimes: where the world steps' time goes. While a PhysicsManager
// has one set (`passTimes`), every fixed step adds the wall time of its
// passes here; benchmarks and profiling set it, the game does not (then a
// step reads no clock).

#include <chrono>
#include <cstdint>

namespace sb::physics {

struct StepPassTimes {
  /// Seconds, summed over the steps.
  double contacts = 0.0;          ///< passes 1 to 3: predictions and contact lists
  double blobProjections = 0.0;   ///< pass 4: the blobs' projections
  double rigidProjections = 0.0;  ///< pass 5: the rigid bodies' projections
  double commits = 0.0;           ///< velocities and commits of both kinds, the bounds check
  int64_t steps = 0;
};

/// Lap timer over the passes of one step; does nothing without a target.
class StepPassClock {
 public:
  explicit StepPassClock(StepPassTimes* times) : times_(times) {
    if (times_ != nullptr) last_ = Clock::now();
  }
  /// Adds the time since the last lap (or the start) to `times->*slot`.
  void Lap(double StepPassTimes::*slot) {
    if (times_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    times_->*slot += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  ~StepPassClock() {
    if (times_ != nullptr) ++times_->steps;
  }

 private:
  using Clock = std::chrono::steady_clock;
  StepPassTimes* times_;
  Clock::time_point last_{};
};

}  // namespace sb::physics
