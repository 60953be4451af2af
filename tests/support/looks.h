#pragma once
// Test support: a picture read back from the screen against a picture of how
// it looked before (a PNG kept in the source tree). Drawing code may be made
// cheaper in ways that round differently (hardware filtering, objects drawn
// together, reordered arithmetic) while the look stays: the tests hold the
// mean absolute difference over all pixels and RGB channels, and the largest
// difference of one channel, to stated bounds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sb::test {

struct LookDifference {
  double mean = 0.0;  // of 255, over every pixel's R, G and B
  int worst = 0;      // the largest difference of one channel of one pixel
  std::string error;  // the reference could not be read, or has another size
};

/// Compares `screen` (RGBA, width x height, top row first, as read from the
/// screen) with the PNG at `reference` (bottom row first). With the
/// environment variable SB_UPDATE_LOOKS set, first writes `screen` there.
LookDifference CompareWithLook(const std::vector<uint8_t>& screen, int width, int height,
                               const std::filesystem::path& reference);

}  // namespace sb::test
