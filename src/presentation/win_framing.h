#pragma once
// Where the camera goes at a win: the iris leaves holes around where the
// blobs met (or around the zones), and the end screen's title and Continue
// button sit over the level's upper part. The camera moves, as the iris
// closes, so that the holes lie inside the room the end screen leaves free:
// inside the screen's edges and below the button.

#include <vector>

#include "shared/math.h"

namespace sb::presentation {

/// An axis-aligned world rectangle (z = 0).
struct WorldBox {
  vec2 min{0.0f};
  vec2 max{0.0f};
  vec2 size() const { return max - min; }
  vec2 centre() const { return (min + max) * 0.5f; }
};

/// The holes gathered into the windows the closed iris leaves: each window
/// is the union of holes that overlap one another, directly or through
/// others (one of them cannot show without a part of the next).
std::vector<WorldBox> HoleWindows(const std::vector<WorldBox>& holes);

/// The holes to frame: the window (HoleWindows) whose nearest hole lies
/// nearest `from`, then each next nearest window while their union still
/// fits `roomSize` (the room as far as the camera may draw back); a window
/// larger than the room counts as its holes, each on its own. Their union;
/// the empty box at `from` when there are none.
WorldBox HolesToFrame(const std::vector<WorldBox>& holes, vec2 from, vec2 roomSize);

/// Where the camera goes: its centre over the plane z = 0, and how many
/// times farther from the plane than now.
struct Framing {
  vec2 centre{0.0f};
  float scale = 1.0f;
};

/// The camera's place that brings `box` inside `room`, both in world
/// coordinates of the current view, whose centre is `camera`. The camera
/// moves least: not at all when the box already lies inside; it draws back
/// only as far as a box larger than the room needs, at most `maxScale`
/// times (beyond that the box's centre goes to the room's centre).
Framing FrameBox(const WorldBox& box, const WorldBox& room, vec2 camera, float maxScale);

/// How far the camera may draw back at a win (times its distance).
struct FramingLimits {
  /// To fit the holes that HolesToFrame picks.
  float fit = 1.6f;
  /// To take in as well the windows that would otherwise show cut: partly
  /// on the screen, behind the end screen's title and button or across an
  /// edge.
  float reveal = 3.5f;
};

/// Where the camera goes at a win: it frames HolesToFrame's holes in
/// `room` (FrameBox); then, while another window would show there cut
/// (on `screen`, the whole view in the same coordinates as `room`, but not
/// whole inside the room), it frames that window as well, so that every
/// window the iris leaves is whole inside the room or off the screen.
/// Where that needs more than `limits.reveal`, HolesToFrame's holes alone.
Framing FrameWin(const std::vector<WorldBox>& holes, const WorldBox& room, const WorldBox& screen, vec2 camera,
                 FramingLimits limits = {});

}  // namespace sb::presentation
