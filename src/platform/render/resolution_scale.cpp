/*
 * Turns a stream of frame intervals into a scale, the cap times one of a few fixed factors. Frame
 * judges slowness by the median of a full window, so single spikes do not count, and speed by an
 * unbroken run. Either change empties both records, so the next decision rests on frames measured
 * after it.
 */
#include "platform/render/resolution_scale.h"

#include <algorithm>

namespace sb::platform {

const std::vector<float>& ResolutionScale::Steps() {
  static const std::vector<float> steps = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
  return steps;
}

ResolutionScale::ResolutionScale(float cap) : cap_(std::clamp(cap, 0.05f, 1.0f)) {}

void ResolutionScale::SetCap(float cap) { cap_ = std::clamp(cap, 0.05f, 1.0f); }

float ResolutionScale::scale() const { return cap_ * Steps()[static_cast<size_t>(step_)]; }

bool ResolutionScale::Frame(double intervalMs, double budgetMs) {
  // The negated comparisons also reject NaN.
  if (!(intervalMs > 0.0) || intervalMs > 1000.0 || !(budgetMs > 0.0)) return false;
  recent_.push_back(intervalMs);
  if (recent_.size() > kWindow) recent_.pop_front();
  if (sinceUp_ >= 0 && ++sinceUp_ > upFrames_) sinceUp_ = -1;  // the step up held

  const int last = static_cast<int>(Steps().size()) - 1;
  if (recent_.size() == kWindow && step_ < last) {
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
    // With a 16 ms budget, a median above 20.8 ms steps down.
    if (sorted[kWindow / 2] > kSlowFactor * budgetMs) {
      ++step_;
      // A step up still on trial has failed, so the next needs a longer run: 180, 360, up to 2880
      // frames.
      if (sinceUp_ >= 0) upFrames_ = std::min(upFrames_ * 2, kUpFrames * 16);
      sinceUp_ = -1;
      recent_.clear();
      fastRun_ = 0;
      return true;
    }
  }
  fastRun_ = intervalMs <= kFastFactor * budgetMs ? fastRun_ + 1 : 0;
  if (step_ > 0 && fastRun_ >= upFrames_) {
    --step_;
    sinceUp_ = 0;
    recent_.clear();
    fastRun_ = 0;
    return true;
  }
  return false;
}

}  // namespace sb::platform
