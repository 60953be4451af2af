#pragma once
// File operations for per-user data and for the files the tools read and
// write.
//
// Writes are atomic: the bytes go to a temporary file with a unique name in
// the target's folder (created exclusively, so a file or link planted under
// any name is never written through), which is flushed to disk and renamed
// over the target. A crash, a full disk, a file-size limit or a second
// writer on the same folder leaves either the old or a new whole file, never
// a truncated or empty one (the last writer wins). What stands at the target
// and is not a regular file (a folder, a FIFO, a device) is refused, never
// replaced.
//
// Reads open without blocking (a FIFO with no writer does not hang), check
// that what was opened is a regular file, and read at most their limit plus
// one byte, so a device or a growing file is never read without end.

#include <cstddef>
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

/// Why a read failed.
enum class ReadFailure {
  None,
  Missing,     // nothing at the path
  NotRegular,  // a folder, FIFO, device or socket (or a link, where links are not followed)
  TooLarge,    // more than the limit
  Io,          // the file is there but cannot be opened or read (permission, I/O error)
};

struct ReadLimits {
  /// Larger files are refused (64 MiB unless a reader knows better).
  size_t maxBytes = size_t{64} << 20;
  /// Follow a symbolic link at the path (content folders may be made of
  /// links); false refuses one as NotRegular.
  bool followLinks = true;
};

/// The whole file, or nullopt with a message in *error and the kind of
/// failure in *failure.
std::optional<Bytes> ReadFile(const std::filesystem::path& path, std::string* error, const ReadLimits& limits = {},
                              ReadFailure* failure = nullptr);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error,
                                        const ReadLimits& limits = {}, ReadFailure* failure = nullptr);

/// Whether WriteFileAtomic may write `path`: nothing stands there, or a
/// regular file (a link is replaced, not followed). False with a message.
/// Tools check their output paths with it before they start.
bool CheckOutputPath(const std::filesystem::path& path, std::string* error);

/// Replaces `path` with `bytes` atomically (see the file comment). Creates
/// the parent folder if needed. False with a message in *error on failure;
/// the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, const Bytes& bytes, std::string* error);

/// Appends one line (a newline is added) to a text file, creating it. When
/// the file would grow past `rotateAt` bytes (0: never), it is first renamed
/// to "<path>.1" (replacing an older one) and a new file is started. A line
/// that cannot be written whole is taken back out. Refuses a target that is
/// not a regular file, without blocking on a FIFO.
bool AppendLine(const std::filesystem::path& path, const std::string& line, std::string* error, size_t rotateAt = 0);

/// Renames `from` to `base`, or, when something is there already, to
/// "<base>.2", "<base>.3", ...: an earlier file is never replaced. The name
/// used goes to *kept. False with a message on failure.
bool RenameAside(const std::filesystem::path& from, const std::filesystem::path& base, std::filesystem::path* kept,
                 std::string* error);

/// A write past the process's file-size limit fails with an error instead
/// of killing the process (SIGXFSZ is ignored). Called by the engine.
void IgnoreFileSizeSignal();

}  // namespace sb::platform
