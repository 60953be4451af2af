#include "presentation/win_framing.h"

#include <algorithm>

namespace sb::presentation {
namespace {

WorldBox Union(const WorldBox& a, const WorldBox& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

bool Fits(vec2 size, vec2 room) { return size.x <= room.x && size.y <= room.y; }

// The camera's centre along one axis, at `scale`, that brings [lo, hi]
// inside the room [roomLo, roomHi] (offsets from the camera's centre,
// grown by the scale): the nearest to `camera`.
float AxisCentre(float lo, float hi, float roomLo, float roomHi, float camera, float scale) {
  const float from = hi - roomHi * scale;
  const float to = lo - roomLo * scale;
  if (from > to) return (lo + hi) * 0.5f - (roomLo + roomHi) * 0.5f * scale;
  return std::clamp(camera, from, to);
}

}  // namespace

WorldBox HolesToFrame(const std::vector<WorldBox>& holes, vec2 from, vec2 roomSize) {
  if (holes.empty()) return {from, from};
  std::vector<WorldBox> byDistance = holes;
  std::stable_sort(byDistance.begin(), byDistance.end(), [from](const WorldBox& a, const WorldBox& b) {
    return Length(a.centre() - from) < Length(b.centre() - from);
  });
  WorldBox framed = byDistance.front();
  for (size_t i = 1; i < byDistance.size(); ++i) {
    const WorldBox wider = Union(framed, byDistance[i]);
    if (Fits(wider.size(), roomSize)) framed = wider;
  }
  return framed;
}

Framing FrameBox(const WorldBox& box, const WorldBox& room, vec2 camera, float maxScale) {
  const vec2 roomSize = glm::max(room.size(), vec2(1e-4f));
  const vec2 need = box.size() / roomSize;
  const float scale = std::clamp(std::max(need.x, need.y), 1.0f, std::max(1.0f, maxScale));
  const vec2 lo = room.min - camera;
  const vec2 hi = room.max - camera;
  return {{AxisCentre(box.min.x, box.max.x, lo.x, hi.x, camera.x, scale),
           AxisCentre(box.min.y, box.max.y, lo.y, hi.y, camera.y, scale)},
          scale};
}

}  // namespace sb::presentation
