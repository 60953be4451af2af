// The world's resolution follows the frame times: down when frames run
// long, up again only after a long run on time, never see-sawing.

#include "platform/render/resolution_scale.h"

#include <gtest/gtest.h>

namespace sb::platform {
namespace {

constexpr double kBudget = 1000.0 / 60.0;

// Feeds `n` frames of `ms` each; gives how many of them changed the scale.
int Feed(ResolutionScale& r, int n, double ms) {
  int changes = 0;
  for (int i = 0; i < n; ++i) changes += r.Frame(ms, kBudget) ? 1 : 0;
  return changes;
}

// Feeds frames of `ms` until the scale changes; gives how many it took
// (the changing one included), or -1 after `limit` frames without a change.
int FramesToChange(ResolutionScale& r, double ms, int limit = 10000) {
  for (int i = 1; i <= limit; ++i) {
    if (r.Frame(ms, kBudget)) return i;
  }
  return -1;
}

TEST(ResolutionScaleTest, StartsAtTheCapAndStaysThereWhileFramesAreOnTime) {
  ResolutionScale r(2.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.scale(), 2.0f / 3.0f);
  EXPECT_EQ(Feed(r, 2000, kBudget), 0);
  EXPECT_EQ(r.step(), 0);
  // A few long frames among many on time (their median on time) change nothing.
  for (int i = 0; i < 300; ++i) EXPECT_FALSE(r.Frame(i % 3 == 0 ? 120.0 : kBudget, kBudget));
  EXPECT_EQ(r.step(), 0);
}

TEST(ResolutionScaleTest, LongFramesLowerItOneStepPerWindowDownToTheLast) {
  ResolutionScale r(1.0f);
  const int last = static_cast<int>(ResolutionScale::Steps().size()) - 1;
  EXPECT_EQ(Feed(r, ResolutionScale::kWindow - 1, 2.0 * kBudget), 0);
  EXPECT_TRUE(r.Frame(2.0 * kBudget, kBudget));
  EXPECT_EQ(r.step(), 1);
  EXPECT_FLOAT_EQ(r.scale(), ResolutionScale::Steps()[1]);
  // Each further step needs a window of its own frames.
  EXPECT_EQ(Feed(r, ResolutionScale::kWindow - 1, 2.0 * kBudget), 0);
  EXPECT_EQ(Feed(r, 1000, 2.0 * kBudget), last - 1);
  EXPECT_EQ(r.step(), last);
  EXPECT_FLOAT_EQ(r.scale(), ResolutionScale::Steps().back());
  // Just over the line lowers, just under does not.
  ResolutionScale edge(1.0f);
  EXPECT_EQ(Feed(edge, 200, ResolutionScale::kSlowFactor * kBudget * 0.99), 0);
  EXPECT_EQ(Feed(edge, ResolutionScale::kWindow, ResolutionScale::kSlowFactor * kBudget * 1.01), 1);
}

TEST(ResolutionScaleTest, RaisesOnlyAfterALongRunOnTimeAndBacksOffWhenThatFails) {
  ResolutionScale r(1.0f);
  Feed(r, 2 * ResolutionScale::kWindow, 3.0 * kBudget);
  ASSERT_EQ(r.step(), 2);
  // A run on time broken by one long frame starts over.
  EXPECT_EQ(Feed(r, ResolutionScale::kUpFrames - 1, kBudget), 0);
  EXPECT_FALSE(r.Frame(2.0 * kBudget, kBudget));
  EXPECT_EQ(Feed(r, ResolutionScale::kUpFrames - 1, kBudget), 0);
  EXPECT_TRUE(r.Frame(kBudget, kBudget));
  EXPECT_EQ(r.step(), 1);
  // The raised scale is too much: down again soon after, and the next try
  // waits twice as long, then four times.
  EXPECT_EQ(FramesToChange(r, 3.0 * kBudget), ResolutionScale::kWindow);
  EXPECT_EQ(r.step(), 2);
  EXPECT_EQ(FramesToChange(r, kBudget), 2 * ResolutionScale::kUpFrames);
  EXPECT_EQ(r.step(), 1);
  EXPECT_EQ(FramesToChange(r, 3.0 * kBudget), ResolutionScale::kWindow);
  EXPECT_EQ(FramesToChange(r, kBudget), 4 * ResolutionScale::kUpFrames);
  // A raise that holds for its whole wait keeps the wait as it is: frames
  // neither on time nor slow, then a slow spell.
  EXPECT_EQ(Feed(r, 4 * ResolutionScale::kUpFrames + 1, 1.2 * kBudget), 0);
  EXPECT_GT(FramesToChange(r, 3.0 * kBudget), 0);
  EXPECT_EQ(r.step(), 2);
  EXPECT_EQ(FramesToChange(r, kBudget), 4 * ResolutionScale::kUpFrames);
}

TEST(ResolutionScaleTest, IgnoresPausesAndNonsenseAndKeepsItsStepAcrossACapChange) {
  ResolutionScale r(1.0f);
  EXPECT_EQ(Feed(r, 200, 5000.0), 0);  // a hidden page: no frame for seconds
  EXPECT_EQ(Feed(r, 50, -1.0), 0);
  EXPECT_EQ(Feed(r, 50, 0.0), 0);
  EXPECT_FALSE(r.Frame(100.0, 0.0));
  EXPECT_EQ(r.step(), 0);
  Feed(r, ResolutionScale::kWindow, 3.0 * kBudget);
  ASSERT_EQ(r.step(), 1);
  r.SetCap(0.5f);
  EXPECT_FLOAT_EQ(r.scale(), 0.5f * ResolutionScale::Steps()[1]);
  r.SetCap(7.0f);  // clamped to the screen's own resolution
  EXPECT_FLOAT_EQ(r.cap(), 1.0f);
}

}  // namespace
}  // namespace sb::platform
