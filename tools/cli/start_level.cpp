/*
 * Changes the level in a save file by loading the whole record, setting one field and writing it
 * back.
 */
#include "cli/start_level.h"

#include "game/save_file.h"
#include "platform/io/files.h"

namespace sb::tools {

bool WriteStartLevel(const std::filesystem::path& dataDir, int level, std::string* error) {
  const std::filesystem::path path = dataDir / std::string(game::kSaveFileName);
  // These values stay only when there is no file yet.
  game::PlayerData data = game::PlayerData::FirstStart();
  if (platform::FileExists(path)) {
    std::string readError;
    auto loaded = game::LoadSaveFile(path, &readError);
    if (!loaded) {
      *error = "--level: cannot keep the other saved values: " + readError;
      // Returning before the write leaves the unreadable file as it was.
      return false;
    }
    data = *loaded;
  }
  data.level = level;
  std::string writeError;
  if (!game::WriteSaveFile(path, data, &writeError)) {
    *error = "--level: " + writeError;
    return false;
  }
  return true;
}

}  // namespace sb::tools
