/*
 * Runs the win condition of a Descent level from enabling to victory. OnEnable takes the blob list
 * and the target, and resets the count; Update then recounts the paired blue blobs each frame,
 * raises the counter and, once the target is met, starts the ending.
 */
#include "game/game_descent.h"

#include "game/blob_counter.h"
#include "game/game_manager.h"
#include "game/play_data.h"
#include "game/screen_flow.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/body_views.h"
#include "physics/physics_manager.h"
#include "presentation/diaphragm.h"

namespace sb::game {

int32_t DescentBlobsNeeded(int32_t storedLevel, const level::LevelData* data) {
  return storedLevel > 22 ? 10 : (data != nullptr ? data->nbBlobsNeeded : 0);
}

void Game_Descent::OnEnable() {
  // 1.1
  blobs = physics::PhysicsManager::blobs;
  // 1.2
  const auto& data = level::LevelManager::data;
  // Without a control the level counts as 0, so the level's own number applies.
  const int32_t storedLevel = PlayDataSP::control != nullptr ? PlayDataSP::control->level : 0;
  nbNeeded = DescentBlobsNeeded(storedLevel, data.get());
  // 1.3
  currentNbPaired = 0;
  // 1.4
  if (uiManager != nullptr) uiManager->ShowBlobCounter();
  // 1.5
  if (blobCounter != nullptr) blobCounter->Init(nbNeeded, data != nullptr ? data->cameraYMin : 0.0f);
  // 1.6
  running = true;
}

void Game_Descent::Update() {
  // 2.1
  int32_t count = 0;
  for (const physics::Blob* b : blobs) {
    if (b->color == ElementColor::Blue && b->state == PairingState::Paired) ++count;
  }
  // 2.2
  if (currentNbPaired < count) {
    // Only a higher count is stored, so a pair that breaks up does not lower the display.
    currentNbPaired = count;
    if (blobCounter != nullptr) blobCounter->UpdateCounter(count);
  }
  // 2.3
  if (running && count >= nbNeeded) {
    // Cleared at once because Update keeps running and would start the ending again each frame. A
    // target of 0 is met on the first Update.
    running = false;
    std::vector<vec2> pinkCentres;
    for (physics::Blob* b : blobs) {
      if (b->color != ElementColor::Pink) continue;
      pinkCentres.push_back(b->centerMass);
      if (b->rend != nullptr) b->rend->EyesHappy();
    }
    if (diaphragm != nullptr) diaphragm->SetDiaphragmDescent(pinkCentres);
    StartRoutine(platform::Routine().WaitSeconds(kDescentVictoryDelay).Then([this] {
      if (gameManager != nullptr) gameManager->Victory();
    }));
  }
}

void Game_Descent::OnDisable() {
  if (uiManager != nullptr) uiManager->HideBlobCounter();
}

}  // namespace sb::game
