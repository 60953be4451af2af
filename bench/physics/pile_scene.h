#pragma once
// The pile scenes shared by the game's physics and the Box2D comparison, so
// that both simulate the same container, the same bodies at the same places
// and are timed the same way:
//   container  the world's side walls at x = +-kWallX (the walls of a
//              1080 x 1920 screen) over flat sand whose surface is y = kFloorY
//   blobs      radius 0.5, in rows of 5 (1.1 apart, odd rows shifted), the
//              lowest row resting just above the sand
//   boxes      0.5 x 0.5, in rows of 8 (0.7 apart), turned by +-8 degrees
//   timing     kSettleSteps fixed steps of 1/60 s to settle, then exactly
//              kTimedSteps timed steps (one benchmark iteration each)

#include <vector>

#include "shared/math.h"

namespace sb::bench {

inline constexpr float kWallX = 2.94f;
inline constexpr float kFloorY = -6.0f;
inline constexpr float kFixedStep = 1.0f / 60.0f;
inline constexpr int kSettleSteps = 180;
inline constexpr int kTimedSteps = 120;

inline constexpr float kBlobRadius = 0.5f;
inline constexpr int kBlobParticles = 26;
inline constexpr vec2 kBoxSize{0.5f, 0.5f};

/// Centres of n blobs in the container, lowest row first.
inline std::vector<vec2> BlobSpawns(int n) {
  std::vector<vec2> out;
  for (int k = 0; k < n; ++k) {
    const int row = k / 5;
    const int col = k % 5;
    const float shift = row % 2 == 0 ? -0.2f : 0.2f;
    out.emplace_back(-2.2f + 1.1f * static_cast<float>(col) + shift, kFloorY + 0.55f + 1.1f * static_cast<float>(row));
  }
  return out;
}

struct BoxSpawn {
  vec2 centre;
  float angleDegrees;
};

/// Centres and angles of n boxes in the container, lowest row first.
inline std::vector<BoxSpawn> BoxSpawns(int n) {
  std::vector<BoxSpawn> out;
  for (int k = 0; k < n; ++k) {
    const int row = k / 8;
    const int col = k % 8;
    const float angle = (row + col) % 2 == 0 ? 8.0f : -8.0f;
    out.push_back(
        {vec2(-2.45f + 0.7f * static_cast<float>(col), kFloorY + 0.4f + 0.7f * static_cast<float>(row)), angle});
  }
  return out;
}

}  // namespace sb::bench
