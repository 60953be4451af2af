#pragma once
// Master: the game controller of the play scene. It runs one level attempt
// after another:
//
//   SetLevel   load the record of the stored level number (a level that
//              cannot be loaded stops the game with its message), show the
//              start screen, ResetAll
//   ResetAll   camera reset, terrain reset, world reset (bodies rebuilt,
//              simulation on), hint reset, camera target, goal switch, in
//              this order: the world reads the quad the terrain placed, the
//              camera and the goals read the new blob list
//   Play       digging on, in-game screen, "game started"
//   Win        "game finished", level + 1 saved, digging off, end sequence
//   Next       the iris closes; 0.25 s of game time later SetLevel
//   Reset      "reset:level<text>:selected", ResetAll, digging on
//   Skip       "skip:level<text>:selected", "game finished", level + 1
//              saved, digging off, SetLevel (no end screen)
//   Hint       first press in a level: "hint:level<text>:selected", one free
//              hint spent if any is left (granted all the same otherwise),
//              the button's tick; every press: SetHint
//   SetHint    ResetAll, the hint playback, digging off
//
// Reports read the stored level before any increment (skipping level 12
// sends "skip:level00012:selected"). hintTaken is set by the first Hint of a
// level and cleared by Win and Skip only. The only deferred step is the
// 0.25 s wait of Next, a routine on the controller's own node, which is
// never switched off.
//
// Replays. ChooseLevel (the start screen's level grid) plays a level up to
// the stored one again: choosing the stored level is ordinary play, a level
// below it is a replay, a level above it is locked and refused. A replay
// never writes the stored level: Win and Skip move the replay on to the
// next level (ordinary play again once that is the stored level) instead of
// advancing the stored one; hints follow the ordinary rules (the first
// grant in a level spends one free hint). Every report of a replay carries
// the replay mark, and its level text is the replayed level's. StartReplay
// is the development option behind the web page's ?level=N: any level, a
// replay all the same, so the save file is never written by it.
//
// Tries. StartTry plays the level from outside the catalogue that the level
// manager holds (LevelManager::customLevel: the editor's level) from its
// start screen, by the same steps as any level, as a replay that writes
// nothing: a hint is granted without spending one, a win moves no level on,
// and the end screen's Next (once the iris has closed, after the same
// 0.25 s) or Skip ends the try by calling the try's end instead of going on.
//
// References to the presentation (camera controller, screens) may be null
// (tests, or a scene built without them): their calls are then skipped.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/component.h"

namespace sb::hints {
class HintManager;
}
namespace sb::physics {
class PhysicsManager;
}
namespace sb::presentation {
class CameraController;
}
namespace sb::terrain {
class SDF_Manager;
}

namespace sb::level {
class LevelManager;
}

namespace sb::game {

class GameManager;
class ScreenFlow;

class Master : public platform::ComponentOf<Master> {
 public:
  /// The one live controller.
  inline static Master* instance = nullptr;

  // Authored links to the other managers of the scene.
  GameManager* gameManager = nullptr;
  level::LevelManager* levelManager = nullptr;
  presentation::CameraController* cameraController = nullptr;
  terrain::SDF_Manager* sdfManager = nullptr;
  physics::PhysicsManager* physicsManager = nullptr;
  ScreenFlow* uiManager = nullptr;
  hints::HintManager* hintManager = nullptr;
  /// A hint was already granted in the current level.
  bool hintTaken = false;

  // For the runner's state and the tests; no step of the game reads them.
  /// The level number SetLevel loaded last (0 before the first).
  int32_t levelLoaded = 0;
  /// The level being replayed (0: ordinary play of the stored level).
  int32_t replayLevel = 0;
  /// Wins since creation.
  int32_t nbWins = 0;

  /// The single-controller rule.
  void Awake() override;
  void OnDestroy() override;
  /// When first active: SetLevel.
  void Start() override;

  void SetLevel();
  void ResetAll();
  /// Control of the start screen.
  void Play();
  /// Called through GameManager::Victory.
  void Win();
  /// Control of the end screen.
  void Next();
  /// Control of the in-game screen.
  void Reset();
  /// Rebuilds the bodies and restarts the goal; nothing else changes.
  void ResetBlobs();
  /// Control of the in-game screen.
  void Skip();
  /// Control of the in-game screen.
  void Hint();
  void SetHint();

  /// Control of the level grid: plays `level` (1 up to the stored level)
  /// from its start screen. False, and nothing changes, for a locked level.
  bool ChooseLevel(int32_t level);
  /// The next SetLevel plays `level` (>= 1) as a replay, whatever the stored
  /// level; nothing is written. For development options only.
  void StartReplay(int32_t level);
  /// The level number being played: the replayed one, else the stored one.
  int32_t PlayedLevel() const;
  bool Replaying() const { return replayLevel > 0; }

  /// Plays LevelManager::customLevel as a try (see the file comment),
  /// `title` naming it on the screens; `onEnd` runs when the try ends by
  /// Next or Skip.
  void StartTry(std::string title, std::function<void()> onEnd);
  /// Ends a try now (the back key): `onEnd` runs. Nothing outside a try.
  void EndTry();
  bool Trying() const { return static_cast<bool>(tryEnd_); }
  /// The name of the level being tried (empty outside a try).
  const std::string& tryTitle() const { return tryTitle_; }

 private:
  /// The stored level number (0 without a progress store).
  int32_t StoredLevel() const;
  /// Stored level + 1, saved; in a replay the replay moves on instead.
  void AdvanceLevel();
  void DesignEvent(const char* what);
  void ReportGameFinished();
  std::function<void()> tryEnd_;
  std::string tryTitle_;
};

}  // namespace sb::game
