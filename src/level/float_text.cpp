#include "level/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sb::level {

std::string FloatText(float v) {
  // The fewest significant digits (1 to 9: nine always round-trip) whose
  // text reads back to v, as "d.ddde±XX".
  char sci[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
    if (std::strtof(sci, nullptr) == v) break;
  }
  const std::string s = sci;
  const bool negative = s[0] == '-';
  const size_t e = s.find('e');
  std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string d;  // the significant digits
  for (char c : mantissa) {
    if (c != '.') d += c;
  }
  const int n = static_cast<int>(d.size());
  // Fixed notation with the same digits.
  std::string fixed;
  if (exponent >= n - 1) {
    // A whole number: of the texts of this length, to_chars takes the one
    // nearest the value, its exact digits.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = d.substr(0, static_cast<size_t>(exponent + 1)) + "." + d.substr(static_cast<size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + d;
  }
  std::string scientific = s.substr(negative ? 1 : 0);
  const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
  return (negative ? "-" : "") + best;
}

}  // namespace sb::level
