/*
 * Lets at most one goal node be active, the one whose slot equals the game type's number, and
 * forwards a win to the Master if one exists.
 */
#include "game/game_manager.h"

#include <cassert>

#include "game/master.h"
#include "level/level_manager.h"
#include "platform/scene/node.h"

namespace sb::game {

void GameManager::SetGame() {
  // 1. (Without a current record, the previous type stays.)
  const auto& data = level::LevelManager::data;
  assert(data != nullptr && "SetGame needs the current level's record");
  if (data != nullptr) gameType = data->gameType;
  // 2.
  for (platform::Node* goal : gameplayGO) {
    if (goal != nullptr) goal->SetActive(false);
  }
  // 3.
  const auto slot = static_cast<size_t>(gameType);
  // A type beyond the array or an empty slot leaves every goal off.
  if (slot < gameplayGO.size() && gameplayGO[slot] != nullptr) gameplayGO[slot]->SetActive(true);
}

void GameManager::Victory() {
  if (Master::instance != nullptr) Master::instance->Win();
}

}  // namespace sb::game
