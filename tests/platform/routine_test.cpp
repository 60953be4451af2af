/*
 * Checks when the steps of a routine run and what cancels it. The fixture hosts routines on one
 * component, and each test starts a chain, advances the engine by whole frames and compares frame
 * numbers or counters written by the chain's lambdas. Those lambdas capture test locals by
 * reference, so the frames that could run them all pass inside the test body.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

class Host : public ComponentOf<Host> {};

class RoutineTest : public ::testing::Test {
 protected:
  // Declared before host because members are built in declaration order and host's initialiser
  // already needs a running engine.
  test::TestEngine engine;
  Host* host = engine->scene().CreateRoot("host")->AddComponent<Host>();
  uint64_t frame() { return engine->time().frameCount; }
};

TEST_F(RoutineTest, WaitSecondsEndsOnFirstFrameAtOrAfterTheTime) {
  engine.Frames(1);  // frame 1, time 0
  uint64_t startFrame = frame();
  uint64_t doneFrame = 0;
  host->StartRoutine(Routine().WaitSeconds(0.25f).Then([&] { doneFrame = frame(); }));
  // Five frames more than the wait needs: started in frame 1, the step runs in frame 16 and the
  // counter reaches 21.
  engine.Frames(20);
  // 0.25 s at 1/60 s per frame is exactly 15 frames.
  EXPECT_EQ(doneFrame, startFrame + 15);
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNextFrameResumesInTheFollowingFrame) {
  engine.Frames(1);
  std::vector<uint64_t> frames;
  host->StartRoutine(Routine()
                         .Then([&] { frames.push_back(frame()); })
                         .WaitNextFrame()
                         .Then([&] { frames.push_back(frame()); })
                         .WaitNextFrame()
                         .Then([&] { frames.push_back(frame()); }));
  engine.Frames(5);
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
}

// Records in which phase of the frame a routine resumed.
class Phases : public ComponentOf<Phases> {
 public:
  std::vector<int>* trace = nullptr;
  void Update() override { trace->push_back(0); }
};

TEST_F(RoutineTest, EndOfFrameResumesAfterUpdateInTheSameFrame) {
  std::vector<int> trace;
  auto* p = engine->scene().CreateRoot("p")->AddComponent<Phases>();
  p->trace = &trace;
  engine.Frames(1);
  // Drops the 0 left by the warm-up frame, which would otherwise lead the expected trace.
  trace.clear();
  host->StartRoutine(Routine().WaitEndOfFrame().Then([&] { trace.push_back(1); }));
  engine.Frames(1);
  // Started between frames: this frame's Update, then the end of frame.
  EXPECT_EQ(trace, (std::vector<int>{0, 1}));
}

TEST_F(RoutineTest, SwitchingTheNodeOffCancelsAndRequestsCancelToo) {
  int ran = 0;
  host->StartRoutine(Routine().WaitSeconds(0.1f).Then([&] { ++ran; }));
  // Adds 10 where the first routine adds 1, so a wrong total tells which one survived: 1, 10 or 11
  // for both.
  RoutineId second = host->StartRoutine(Routine().WaitNextFrame().Then([&] { ran += 10; }));
  host->StopRoutine(second);
  host->node().SetActive(false);
  // Switching back on must not revive the wait; the 30 frames after it run well past 0.1 s.
  host->node().SetActive(true);
  engine.Frames(30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(engine->scene().routines().ActiveCount(host), 0u);
}

TEST_F(RoutineTest, DestroyingTheNodeCancels) {
  int ran = 0;
  host->StartRoutine(Routine().WaitSeconds(0.05f).Then([&] { ++ran; }));
  engine->scene().Destroy(&host->node());
  engine.Frames(10);
  EXPECT_EQ(ran, 0);
}

TEST_F(RoutineTest, LoopRunsEachFrameUntilItReturnsFalse) {
  engine.Frames(1);
  int calls = 0;
  bool after = false;
  // The first call happens inside StartRoutine, then one per frame. The fourth returns false, and
  // the step after the loop runs in that same frame.
  host->StartRoutine(Routine().Loop([&] { return ++calls < 4; }).Then([&] { after = true; }));
  EXPECT_EQ(calls, 1);
  engine.Frames(2);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(after);
  engine.Frames(1);
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(after);
}

TEST_F(RoutineTest, InactiveComponentCannotStartRoutines) {
  host->node().SetActive(false);
  int ran = 0;
  // An id of 0 means nothing was started; even a first step that needs no wait is not run.
  EXPECT_EQ(host->StartRoutine(Routine().Then([&] { ++ran; })), 0u);
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace sb::platform
