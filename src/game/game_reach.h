#pragma once
// Game_Reach: the goal of Reach levels. Every frame while running, the
// world's blobs are walked in order; the first blue or pink blob that is not
// paired (state != 1) ends the check for the frame. Blobs of every other
// colour are ignored, so a level without blue and pink blobs is won on the
// first frame. At the win the iris gets the centres of the pink blobs and
// the victory is reported at once.

#include <vector>

#include "platform/scene/component.h"

namespace sb::physics {
class Blob;
}
namespace sb::presentation {
class Diaphragm;
}

namespace sb::game {

class GameManager;

class Game_Reach : public platform::ComponentOf<Game_Reach> {
 public:
  GameManager* gameManager = nullptr;
  presentation::Diaphragm* diaphragm = nullptr;
  /// The world's blob list, taken when enabled.
  std::vector<physics::Blob*> blobs;
  /// Still checking; false after the victory.
  bool running = false;

  void OnEnable() override;
  void Update() override;
};

}  // namespace sb::game
