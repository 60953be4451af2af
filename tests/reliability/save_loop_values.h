#pragma once
// The records that the save loop driver writes, one per step number: every
// field differs from one step to the next, so a file that mixed two records
// (or kept part of one) matches neither of them.

#include <cstdint>

#include "game/save_file.h"

namespace sb::reliability {

/// The record of step `i` (i >= 2; the loop starts one past the level it
/// loaded): level i and the other four fields scrambled from i.
inline game::PlayerData SaveLoopValue(int32_t i) {
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return game::PlayerData{i, static_cast<int32_t>(h & 0x7fffffffu), ((h >> 3) & 1u) != 0, ((h >> 7) & 1u) != 0,
                          static_cast<int32_t>((h >> 11) % 1000u)};
}

}  // namespace sb::reliability
