#pragma once
// The settings file: the player's comfort choices, kept beside the save file
// in the data directory and never inside it (the save file's record is
// fixed). It is a small JSON object, written as
//
//   {"reducedMotion": true}
//
// Every key is optional (an absent key keeps the default: follow the
// system). The reader is strict: the text must be one JSON object, at most
// kMaxSettingsFileSize bytes, with only the keys below, each of its type;
// anything else is refused with a message naming the key or the problem.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::game {

struct Settings {
  /// The player's choice of reduced motion; none: follow the system.
  std::optional<bool> reducedMotion;
  bool operator==(const Settings&) const = default;
};

/// The settings file's name inside the data directory.
inline constexpr std::string_view kSettingsFileName = "settings.json";
/// No settings file is larger than this; a bigger one is refused unread.
inline constexpr size_t kMaxSettingsFileSize = 4096;

/// The file's text for `settings` (one line and a newline).
std::string WriteSettingsText(const Settings& settings);
/// The settings in `text`, or nullopt with the reason in *error.
std::optional<Settings> ReadSettingsText(std::string_view text, std::string* error);

}  // namespace sb::game
