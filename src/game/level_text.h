#pragma once
// The level text: how a level number is written in analytics reports, in
// decimal with at least five digits, zero-padded ("00007", "00012",
// "123456"; a negative number keeps its sign in front: "-00007").

#include <cstdint>
#include <string>

namespace sb::game {

/// `level` in decimal, padded with leading zeros to at least five digits.
inline std::string LevelText(int32_t level) {
  const int64_t wide = level;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return wide < 0 ? "-" + digits : digits;
}

}  // namespace sb::game
