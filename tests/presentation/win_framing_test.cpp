// Where the camera goes at a win: FrameBox, HoleWindows, HolesToFrame and
// FrameWin (win_framing.h).

#include "presentation/win_framing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sb::presentation {
namespace {

// The room the end screen leaves at 1080 x 1920 with the camera at the
// origin: the view's width less the margins, from above the bottom edge up
// to just below the Continue button.
const WorldBox kRoom{{-2.77f, -5.05f}, {2.77f, 0.4f}};

// The whole view at 1080 x 1920 with the camera at the origin: the room,
// the margins, the title panel and the Continue button above it.
const WorldBox kScreen{{-3.11f, -5.53f}, {3.11f, 5.53f}};

// A Reach hole (radius 1 and the iris's rim) around a meeting point.
WorldBox HoleAt(vec2 p, float r = 1.65f) { return {p - vec2(r), p + vec2(r)}; }

// kRoom as a camera centred on `camera` sees it.
WorldBox RoomFrom(vec2 camera) { return {kRoom.min + camera, kRoom.max + camera}; }

// The room once the camera has gone to `f`.
WorldBox RoomAt(const Framing& f) { return {f.centre + kRoom.min * f.scale, f.centre + kRoom.max * f.scale}; }

// The whole view once the camera has gone to `f`.
WorldBox ScreenAt(const Framing& f) { return {f.centre + kScreen.min * f.scale, f.centre + kScreen.max * f.scale}; }

bool Overlap(const WorldBox& a, const WorldBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Inside(const WorldBox& box, const WorldBox& room) {
  constexpr float kEps = 1e-4f;
  return box.min.x >= room.min.x - kEps && box.min.y >= room.min.y - kEps && box.max.x <= room.max.x + kEps &&
         box.max.y <= room.max.y + kEps;
}

struct FrameCase {
  std::string what;
  WorldBox box;
  vec2 camera;
  vec2 centre;  // the camera's centre expected
  float scale;
};

class FrameBoxCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBoxCases, BringsTheHolesInsideTheRoomWithTheLeastMove) {
  const FrameCase& c = GetParam();
  const Framing f = FrameBox(c.box, RoomFrom(c.camera), c.camera, 1.6f);
  EXPECT_NEAR(f.centre.x, c.centre.x, 1e-4f);
  EXPECT_NEAR(f.centre.y, c.centre.y, 1e-4f);
  EXPECT_NEAR(f.scale, c.scale, 1e-4f);
  // The room as seen from there holds the holes (unless they are too large
  // for it even from the farthest place).
  if (c.what != "too_large") {
    EXPECT_TRUE(Inside(c.box, RoomAt(f))) << "the holes leave the free room";
  }
}

INSTANTIATE_TEST_SUITE_P(
    MeetingPoints, FrameBoxCases,
    ::testing::Values(
        FrameCase{"inside", HoleAt({0.0f, -2.5f}), {0, 0}, {0.0f, 0.0f}, 1.0f},
        // Level 2's meeting point, near the right edge: the camera goes right.
        FrameCase{"right_edge", HoleAt({2.1f, -2.5f}), {0, 0}, {2.1f + 1.65f - 2.77f, 0.0f}, 1.0f},
        FrameCase{"left_edge", HoleAt({-2.6f, -2.5f}), {0, 0}, {-2.6f - 1.65f + 2.77f, 0.0f}, 1.0f},
        FrameCase{"bottom_edge", HoleAt({0.0f, -4.8f}), {0, 0}, {0.0f, -4.8f - 1.65f + 5.05f}, 1.0f},
        // Meeting high up, where the Continue button is: the camera goes up
        // so that the holes show below it.
        FrameCase{"under_the_button", HoleAt({0.3f, 0.6f}), {0, 0}, {0.0f, 0.6f + 1.65f - 0.4f}, 1.0f},
        FrameCase{"top_right_corner", HoleAt({2.5f, 3.5f}), {0, 0}, {2.5f + 1.65f - 2.77f, 3.5f + 1.65f - 0.4f}, 1.0f},
        FrameCase{
            "bottom_left_corner", HoleAt({-2.7f, -4.6f}), {0, 0}, {-2.7f - 1.65f + 2.77f, -4.6f - 1.65f + 5.05f}, 1.0f},
        // A Descent hole (radius 2.5 and the rim) is wider than the room:
        // the camera draws back just enough (the room's height sets it) and
        // moves least.
        FrameCase{"wider_than_the_room",
                  HoleAt({-1.6f, -45.0f}, 3.15f),
                  {0, -45.0f},
                  {-4.75f + 2.77f * 6.3f / 5.45f, -41.85f - 0.4f * 6.3f / 5.45f},
                  6.3f / 5.45f},
        // Far too large even at the farthest: centred on the room.
        FrameCase{"too_large",
                  WorldBox{{-6.0f, -6.0f}, {6.0f, 6.0f}},
                  {0, 0},
                  {0.0f - (-2.77f + 2.77f) * 0.5f * 1.6f, 0.0f - (-5.05f + 0.4f) * 0.5f * 1.6f},
                  1.6f}),
    [](const auto& info) { return info.param.what; });

TEST(HolesToFrame, TakesTheNearestHolesThatFitTogether) {
  const vec2 room = kRoom.size();
  // Two pinks side by side in a pool: both framed.
  const WorldBox pool = HolesToFrame({HoleAt({-0.6f, -2.0f}), HoleAt({0.6f, -2.0f})}, {0.0f, -2.0f}, room);
  EXPECT_NEAR(pool.min.x, -0.6f - 1.65f, 1e-5f);
  EXPECT_NEAR(pool.max.x, 0.6f + 1.65f, 1e-5f);
  // A hole far up the shaft does not fit with the near one: left out.
  const WorldBox near = HolesToFrame({HoleAt({0.0f, 20.0f}), HoleAt({1.0f, -2.0f})}, {0.0f, -2.0f}, room);
  EXPECT_NEAR(near.centre().x, 1.0f, 1e-5f);
  EXPECT_NEAR(near.centre().y, -2.0f, 1e-5f);
  // No holes: nothing to move for.
  const WorldBox none = HolesToFrame({}, {0.5f, 1.0f}, room);
  EXPECT_EQ(none.size(), vec2(0.0f));
}

TEST(HoleWindows, JoinsHolesThatOverlapDirectlyOrThroughOthers) {
  // A Descent column: the top and bottom holes overlap only through the
  // middle one. A fourth hole lies apart.
  const std::vector<WorldBox> windows = HoleWindows({HoleAt({0.0f, -29.1f}, 3.15f), HoleAt({-1.5f, -48.0f}, 3.15f),
                                                     HoleAt({0.0f, -37.7f}, 3.15f), HoleAt({0.0f, -33.4f}, 3.15f)});
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NEAR(windows[0].min.y, -37.7f - 3.15f, 1e-4f);
  EXPECT_NEAR(windows[0].max.y, -29.1f + 3.15f, 1e-4f);
  EXPECT_NEAR(windows[1].centre().x, -1.5f, 1e-4f);
  // Holes that only touch at an edge stay two windows.
  EXPECT_EQ(HoleWindows({WorldBox{{0, 0}, {1, 1}}, WorldBox{{1, 0}, {2, 1}}}).size(), 2u);
  EXPECT_TRUE(HoleWindows({}).empty());
}

struct WinCase {
  std::string what;
  std::vector<WorldBox> holes;
  vec2 camera;
  float scale;  // expected
  bool clean;   // every window whole in the room or off the screen
};

class FrameWinCases : public ::testing::TestWithParam<WinCase> {};

TEST_P(FrameWinCases, LeavesNoWindowCutOnTheScreen) {
  const WinCase& c = GetParam();
  const Framing f = FrameWin(c.holes, RoomFrom(c.camera), WorldBox{kScreen.min + c.camera, kScreen.max + c.camera},
                             c.camera, {1.6f, 3.0f});
  EXPECT_NEAR(f.scale, c.scale, 1e-3f);
  const WorldBox room = RoomAt(f);
  const WorldBox screen = ScreenAt(f);
  // The window nearest the room's centre shows whole wherever it can.
  const WorldBox first = HolesToFrame(c.holes, RoomFrom(c.camera).centre(), kRoom.size() * 1.6f);
  const vec2 reach = kRoom.size() * 1.6f;
  if (first.size().x <= reach.x && first.size().y <= reach.y) {
    EXPECT_TRUE(Inside(first, room)) << "the meeting holes leave the free room";
  }
  bool clean = true;
  for (const WorldBox& w : HoleWindows(c.holes)) clean = clean && (Inside(w, room) || !Overlap(w, screen));
  EXPECT_EQ(clean, c.clean) << "a window shows cut (behind the button or across an edge)";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FrameWinCases,
    ::testing::Values(
        // One meeting point: as FrameBox alone (the camera goes right).
        WinCase{"one_window", {HoleAt({2.1f, -2.5f})}, {0, 0}, 1.0f, true},
        // Two pinks in the room: both whole, nothing more to do.
        WinCase{"two_in_the_room", {HoleAt({-1.0f, -3.2f}), HoleAt({1.0f, -1.3f})}, {0, 0}, 1.0f, true},
        // A Descent hole far up the shaft: off the screen, left alone.
        WinCase{"far_up_the_shaft",
                {HoleAt({-1.6f, -45.0f}, 3.15f), HoleAt({0.0f, -25.0f}, 3.15f)},
                {0, -45.0f},
                6.3f / 5.45f,
                true},
        // The next pink up the shaft, 7 above: alone it would show behind
        // the button, so the camera draws back to take both in.
        WinCase{"next_up_behind_the_button",
                {HoleAt({-0.92f, -33.6f}, 3.15f), HoleAt({0.92f, -26.6f}, 3.15f)},
                {0, -33.6f},
                (7.0f + 6.3f) / 5.45f,
                true},
        // A column of three overlapping holes (4.3 apart) is one window,
        // framed whole.
        WinCase{"a_column_of_holes",
                {HoleAt({0.0f, -29.1f}, 3.15f), HoleAt({0.0f, -33.4f}, 3.15f), HoleAt({0.0f, -37.7f}, 3.15f),
                 HoleAt({-1.5f, -48.1f}, 3.15f), HoleAt({-0.3f, -48.1f}, 3.15f)},
                {0, -31.0f},
                (8.6f + 6.3f) / 5.45f,
                true},
        // More than the camera may take in: the meeting hole alone, framed
        // as FrameBox frames it, still shows whole.
        WinCase{"beyond_reach",
                {HoleAt({0.0f, -30.0f}, 3.15f), HoleAt({0.0f, -24.0f}, 3.15f), HoleAt({0.0f, -18.0f}, 3.15f),
                 HoleAt({0.0f, -12.0f}, 3.15f)},
                {0, -30.0f},
                6.3f / 5.45f,
                false},
        // One zone larger than the room even at 1.6 times: as FrameBox
        // alone, at most 1.6 times, however far the camera might reveal.
        WinCase{"one_zone_too_large", {WorldBox{{-6.0f, -6.0f}, {6.0f, 6.0f}}}, {0, 0}, 1.6f, false}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace sb::presentation
