#pragma once
// LevelData: one level's record (its goal, its tree and the Descent values),
// and the shared slot that holds the current level's record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level_tree.h"
#include "shared/types.h"

namespace sb::level {

/// What makes a level's answer necessary, for the level validator: the
/// solution played with `without` switched off, or with only `strokes`, in
/// that order, must not win.
struct LevelTwist {
  /// The twist in words ("without the box, not won").
  std::string idea;
  /// Elements switched off, as "Group/index" (index among the group's
  /// children).
  std::vector<std::string> without;
  /// The solution's strokes played in this order (a subset, another order);
  /// empty: all, in play order.
  std::vector<int32_t> strokes;
};

struct LevelData {
  GameType gameType = GameType::Reach;
  /// Root of the level tree; may be absent.
  std::shared_ptr<const LevelNode> initTemplate;
  /// Paired blue blobs that win a Descent level.
  int32_t nbBlobsNeeded = 0;
  /// Lowest camera height of a Descent level (level units); also the height
  /// of the Descent counter and of the iris centre.
  float cameraYMin = 0.0f;
  /// The level's twist (the validator's leave-one-out run), when declared.
  std::optional<LevelTwist> twist;
};

}  // namespace sb::level
