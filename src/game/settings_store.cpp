/*
 * Holds the player's settings while the game runs and hands them to the engine's motion state.
 * Awake sets the path, loads, then applies; SetReducedMotion changes the value, applies it, then
 * saves, so a failed write does not undo it. The engine has its own copy of the choice, so a
 * change to settings_ needs Apply.
 */
#include "game/settings_store.h"

#include <cstdio>

#include "platform/engine.h"
#include "platform/io/files.h"

namespace sb::game {

void SettingsStore::Awake() {
  if (!platform::ClaimSingleton(instance, this)) return;
  std::string base = engine().dataDirectory().string();
  // Without this the path would become "/settings.json", at the file system root.
  if (base.empty()) base = ".";
  settingsPath = base + "/" + std::string(kSettingsFileName);
  Load();
  Apply();
}

void SettingsStore::OnDestroy() {
  // Tested before the release, and only the live store clears the engine's choice; a rejected
  // duplicate leaves it alone.
  if (instance == this) engine().motion().chosenReduced.reset();
  platform::ReleaseSingleton(instance, this);
}

void SettingsStore::Load() {
  // Resetting first means every early exit leaves the defaults.
  settings_ = Settings{};
  if (!platform::FileExists(settingsPath)) return;
  std::string error;
  std::optional<std::string> text;
  // A file far beyond the limit is refused without reading it all.
  std::error_code ec;
  // The error_code form does not throw; if the size is unavailable, the read below is tried
  // anyway.
  const auto size = std::filesystem::file_size(settingsPath, ec);
  if (!ec && size > kMaxSettingsFileSize) {
    error = "larger than " + std::to_string(kMaxSettingsFileSize) + " bytes";
  } else {
    text = platform::ReadTextFile(settingsPath, &error);
  }
  if (text) {
    if (auto read = ReadSettingsText(*text, &error)) {
      settings_ = *read;
      return;
    }
  }
  std::filesystem::path kept;
  std::string renameError;
  // Moving the file away keeps a later Save from overwriting its content.
  if (platform::RenameAside(settingsPath, settingsPath + ".damaged", &kept, &renameError)) {
    std::fprintf(stderr, "sandblobs: %s: %s; kept as %s, the default settings are used\n", settingsPath.c_str(),
                 error.c_str(), kept.string().c_str());
  } else {
    std::fprintf(stderr, "sandblobs: %s: %s; it could not be kept aside (%s); the default settings are used\n",
                 settingsPath.c_str(), error.c_str(), renameError.c_str());
  }
}

bool SettingsStore::Save() {
  const std::string text = WriteSettingsText(settings_);
  std::string error;
  if (!platform::WriteFileAtomic(settingsPath, platform::Bytes(text.begin(), text.end()), &error)) {
    std::fprintf(stderr, "sandblobs: settings not saved (they hold until the game closes): %s\n", error.c_str());
    return false;
  }
  return true;
}

// An empty choice is copied too, which returns the engine to the system's setting.
void SettingsStore::Apply() { engine().motion().chosenReduced = settings_.reducedMotion; }

bool SettingsStore::ReducedMotion() const { return engine().motion().Reduced(); }

bool SettingsStore::SetReducedMotion(bool reduced) {
  settings_.reducedMotion = reduced;
  Apply();
  return Save();
}

}  // namespace sb::game
