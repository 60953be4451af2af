#pragma once
// How much the reliability tests play. An unoptimised build (the sanitizer
// suite's debug build) runs the game about ten times slower, so the tests
// play less there; the optimised build plays the full amount.

namespace sb::reliability {

#ifdef NDEBUG
inline constexpr bool kOptimisedBuild = true;
#else
inline constexpr bool kOptimisedBuild = false;
#endif

/// `full` in an optimised build, `unoptimised` otherwise.
template <class T>
constexpr T ByBuild(T full, T unoptimised) {
  return kOptimisedBuild ? full : unoptimised;
}

}  // namespace sb::reliability
