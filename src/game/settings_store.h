#pragma once
// SettingsStore: the player's comfort settings (settings_file.h), kept in
// "settings.json" in the engine's data directory, beside the save file.
//
// At creation (Awake): the single-manager rule, then the file is read:
//   - no file: the defaults (follow the system), nothing written;
//   - a file that reads: its values;
//   - a file that does not (damaged, unknown keys, wrong types, too big):
//     it is kept aside as "settings.json.damaged", the defaults are used and
//     the reason goes to standard error, as the progress store does.
// The values reach the engine at once (Engine::motion().chosenReduced), so
// every part that moves follows them. Setting a value saves the whole file
// atomically; a failed save is reported and the value holds in memory.

#include <string>

#include "game/settings_file.h"
#include "platform/scene/component.h"

namespace sb::game {

class SettingsStore : public platform::ComponentOf<SettingsStore> {
 public:
  /// The one live store; null before creation and after its destruction.
  inline static SettingsStore* instance = nullptr;

  /// basePath + "/settings.json".
  std::string settingsPath;

  void Awake() override;
  void OnDestroy() override;

  const Settings& settings() const { return settings_; }
  /// Whether motion is reduced now: the player's choice, else the system's.
  bool ReducedMotion() const;
  /// The player's choice of reduced motion, saved. False when the file
  /// could not be written (a line on standard error).
  bool SetReducedMotion(bool reduced);

 private:
  void Load();
  bool Save();
  void Apply();

  Settings settings_;
};

}  // namespace sb::game
