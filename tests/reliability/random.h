#pragma once
// A small seeded generator for the reliability tests (SplitMix64), so that a
// seed gives the same choices with every standard library.

#include <cstdint>

namespace sb::reliability {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// A whole number in [lo, hi].
  int64_t Int(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  /// A number in [lo, hi).
  double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  /// True with probability p.
  bool Chance(double p) { return Real(0.0, 1.0) < p; }

 private:
  uint64_t state_;
};

}  // namespace sb::reliability
