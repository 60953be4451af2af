#pragma once
// ResolutionScale: how finely the world is drawn, chosen from how long the
// frames take. The world (not the interface, whose text stays sharp) is
// drawn at `scale()` of the screen's resolution: at most `cap` (the share
// of the screen's pixels that the cap of device pixels per CSS pixel
// allows), one step lower whenever the recent frames run long, one step
// higher again after a long run of frames on time.
//
// Hysteresis: a step down needs the median of the last `window` frame
// intervals over `slowFactor` frame budgets; a step up needs `upFrames`
// frames in a row whose intervals are all within `fastFactor` budgets, and
// every step up that is followed by a step down within `upFrames` frames
// doubles `upFrames` (up to 16 times), so a scale that cannot hold is not
// tried again and again. Frame intervals longer than a second (a hidden
// page, a breakpoint) are ignored.

#include <deque>
#include <vector>

namespace sb::platform {

class ResolutionScale {
 public:
  /// The steps, as factors of the cap, largest first.
  static const std::vector<float>& Steps();

  /// `cap`: the largest scale (0 < cap <= 1).
  explicit ResolutionScale(float cap = 1.0f);

  /// Changes the largest scale (the device pixel ratio changed); the step is kept.
  void SetCap(float cap);
  /// One frame's interval in ms against the frame budget in ms; true when
  /// the scale changed.
  bool Frame(double intervalMs, double budgetMs);

  float scale() const;
  int step() const { return step_; }
  float cap() const { return cap_; }

  static constexpr int kWindow = 30;
  static constexpr double kSlowFactor = 1.3;
  static constexpr double kFastFactor = 1.1;
  static constexpr int kUpFrames = 180;

 private:
  float cap_;
  int step_ = 0;
  std::deque<double> recent_;
  int fastRun_ = 0;
  int upFrames_ = kUpFrames;
  int sinceUp_ = -1;  // frames since the last step up, -1 when none is pending
};

}  // namespace sb::platform
