#pragma once
// GameManager: switches on the goal of the current level's game type and
// passes the goal's victory back to the game controller.
//
// SetGame switches every goal node off, in array order, then the current
// type's node on. Switching a goal off runs its disabled step and cancels
// its timed routines, so every SetGame restarts the goal from scratch: a
// victory still waiting for its confirmation delay is dropped by a reset.

#include <array>

#include "platform/scene/component.h"
#include "shared/types.h"

namespace sb::platform {
class Node;
}

namespace sb::game {

class GameManager : public platform::ComponentOf<GameManager> {
 public:
  /// Game type of the current level.
  GameType gameType = GameType::Reach;
  /// The goal nodes by GameType: [0] Game_Reach, [1] Game_Fit, [2] Game_Descent.
  std::array<platform::Node*, 3> gameplayGO{};

  /// Takes the current level's type and enables its goal alone.
  void SetGame();
  /// Called by a goal when its level is won: Master::Win. (Virtual so that
  /// a stand-in can record the victories of a goal on its own.)
  virtual void Victory();
};

}  // namespace sb::game
