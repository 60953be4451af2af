#pragma once
// Game_Descent: the goal of Descent levels. Paired blue blobs are counted
// every frame (also after the victory) and shown on the in-world counter,
// whose count never goes down. The level is won when the count reaches
// nbNeeded: the level's nbBlobsNeeded, or 10 from stored level 23 on. At the
// win every pink blob's eyes turn happy, the iris gets their centres, and
// the victory is reported 0.5 s of game time later by a routine on the
// goal, which switching the goal off (a reset) cancels.

#include <cstdint>
#include <vector>

#include "level/level_data.h"
#include "platform/scene/component.h"

namespace sb::physics {
class Blob;
}
namespace sb::presentation {
class Diaphragm;
}

namespace sb::game {

class BlobCounter;
class GameManager;
class ScreenFlow;

/// Paired blue blobs that win a Descent level when the stored level is
/// `storedLevel`: the level's nbBlobsNeeded (0 without a record), or 10 from
/// stored level 23 on.
int32_t DescentBlobsNeeded(int32_t storedLevel, const level::LevelData* data);

/// Seconds between a Descent win and its report.
inline constexpr float kDescentVictoryDelay = 0.5f;

class Game_Descent : public platform::ComponentOf<Game_Descent> {
 public:
  GameManager* gameManager = nullptr;
  presentation::Diaphragm* diaphragm = nullptr;
  /// Shows and hides the counter.
  ScreenFlow* uiManager = nullptr;
  BlobCounter* blobCounter = nullptr;
  /// The world's blob list, taken when enabled.
  std::vector<physics::Blob*> blobs;
  /// Victory not yet reached.
  bool running = false;
  /// Paired blue blobs that win.
  int32_t nbNeeded = 0;
  /// Highest count shown so far.
  int32_t currentNbPaired = 0;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace sb::game
