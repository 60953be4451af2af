#pragma once
// LevelManager: the catalogue of level names and the loader that turns the
// player's level number into the current level's record, published in the
// shared slot LevelManager::data.
//
// Level numbers: below 1, the development level (editor_levelGO, whose own
// active flag Load switches off); 1 to 3, the introduction (catalogue
// indices 0 to 2); from 4 on, the other twenty in a cycle for ever
// (index ((level - 4) mod 20) + 3).
//
// A level that cannot be played stops the game. Load never plays a broken
// level: when the record is missing or refused (see level_file.h), Load
// clears LevelManager::data and returns the message. The caller then stops
// the game with it: print it on standard error and end the process with
// status 2 (kLevelErrorExitStatus). LoadOrStop does exactly that and is what
// the game controller calls; tools that want to go on (a level validator)
// call Load and report the message themselves.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_data.h"
#include "level/level_file.h"
#include "platform/scene/component.h"

namespace sb::level {

/// Exit status of a game stopped by a level that cannot be played.
inline constexpr int kLevelErrorExitStatus = 2;

/// Prints "sandblobs: <message>" on standard error and ends the process with
/// status kLevelErrorExitStatus.
[[noreturn]] void StopGameWithLevelError(const std::string& message);

class LevelManager : public platform::ComponentOf<LevelManager> {
 public:
  /// The current level's record; empty until the first Load, and after a
  /// Load that failed.
  inline static std::shared_ptr<const LevelData> data;

  /// The catalogue: 23 names, filled at creation.
  std::vector<std::string> levelName;
  /// Levels in the repeating cycle (catalogue length - 3 = 20), set at creation.
  int32_t nbLevelLooping = 0;
  /// Introduction levels, played once (3), set at creation.
  int32_t nbLevelIntro = 0;

  /// Root of the development level's tree (authored; may be absent).
  std::shared_ptr<LevelNode> editor_levelGO;
  /// Game type of the development level (authored).
  GameType editor_levelType = GameType::Reach;
  /// cameraYMin of the development level, level units (authored).
  float camYMin = 0.0f;

  /// A level from outside the catalogue (one being edited, or a shared
  /// one): while set, every Load makes it the current record, whatever the
  /// level number.
  std::shared_ptr<const LevelData> customLevel;

  /// Fills the catalogue (levelName, nbLevelIntro, nbLevelLooping).
  void Awake() override;

  /// Makes the record of `level` the current one (LevelManager::data).
  /// Returns that record, or on failure clears data and returns the message
  /// (see the file comment).
  [[nodiscard]] LevelResult Load(int level);
  /// Load, and stop the game (StopGameWithLevelError) if it fails.
  void LoadOrStop(int level);

  /// The catalogue index of a level number >= 1: level - 1 up to
  /// nbLevelIntro, then ((level - nbLevelIntro - 1) mod nbLevelLooping) +
  /// nbLevelIntro. -1 for a level below 1 or a catalogue not yet filled.
  int CatalogueIndex(int level) const;
  /// The first level number whose catalogue entry is `name`; 0 when none is.
  int LevelNumber(std::string_view name) const;

  /// The record of catalogue entry `name`, read once from the engine's asset
  /// store and then shared from the cache.
  LevelResult Record(std::string_view name);

 private:
  std::map<std::string, std::shared_ptr<const LevelData>, std::less<>> cache_;
};

}  // namespace sb::level
