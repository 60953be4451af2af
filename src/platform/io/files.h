#pragma once
// File operations for per-user data. Writes are atomic: the bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over
// the target, so a crash or a full disk leaves either the old or the new file,
// never a truncated one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::platform {

using Bytes = std::vector<uint8_t>;

/// The desktop data directory: $XDG_DATA_HOME/sandblobs, else
/// ~/.local/share/sandblobs (the folder is not created here).
std::filesystem::path DefaultDataDirectory();

bool FileExists(const std::filesystem::path& path);

/// The whole file, or nullopt with a message in *error.
std::optional<Bytes> ReadFile(const std::filesystem::path& path, std::string* error);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error);

/// Replaces `path` with `bytes` atomically (see the file comment). Creates
/// the parent folder if needed. False with a message in *error on failure;
/// the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, const Bytes& bytes, std::string* error);

/// Appends one line (a newline is added) to a text file, creating it.
bool AppendLine(const std::filesystem::path& path, const std::string& line, std::string* error);

/// Renames a file, replacing the target. False with a message on failure.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

}  // namespace sb::platform
