#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace sb::platform {
namespace {

TEST(InputTest, PhasesOfOneFingerAndTheFirstTouchRule) {
  Input in;
  in.FingerDown(7, vec2(10, 10));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

  in.FingerDown(8, vec2(50, 50));  // a second finger
  in.FingerMove(7, vec2(12, 10));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 7) << "the earliest finger stays first";
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);

  in.FingerUp(7, vec2(12, 10));
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 8);
}

TEST(InputTest, TapBetweenTwoFramesIsSeenBeganThenEnded) {
  Input in;
  in.FingerDown(1, vec2(5, 5));
  in.FingerUp(1, vec2(5, 5));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTest, ClaimedFingerLeavesTheGameTouchList) {
  Input in;
  in.FingerDown(1, vec2(5, 5));
  in.BeginFrame();
  in.Claim(1);
  EXPECT_EQ(in.TouchCount(), 0);
  in.FingerMove(1, vec2(9, 9));
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

}  // namespace
}  // namespace sb::platform
