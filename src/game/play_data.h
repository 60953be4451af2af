#pragma once
// PlayDataSP: the player's progress (level reached, free hints left, and
// three values that are only stored and reloaded), kept in the save file
// "kezc9de32XC2.dat" in the engine's data directory (format in save_file.h).
//
// At creation (Awake): the single-manager rule (a second store destroys its
// own node), the target frame rate 60, PlayDataSP::control = this, the
// paths, then Load:
//   - no file: first-start values (level 1, 3 hints), saved at once;
//   - a file that reads as a PlayerData record: its values;
//   - a file that is not one (damaged, truncated, too large, something
//     else, not a regular file: a folder, a FIFO, a device, a link; or
//     values no game writes: a level below 1, a negative hint count): it is
//     kept beside the new one as
//     "kezc9de32XC2.dat.damaged" (".damaged.2", ".damaged.3", ... when that
//     name is taken: an earlier copy is never replaced), the store starts
//     from the first-start values and saves them, and the reason goes to
//     standard error. The player never lands on level 0 (the development
//     level) by accident;
//   - a file that cannot be read now (permission denied, an I/O error): it
//     is not damage and stays where it is, untouched;
//     the session starts from the first-start values and keeps them in
//     memory only (Save writes nothing), and says so once.
// Save rewrites the whole file atomically, so a save cut off half way leaves
// the previous file. A failed save is reported on standard error and play
// goes on with the values in memory; the next Save tries again.

#include <cstdint>
#include <string>

#include "game/save_file.h"
#include "platform/scene/component.h"

namespace sb::game {

class PlayDataSP : public platform::ComponentOf<PlayDataSP> {
 public:
  /// The one live store; null before creation and after its destruction.
  inline static PlayDataSP* control = nullptr;

  /// The engine's per-user data directory.
  std::string basePath;
  /// basePath + "/kezc9de32XC2.dat".
  std::string savePath;

  /// Level number the player is on, from 1 upward.
  int32_t level = 0;
  /// Stored and reloaded only.
  int32_t coins = 0;
  /// Stored and reloaded only.
  bool hapticsOn = false;
  /// Stored and reloaded only.
  bool soundOn = false;
  /// Free hints left.
  int32_t nbHint = 0;

  /// level - 1: the catalogue position of the level (0 on level 1).
  int32_t LevelIndex() const { return level - 1; }

  void Awake() override;
  void OnDestroy() override;

  /// Writes the five values to the save file. False (and a line on standard
  /// error) when the file could not be written; the values stay in memory.
  bool Save();

  /// Takes all five values from `data` and saves them; when the file cannot
  /// be written the previous values stay (in memory and on disk) and the
  /// result is false.
  bool Replace(const PlayerData& data);
  /// A save failed during the session (or could not be tried: the save file
  /// was unreadable at the start).
  bool saveFailed() const { return saveFailed_; }

  /// The five values as a record.
  PlayerData Values() const { return PlayerData{level, coins, hapticsOn, soundOn, nbHint}; }

 private:
  void SetPath();
  void Load();
  void SetValues(const PlayerData& d);

  bool memoryOnly_ = false;
  bool saveFailed_ = false;
};

}  // namespace sb::game
