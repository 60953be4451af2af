#pragma once

// The memory rule of the soak, for one measure of one level: the baseline is
// the highest value of the level's warm-up loads; a later load may grow it by
// at most `slack`. The GL driver keeps what it builds the first time a
// drawing state is needed (a shader variant for the hint strokes, the end
// screen), so a measure that includes the driver (`mayStep`) may step up once
// past the slack, and is measured from that step on; a leak grows again at
// the next loads and is caught then.

#include <algorithm>
#include <cstdint>

namespace sb::reliability {

class MemoryBaseline {
 public:
  enum class Verdict { kWarmup, kWithin, kStepped, kGrew };

  MemoryBaseline(int warmupLoads, int64_t slack, bool mayStep)
      : warmupLoads_(warmupLoads), slack_(slack), mayStep_(mayStep) {}

  /// One sample at a load of the level; `growth` is then its growth over the
  /// baseline the sample was compared with.
  Verdict Sample(int64_t value) {
    ++loads_;
    growth = 0;
    if (loads_ <= warmupLoads_) {
      value_ = loads_ == 1 ? value : std::max(value_, value);
      return Verdict::kWarmup;
    }
    growth = value - value_;
    if (growth <= slack_) return Verdict::kWithin;
    if (mayStep_ && !stepped_) {
      stepped_ = true;
      value_ = value;
      return Verdict::kStepped;
    }
    return Verdict::kGrew;
  }

  bool stepped() const { return stepped_; }
  int64_t slack() const { return slack_; }
  int64_t growth = 0;

 private:
  int warmupLoads_;
  int64_t slack_;
  bool mayStep_;
  int loads_ = 0;
  int64_t value_ = 0;
  bool stepped_ = false;
};

}  // namespace sb::reliability
