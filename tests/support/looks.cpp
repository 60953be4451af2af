/*
 * Compares a screen with a stored PNG byte by byte, after optionally rewriting that PNG. On an
 * early return mean and worst stay 0, so callers must look at error first.
 */
#include "support/looks.h"

#include <algorithm>
#include <cstdlib>

#include "platform/io/image_file.h"

namespace sb::test {

LookDifference CompareWithLook(const std::vector<uint8_t>& screen, int width, int height,
                               const std::filesystem::path& reference) {
  LookDifference result;
  if (std::getenv("SB_UPDATE_LOOKS") != nullptr &&
      !platform::WritePng(reference, width, height, screen, &result.error)) {
    return result;
  }
  auto image = platform::ReadPng(reference, &result.error);
  if (!image) return result;
  const size_t row = static_cast<size_t>(width) * 4;
  if (image->width != width || image->height != height || screen.size() != row * static_cast<size_t>(height)) {
    result.error = reference.string() + " is " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                   ", the screen " + std::to_string(width) + " x " + std::to_string(height);
    return result;
  }
  double sum = 0.0;
  for (size_t k = 0; k < screen.size(); ++k) {
    if (k % 4 == 3) continue;
    // The file's rows run the other way: with 2 rows of 8 bytes, k = 3 * 0 + 1 reads byte (2 - 1 -
    // 0) * 8 + 1 = 9.
    const size_t flipped = (static_cast<size_t>(height) - 1 - k / row) * row + k % row;
    const int d = std::abs(static_cast<int>(screen[k]) - static_cast<int>(image->rgba[flipped]));
    sum += d;
    result.worst = std::max(result.worst, d);
  }
  // Alpha was skipped, so three bytes of every four count.
  result.mean = sum / static_cast<double>(screen.size() / 4 * 3);
  return result;
}

}  // namespace sb::test
