#pragma once
// Progress the player can carry: the save file read back from elsewhere (a
// copy exported from another browser or machine). The bytes go through the
// save file's own reader (save_file.h); a file it refuses, or one whose
// values no game could have written (a level below 1, fewer than no
// hints), changes nothing and the result says why. An accepted file
// replaces the progress store's values, is saved at once, and the game
// controller starts the imported level from its start screen (a replay
// under way ends).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/scene/component.h"

namespace sb::game {

struct ImportResult {
  bool ok = false;
  /// For the player: what was imported, or why nothing was.
  std::string message;
};

/// Imports `bytes` as the player's progress (see the file comment).
ImportResult ImportProgress(std::span<const uint8_t> bytes);
/// Reads the file at `path` (at most a save file's size) and imports it.
ImportResult ImportProgressFile(const std::string& path);
/// The result of the last import since the game started, for the settings
/// panel to show.
const std::optional<ImportResult>& LastImport();

/// Imports a progress file dropped on the desktop window (Input's dropped
/// files, the first of a frame; the others are refused as more than one).
class DroppedProgressImporter : public platform::ComponentOf<DroppedProgressImporter> {
 public:
  void Update() override;
};

/// The save file's full path, for the player to copy it (empty without a
/// progress store).
std::string ProgressFilePath();

}  // namespace sb::game
