#include "presentation/win_framing.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sb::presentation {
namespace {

WorldBox Union(const WorldBox& a, const WorldBox& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

bool Fits(vec2 size, vec2 room) { return size.x <= room.x && size.y <= room.y; }

// Sharing more than an edge.
bool Overlap(const WorldBox& a, const WorldBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Within rounding (a box framed to fit exactly is inside).
bool Inside(const WorldBox& a, const WorldBox& in) {
  constexpr float kEps = 1e-3f;
  return a.min.x >= in.min.x - kEps && a.min.y >= in.min.y - kEps && a.max.x <= in.max.x + kEps &&
         a.max.y <= in.max.y + kEps;
}

// `box` (seen from `camera`) as the camera at `f` sees it.
WorldBox Seen(const WorldBox& box, vec2 camera, const Framing& f) {
  return {f.centre + (box.min - camera) * f.scale, f.centre + (box.max - camera) * f.scale};
}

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

std::vector<WorldBox> HoleWindows(const std::vector<WorldBox>& holes) {
  // Union-find over the holes, joined wherever two overlap.
  std::vector<size_t> parent(holes.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  const auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (size_t i = 0; i < holes.size(); ++i) {
    for (size_t j = i + 1; j < holes.size(); ++j) {
      if (Overlap(holes[i], holes[j])) parent[root(j)] = root(i);
    }
  }
  std::vector<WorldBox> windows;
  std::vector<size_t> windowOf(holes.size(), holes.size());
  for (size_t i = 0; i < holes.size(); ++i) {
    size_t& w = windowOf[root(i)];
    if (w == holes.size()) {
      w = windows.size();
      windows.push_back(holes[i]);
    } else {
      windows[w] = Union(windows[w], holes[i]);
    }
  }
  return windows;
}

WorldBox HolesToFrame(const std::vector<WorldBox>& holes, vec2 from, vec2 roomSize) {
  if (holes.empty()) return {from, from};
  // Each window that fits by the distance of its nearest hole; the holes
  // of a window too large for the room each on its own.
  std::vector<std::pair<float, WorldBox>> byDistance;
  for (const WorldBox& window : HoleWindows(holes)) {
    const bool whole = Fits(window.size(), roomSize);
    float nearest = std::numeric_limits<float>::max();
    for (const WorldBox& hole : holes) {
      if (!Inside(hole, window)) continue;
      const float distance = Length(hole.centre() - from);
      if (!whole) byDistance.emplace_back(distance, hole);
      nearest = std::min(nearest, distance);
    }
    if (whole) byDistance.emplace_back(nearest, window);
  }
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  WorldBox framed = byDistance.front().second;
  for (size_t i = 1; i < byDistance.size(); ++i) {
    const WorldBox wider = Union(framed, byDistance[i].second);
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

Framing FrameWin(const std::vector<WorldBox>& holes, const WorldBox& room, const WorldBox& screen, vec2 camera,
                 FramingLimits limits) {
  const float reveal = std::max(limits.fit, limits.reveal);
  WorldBox framed = HolesToFrame(holes, room.centre(), room.size() * limits.fit);
  const Framing plain = FrameBox(framed, room, camera, limits.fit);
  if (holes.empty()) return plain;
  Framing f = plain;
  const std::vector<WorldBox> windows = HoleWindows(holes);
  // Each pass takes in at least one more window, or stops.
  for (size_t pass = 0; pass < windows.size(); ++pass) {
    const WorldBox seen = Seen(screen, camera, f);
    const WorldBox free = Seen(room, camera, f);
    bool wider = false;
    for (const WorldBox& window : windows) {
      if (!Inside(window, framed) && Overlap(window, seen) && !Inside(window, free)) {
        framed = Union(framed, window);
        wider = true;
      }
    }
    if (!wider) break;
    f = FrameBox(framed, room, camera, reveal);
  }
  // Beyond reach: the holes that met at least show whole.
  return Inside(framed, Seen(room, camera, f)) ? f : plain;
}

}  // namespace sb::presentation
