/*
 * Wins a Reach level in the first frame where no blue or pink blob is left unpaired, handing the
 * pink centres to the iris before reporting.
 */
#include "game/game_reach.h"

#include "game/game_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "presentation/diaphragm.h"

namespace sb::game {

void Game_Reach::OnEnable() {
  blobs = physics::PhysicsManager::blobs;
  running = true;
}

void Game_Reach::Update() {
  if (!running) return;
  for (const physics::Blob* b : blobs) {
    const bool partnerColour = b->color == ElementColor::Blue || b->color == ElementColor::Pink;
    if (partnerColour && b->state != PairingState::Paired) return;
  }
  // Cleared before the report, so a win is sent once per enabling.
  running = false;
  std::vector<vec2> pinkCentres;
  for (const physics::Blob* b : blobs) {
    if (b->color == ElementColor::Pink) pinkCentres.push_back(b->centerMass);
  }
  if (diaphragm != nullptr) diaphragm->SetDiaphragmReach(pinkCentres);
  if (gameManager != nullptr) gameManager->Victory();
}

}  // namespace sb::game
