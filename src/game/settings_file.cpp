#include "game/settings_file.h"

#include <nlohmann/json.hpp>

namespace sb::game {

std::string WriteSettingsText(const Settings& settings) {
  // One key today: written by hand, as the reader below reads it.
  std::string text = "{";
  if (settings.reducedMotion) text += std::string("\"reducedMotion\":") + (*settings.reducedMotion ? "true" : "false");
  return text + "}\n";
}

std::optional<Settings> ReadSettingsText(std::string_view text, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<Settings> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (text.size() > kMaxSettingsFileSize) {
    return fail("larger than " + std::to_string(kMaxSettingsFileSize) + " bytes");
  }
  // From a std::string, as the game's other readers parse (one instantiation
  // of the JSON parser in the program).
  const nlohmann::json j = nlohmann::json::parse(std::string(text), nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("expected an object at the top level");
  Settings s;
  for (const auto& [key, value] : j.items()) {
    if (key == "reducedMotion") {
      if (!value.is_boolean()) return fail("reducedMotion: expected true or false");
      s.reducedMotion = value.get<bool>();
    } else {
      return fail(key + ": not a setting");
    }
  }
  return s;
}

}  // namespace sb::game
