#pragma once
// The player's own levels: the ones made in the editor and the ones opened
// from a share code, one file each in the data directory's "levels" folder,
// written atomically. The catalogue and the save file are never touched.
//
// A file holds {"name": ..., "proof": {...}, "level": {...}}: the name, the
// proof of a winning try (absent until the level has been won) and the
// level in the level file format. Reading is strict: a file that does not
// read is reported and left where it is, and the others are listed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/proof.h"

namespace sb::editor {

struct OwnLevel {
  std::string name;
  /// The canonical level file text (level_writer).
  std::string levelText;
  std::optional<Proof> proof;
  /// Where it is kept; set by SaveOwnLevel and ListOwnLevels.
  std::filesystem::path file;
};

/// Largest own level file that is read.
inline constexpr size_t kMaxOwnLevelBytes = 256 * 1024;

std::filesystem::path OwnLevelsFolder(const std::filesystem::path& dataDir);

/// Writes `level` to its file (level.file when set, else a new file named
/// after the name) and sets level.file. False with a message on failure.
bool SaveOwnLevel(const std::filesystem::path& dataDir, OwnLevel& level, std::string* error);

/// The file of the levels folder that holds exactly what SaveOwnLevel would
/// write for `level` (the same name, proof and level text), if there is one.
std::optional<std::filesystem::path> FindSameOwnLevel(const std::filesystem::path& dataDir, const OwnLevel& level);

/// Every own level that reads, by name; each file that does not read adds
/// "<file>: <reason>" to *problems.
std::vector<OwnLevel> ListOwnLevels(const std::filesystem::path& dataDir, std::vector<std::string>* problems);

/// Reads one own level file.
std::optional<OwnLevel> ReadOwnLevel(const std::filesystem::path& file, std::string* error);

}  // namespace sb::editor
