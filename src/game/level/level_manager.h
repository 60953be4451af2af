#pragma once
// LevelManager: the catalogue of level names and the loader that turns the
// player's level number into the current level's record, published in the
// shared slot LevelManager::data.

#include <memory>

#include "game/level/level_data.h"

namespace sb::game {

class LevelManager {
 public:
  /// The current level's record; empty until the first Load.
  inline static std::shared_ptr<const LevelData> data;
};

}  // namespace sb::game
