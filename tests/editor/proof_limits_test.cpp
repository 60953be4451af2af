// A try that the proof's limits cut short has no proof: the recorder says
// so instead of handing on a proof that would not replay.

#include <gtest/gtest.h>

#include "editor/proof.h"
#include "platform/input/input.h"

namespace sb::editor {
namespace {

struct Try {
  platform::Input input;
  ProofRecorder recorder;
  Try() {
    input.SetObserver([this](const platform::FingerEvent& e) { recorder.Observe(e); });
    recorder.Start(1080, 1920, input.frameIndex());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) input.BeginFrame();
  }
};

TEST(ProofLimits, ATryPastALimitIsIncomplete) {
  {
    Try t;  // within every limit
    t.input.FingerDown(1, {100, 100});
    t.Frames(1);
    t.input.FingerUp(1, {100, 200});
    t.Frames(1);
    t.recorder.Won(t.input.frameIndex() - 1);
    EXPECT_TRUE(t.recorder.complete());
  }
  {
    Try t;  // one finger more than a proof holds
    for (int f = 0; f <= kMaxProofFingers; ++f) t.input.FingerDown(f + 1, {10.0f * static_cast<float>(f + 1), 50});
    t.Frames(1);
    t.recorder.Won(t.input.frameIndex() - 1);
    EXPECT_FALSE(t.recorder.complete());
  }
  {
    Try t;  // won after the longest try a proof may hold
    t.Frames(kMaxProofFrames + 2);
    t.recorder.Won(t.input.frameIndex() - 1);
    EXPECT_FALSE(t.recorder.complete());
  }
  {
    Try t;  // a finger that moves on past the longest try
    t.input.FingerDown(1, {100, 100});
    t.Frames(kMaxProofFrames + 1);
    t.input.FingerMove(1, {100, 300});
    t.Frames(1);
    EXPECT_FALSE(t.recorder.complete());
  }
}

}  // namespace
}  // namespace sb::editor
