/*
 * Steers play between start screen, digging, win and next level by calling the other managers in a
 * fixed order. The first start, a chosen level, a skip and the step after a win lead to SetLevel
 * outside a try, while resets and hints rebuild the current level through ResetAll without loading
 * it again. Which level is played follows from replayLevel and the progress store together, and a
 * set tryEnd_ marks a try, which leaves the store alone.
 */
#include "game/master.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "game/game_manager.h"
#include "game/level_text.h"
#include "game/play_data.h"
#include "game/screen_flow.h"
#include "hints/hint_manager.h"
#include "level/level_manager.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "platform/scene/scene.h"
#include "presentation/camera_controller.h"
#include "terrain/sdf_manager.h"

namespace sb::game {
namespace {

platform::Analytics& Reports() { return platform::Engine::Current().analytics(); }

}  // namespace

void Master::Awake() { platform::ClaimSingleton(instance, this); }

void Master::OnDestroy() { platform::ReleaseSingleton(instance, this); }

void Master::Start() {
  // A duplicate controller that lost the claim must not load a level.
  if (instance == this) SetLevel();
}

int32_t Master::StoredLevel() const {
  assert(PlayDataSP::control != nullptr && "the game controller needs the progress store");
  return PlayDataSP::control != nullptr ? PlayDataSP::control->level : 0;
}

int32_t Master::PlayedLevel() const { return replayLevel > 0 ? replayLevel : StoredLevel(); }

void Master::StartReplay(int32_t level) { replayLevel = std::max(level, 1); }

bool Master::ChooseLevel(int32_t level) {
  const int32_t stored = StoredLevel();
  if (level < 1 || level > stored) return false;
  // With level 12 stored, 5 becomes a replay, 12 clears the replay and 13 was refused above.
  replayLevel = level < stored ? level : 0;
  SetLevel();
  return true;
}

void Master::StartTry(std::string title, std::function<void()> onEnd) {
  // Trying() tests whether tryEnd_ holds a function, so a missing callback is replaced by one that
  // does nothing.
  tryEnd_ = onEnd ? std::move(onEnd) : [] {};
  tryTitle_ = std::move(title);
  replayLevel = std::max(StoredLevel(), 1);
  hintTaken = false;
  SetLevel();
}

void Master::EndTry() {
  if (!Trying()) return;
  // Taken out before the fields are cleared and called last, so the callback finds the try already
  // over and may start another.
  std::function<void()> end = std::move(tryEnd_);
  tryEnd_ = nullptr;
  tryTitle_.clear();
  replayLevel = 0;
  hintTaken = false;
  // Drops a pending wait from Next, which would otherwise load a level after the try has ended.
  StopAllRoutines();
  if (sdfManager != nullptr) sdfManager->diggingOn = false;
  end();
}

void Master::DesignEvent(const char* what) {
  Reports().DesignEvent(std::string(what) + ":level" + LevelText(PlayedLevel()) + ":selected", Replaying());
}

void Master::AdvanceLevel() {
  if (Trying()) return;
  if (Replaying()) {
    if (replayLevel < std::numeric_limits<int32_t>::max()) replayLevel += 1;
    // With level 12 stored, a replay of 11 moves to 12 and turns into ordinary play; one of 20
    // moves to 21 and stays a replay.
    if (replayLevel == StoredLevel()) replayLevel = 0;
    return;
  }
  PlayDataSP* store = PlayDataSP::control;
  if (store == nullptr) return;
  if (store->level < std::numeric_limits<int32_t>::max()) store->level += 1;
  store->Save();
}

void Master::ReportGameFinished() {
  const int32_t level = PlayedLevel();
  Reports().GameFinished(true, static_cast<float>(level), LevelText(level), Replaying());
}

void Master::SetLevel() {
  // 1. A record that cannot be loaded ends the game here with its message.
  levelLoaded = PlayedLevel();
  assert(levelManager != nullptr && "the game controller needs the level manager");
  if (levelManager != nullptr) levelManager->LoadOrStop(levelLoaded);
  // 2.
  if (uiManager != nullptr) uiManager->SetScreenIn();
  // 3.
  ResetAll();
}

void Master::ResetAll() {
  if (cameraController != nullptr) cameraController->Reset();
  if (sdfManager != nullptr) sdfManager->Reset();
  if (physicsManager != nullptr) physicsManager->Reset();
  if (hintManager != nullptr) hintManager->Reset();
  if (cameraController != nullptr) cameraController->SetTarget();
  if (gameManager != nullptr) gameManager->SetGame();
}

void Master::Play() {
  if (sdfManager != nullptr) sdfManager->diggingOn = true;
  if (uiManager != nullptr) uiManager->SetScreenInGame();
  Reports().GameStarted(LevelText(PlayedLevel()), Replaying());
  engine().sounds().Emit(SoundCue::LevelStart);
}

void Master::Win() {
  ++nbWins;
  // Must come before AdvanceLevel: a replay of 11 with 12 stored would otherwise be reported as
  // level 12 without the replay mark.
  ReportGameFinished();
  AdvanceLevel();
  if (sdfManager != nullptr) sdfManager->diggingOn = false;
  hintTaken = false;
  engine().sounds().Emit(SoundCue::Win);
  if (uiManager != nullptr) uiManager->SetScreenOutPart1();
}

void Master::Next() {
  if (uiManager != nullptr) uiManager->SetScreenOutPart2();
  StartRoutine(platform::Routine().WaitSeconds(0.25f).Then([this] {
    if (Trying()) {
      EndTry();
    } else {
      SetLevel();
    }
  }));
}

void Master::Reset() {
  DesignEvent("reset");
  ResetAll();
  if (sdfManager != nullptr) sdfManager->diggingOn = true;
}

void Master::ResetBlobs() {
  if (physicsManager != nullptr) physicsManager->Reset();
  if (gameManager != nullptr) gameManager->SetGame();
}

void Master::Skip() {
  if (Trying()) {
    EndTry();
    return;
  }
  DesignEvent("skip");
  ReportGameFinished();
  AdvanceLevel();
  if (sdfManager != nullptr) sdfManager->diggingOn = false;
  hintTaken = false;
  SetLevel();
}

void Master::Hint() {
  if (!hintTaken) {
    DesignEvent("hint");
    if (PlayDataSP* store = PlayDataSP::control; !Trying() && store != nullptr && store->nbHint > 0) {
      store->nbHint -= 1;
      store->Save();
    }
    // Later presses in this level skip the block, so they spend and report nothing.
    hintTaken = true;
    if (uiManager != nullptr) uiManager->TakeHint();
  }
  SetHint();
}

void Master::SetHint() {
  ResetAll();
  if (hintManager != nullptr) hintManager->StartHint();
  if (sdfManager != nullptr) sdfManager->diggingOn = false;
}

}  // namespace sb::game
