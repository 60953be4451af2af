/*
 * Feeds finger events into the input layer and checks the touch list that each frame then sees.
 * Events arrive between frames, and BeginFrame turns them into touches with a phase, so the order
 * of these calls decides the result. Single tests cover the order of fingers, quick taps and
 * claimed fingers; a table of cases covers presses that overlap or repeat between two frames.
 */
#include <ostream>
#include <vector>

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

  // No event since the last frame, so the phase goes from Began to Stationary by itself.
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

  in.FingerDown(8, vec2(50, 50));  // a second finger
  in.FingerMove(7, vec2(12, 10));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 7) << "the earliest finger stays first";
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);

  // A lifted finger stays in the list for one frame as Ended. The next BeginFrame removes it, and
  // finger 8 moves up to index 0.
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
  // No new event arrives here: the release had been held back so that the press could be seen for
  // one frame first.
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
  // Takes effect at once, within the current frame, and goes on hiding the finger when it moves
  // later.
  in.Claim(1);
  EXPECT_EQ(in.TouchCount(), 0);
  in.FingerMove(1, vec2(9, 9));
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

// Finger events between frames and the touch list of each frame after them.
struct Event {
  enum Kind { Down, Move, Up } kind;
  int finger;
  // Only x varies in these cases; the test sets y to 0.
  float x;
};
struct Seen {
  int finger;
  TouchPhase phase;
  float x;
  // Needed to compare whole lists of touches with EXPECT_EQ.
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  // Indexed by the phase's numeric value, so the names must stay in the order of the TouchPhase
  // enumerators.
  static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  *os << "{finger " << s.finger << " " << names[static_cast<int>(s.phase)] << " at " << s.x << "}";
}
struct EventsCase {
  const char* what;
  std::vector<std::vector<Event>> frames;  // the events before each frame
  std::vector<std::vector<Seen>> touches;  // the touch list of each frame
};
void PrintTo(const EventsCase& c, std::ostream* os) { *os << c.what; }

class InputEvents : public ::testing::TestWithParam<EventsCase> {};

TEST_P(InputEvents, GiveTheseTouchesFrameByFrame) {
  const EventsCase& c = GetParam();
  // Both lists are indexed by the same frame number below, so a case with unequal lengths has to
  // stop here.
  ASSERT_EQ(c.frames.size(), c.touches.size());
  Input in;
  for (size_t f = 0; f < c.frames.size(); ++f) {
    for (const Event& e : c.frames[f]) {
      const vec2 at(e.x, 0.0f);
      if (e.kind == Event::Down) in.FingerDown(e.finger, at);
      if (e.kind == Event::Move) in.FingerMove(e.finger, at);
      if (e.kind == Event::Up) in.FingerUp(e.finger, at);
    }
    // Runs even when a frame has no events, which is how held-back phases get their turn.
    in.BeginFrame();
    std::vector<Seen> seen;
    for (const Touch& t : in.touches()) seen.push_back({t.fingerId, t.phase, t.position.x});
    EXPECT_EQ(seen, c.touches[f]) << c.what << ", frame " << f;
  }
}

using P = TouchPhase;
using E = Event;
// A finger shows one phase per frame, so a second press waits until the first has been seen to
// end. Down at 10, then up, down at 90 and up again before the next frame gives Began 10, Ended
// 10, Began 90, Ended 90 and then an empty list. A waiting press follows its finger: moved to 95
// in the meantime, it begins at 95 and not as Moved. Different fingers do not wait for each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputEvents,
    ::testing::Values(
        EventsCase{"released and pressed again elsewhere between two frames: the end, then a new press",
                   {{{E::Down, 0, 10}}, {{E::Up, 0, 10}, {E::Down, 0, 90}}, {}, {}},
                   {{{0, P::Began, 10}}, {{0, P::Ended, 10}}, {{0, P::Began, 90}}, {{0, P::Stationary, 90}}}},
        EventsCase{"pressed, released and pressed again between two frames: every press is seen",
                   {{{E::Down, 0, 10}, {E::Up, 0, 10}, {E::Down, 0, 90}}, {}, {}, {}},
                   {{{0, P::Began, 10}}, {{0, P::Ended, 10}}, {{0, P::Began, 90}}, {{0, P::Stationary, 90}}}},
        EventsCase{"a new press that moves before the frame begins where it got to",
                   {{{E::Down, 0, 10}}, {{E::Up, 0, 10}, {E::Down, 0, 90}, {E::Move, 0, 95}}, {}, {{E::Up, 0, 95}}},
                   {{{0, P::Began, 10}}, {{0, P::Ended, 10}}, {{0, P::Began, 95}}, {{0, P::Ended, 95}}}},
        EventsCase{"a new press lifted before its frame is seen began, then ended",
                   {{{E::Down, 0, 10}}, {{E::Up, 0, 10}, {E::Down, 0, 90}, {E::Up, 0, 90}}, {}, {}, {}},
                   {{{0, P::Began, 10}}, {{0, P::Ended, 10}}, {{0, P::Began, 90}}, {{0, P::Ended, 90}}, {}}},
        EventsCase{"another finger pressed as the first is lifted keeps its own touch",
                   {{{E::Down, 1, 10}}, {{E::Up, 1, 10}, {E::Down, 2, 90}}, {}},
                   {{{1, P::Began, 10}}, {{1, P::Ended, 10}, {2, P::Began, 90}}, {{2, P::Stationary, 90}}}}));

TEST(InputTest, AClaimedPressLeavesTheNextPressOfTheSameFingerToTheGame) {
  Input in;
  in.FingerDown(0, vec2(5, 5));
  in.BeginFrame();
  in.Claim(0);  // a button took the press
  in.FingerUp(0, vec2(5, 5));
  in.FingerDown(0, vec2(60, 60));
  // The release and the new press arrive together, so this frame belongs to the end of the claimed
  // press. The claim still holds for it and is dropped when the next press begins, one frame
  // later.
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0) << "the claimed press ends unseen";
  EXPECT_TRUE(in.IsClaimed(0));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(in.IsClaimed(0));
}

}  // namespace
}  // namespace sb::platform
