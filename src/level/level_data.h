#pragma once
// LevelData: one level's record (its goal, its tree and the Descent values),
// and the shared slot that holds the current level's record.

#include <cstdint>
#include <memory>

#include "level/level_tree.h"
#include "shared/types.h"

namespace sb::level {

struct LevelData {
  GameType gameType = GameType::Reach;
  /// Root of the level tree; may be absent.
  std::shared_ptr<const LevelNode> initTemplate;
  /// Paired blue blobs that win a Descent level.
  int32_t nbBlobsNeeded = 0;
  /// Lowest camera height of a Descent level (level units); also the height
  /// of the Descent counter and of the iris centre.
  float cameraYMin = 0.0f;
};

}  // namespace sb::level
