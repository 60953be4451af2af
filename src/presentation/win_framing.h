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

/// The holes to frame: the one whose centre lies nearest `from`, then each
/// next nearest while their union still fits `roomSize` (the room as far as
/// the camera may draw back). Their union; the
/// empty box at `from` when there are none.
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

}  // namespace sb::presentation
