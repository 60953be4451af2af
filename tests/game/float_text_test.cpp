// FloatText writes what std::to_chars writes (the web build, whose library
// lacks floating-point to_chars, writes level texts and share codes with it).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "level/float_text.h"

namespace sb::level {
namespace {

std::string ToChars(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

TEST(FloatText, IsWhatToCharsWrites) {
  for (float v : {1.0f,
                  -1.0f,
                  0.5f,
                  0.1f,
                  123.5f,
                  1e5f,
                  1e-4f,
                  0.0001f,
                  1234567.0f,
                  1e30f,
                  1e-30f,
                  3e38f,
                  std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::denorm_min(),
                  16777216.0f,
                  0.3f,
                  2.5e-7f,
                  100.0f,
                  1e9f}) {
    EXPECT_EQ(FloatText(v), ToChars(v)) << v;
  }
  std::mt19937 random(14);
  int checked = 0;
  while (checked < 100000) {
    const uint32_t bits = random();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || v == 0.0f) continue;
    ASSERT_EQ(FloatText(v), ToChars(v)) << "bits " << bits;
    ++checked;
  }
  // Values of the size that levels hold, where fixed and scientific compete.
  for (int i = -2000; i <= 2000; ++i) {
    const float v = static_cast<float>(i) / 64.0f;
    if (v == 0.0f) continue;
    ASSERT_EQ(FloatText(v), ToChars(v)) << v;
  }
}

}  // namespace
}  // namespace sb::level
