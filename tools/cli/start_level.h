#pragma once
// The start level of a headless run: `--level N` writes level N into the
// save file of the data folder before the game starts, as a player's device
// would find it. Shared by `run` and `solve`.

#include <filesystem>
#include <string>

namespace sb::tools {

/// Writes `level` (1 or more) into the save file in `dataDir`, keeping the
/// other saved values; a missing file is made with the first-start values.
/// A save file that exists but cannot be read is refused (its values cannot
/// be kept): false with a message in *error.
bool WriteStartLevel(const std::filesystem::path& dataDir, int level, std::string* error);

}  // namespace sb::tools
