#pragma once
// Game time as the components see it. The frame loop (Engine::Frame) writes
// it; components only read it.

#include <cstdint>

namespace sb::platform {

struct Time {
  /// Length of one fixed physics step, seconds (1/60).
  float fixedDeltaTime = 1.0f / 60.0f;
  /// Duration of the current frame, seconds (inside FixedUpdate: the fixed step).
  float deltaTime = 0.0f;
  /// Game time at the start of the current frame, seconds since start.
  double time = 0.0;
  /// Frames begun since start; the first frame is frame 1.
  uint64_t frameCount = 0;
  /// Fixed steps run since start.
  uint64_t fixedStepCount = 0;
  /// Frame rate the game asks the platform for (desktop and web honour it).
  int targetFrameRate = 60;
  /// A frame longer than this is cut to it, so a stalled window does not
  /// run a burst of fixed steps.
  float maximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace sb::platform
