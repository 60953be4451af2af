/*
 * Reads, replaces, appends to and renames files through POSIX calls, reporting failure by return
 * value and message. Reads and appends open first and then check the descriptor with fstat, so the
 * check is about the file actually opened. Replacing goes through a temporary file that is
 * written, flushed, closed and only then renamed over the target. The messages come from shared
 * helpers that quote the path through Echo, so a control character in a file name cannot break up
 * the line.
 */
#include "platform/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/io/echo.h"

namespace sb::platform {
namespace fs = std::filesystem;

namespace {

std::string Quote(const fs::path& path) { return "'" + Echo(path.string()) + "'"; }

// Reads errno, so it must be called before close, unlink or another call can overwrite the value.
std::string Describe(const fs::path& path, const char* what) {
  return std::string(what) + " " + Quote(path) + ": " + std::strerror(errno);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

std::string NotRegular(const fs::path& path, mode_t mode, const char* what) {
  return std::string(what) + " " + Quote(path) + ": it is " + KindOf(mode) + ", not a regular file";
}

// One write may take fewer bytes than asked, so the loop goes on from what is done, and a call
// interrupted by a signal is repeated. On false, errno still holds the cause, and part of the data
// may already be in the file.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path DefaultDataDirectory() {
  // A relative XDG_DATA_HOME is passed over, since the folder would then change with the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "sandblobs";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return fs::path(home) / ".local" / "share" / "sandblobs";
  }
  return fs::path(".") / "sandblobs-data";
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path, ec));
}

std::optional<Bytes> ReadFile(const fs::path& path, std::string* error, const ReadLimits& limits,
                              ReadFailure* failure) {
  auto fail = [&](ReadFailure kind, std::string message) -> std::optional<Bytes> {
    if (failure) *failure = kind;
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (failure) *failure = ReadFailure::None;
  // Without blocking: opening a FIFO waits for a writer otherwise.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (limits.followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // Kept because the lstat below may change errno; it is put back before Describe reads it.
    const int err = errno;
    // Nothing there, or a file where a folder of the path should be.
    if (err == ENOENT || err == ENOTDIR) return fail(ReadFailure::Missing, Describe(path, "cannot open"));
    struct stat st {};
    // With O_NOFOLLOW, a link at the end of the path fails with ELOOP. A loop among the parent
    // folders gives the same code, but then lstat fails too and the failure is reported as Io.
    if (err == ELOOP && !limits.followLinks && ::lstat(path.c_str(), &st) == 0) {
      return fail(ReadFailure::NotRegular, NotRegular(path, st.st_mode, "cannot read"));
    }
    errno = err;
    return fail(ReadFailure::Io, Describe(path, "cannot open"));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string message = Describe(path, "cannot read");
    ::close(fd);
    return fail(ReadFailure::Io, message);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadFailure::NotRegular, NotRegular(path, st.st_mode, "cannot read"));
  }
  // At most the limit and one byte more: enough to tell that the file is
  // too large, whatever its size claims.
  Bytes bytes;
  const size_t cap = limits.maxBytes + 1;
  // One byte over the reported size lets the end be found without growing: a 100-byte file gets
  // 101 bytes of room, the first read fills 100 and the next returns 0. A file that reports size 0
  // starts at 4096 and doubles as needed, up to cap.
  bytes.resize(std::min<size_t>(cap, st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096));
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      // A full buffer at cap means one byte more than allowed was read. With maxBytes 10, an 11th
      // byte ends the loop and is refused below, while a file of exactly 10 bytes passes.
      if (bytes.size() >= cap) break;
      bytes.resize(std::min(cap, bytes.size() * 2));
    }
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string message = Describe(path, "cannot read");
      ::close(fd);
      return fail(ReadFailure::Io, message);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done > limits.maxBytes) {
    return fail(ReadFailure::TooLarge,
                "cannot read " + Quote(path) + ": larger than " + std::to_string(limits.maxBytes) + " bytes");
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error, const ReadLimits& limits,
                                        ReadFailure* failure) {
  auto bytes = ReadFile(path, error, limits, failure);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool CheckOutputPath(const fs::path& path, std::string* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // A missing parent folder also gives ENOENT and is accepted, since WriteFileAtomic creates it.
    if (errno == ENOENT) return true;
    if (error) *error = Describe(path, "cannot write");
    return false;
  }
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  if (error) *error = NotRegular(path, st.st_mode, "cannot write");
  return false;
}

bool WriteFileAtomic(const fs::path& path, const Bytes& bytes, std::string* error) {
  if (!CheckOutputPath(path, error)) return false;
  std::error_code ec;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // The result is not checked here: if the folder could not be made, creating the temporary file
  // fails and reports it.
  if (path.has_parent_path()) fs::create_directories(dir, ec);
  // A name of its own in the target's folder, created exclusively: nothing
  // planted there is written through, and two writers never share one.
  std::string name = (dir / path.filename()).string() + ".XXXXXX.tmp";
  // The 4 is the length of ".tmp", the suffix after the six X's, which the call overwrites in name
  // with the characters it chose.
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Describe(dir / (path.filename().string() + ".*.tmp"), "cannot create");
    return false;
  }
  const fs::path tmp = name;
  auto failWith = [&](const char* what) {
    if (error) *error = Describe(tmp, what);
    return false;
  };
  // mkostemps creates the file for its owner only, so the mode is widened here. Each step below
  // runs only if those before it succeeded, which keeps the first failure's message.
  bool ok = ::fchmod(fd, 0644) == 0 || failWith("cannot set the mode of");
  ok = ok && (WriteAll(fd, bytes.data(), bytes.size()) || failWith("cannot write"));
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && (::fsync(fd) == 0 || failWith("cannot flush"));
  // The descriptor is closed even after a failure, but a close error is reported only when nothing
  // failed earlier.
  if (::close(fd) != 0 && ok) ok = failWith("cannot close");
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = Describe(path, "cannot replace");
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures from here on are not reported, because the new file already stands at the target.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool AppendLine(const fs::path& path, const std::string& line, std::string* error, size_t rotateAt) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  // Used twice: for the first open, and after a rotation, when O_CREAT starts the new file.
  auto open = [&]() {
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
      struct stat st {};
      if (errno == ELOOP && ::lstat(path.c_str(), &st) == 0) {
        if (error) *error = NotRegular(path, st.st_mode, "cannot append to");
      } else if (error) {
        *error = Describe(path, "cannot open");
      }
    }
    return fd;
  };
  int fd = open();
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error)
      *error =
          S_ISREG(st.st_mode) ? Describe(path, "cannot append to") : NotRegular(path, st.st_mode, "cannot append to");
    ::close(fd);
    return false;
  }
  const std::string text = line + '\n';
  // The newline counts: at a limit of 100 with 90 bytes present, a 9-character line still fits and
  // a 10-character one rotates. An empty file is not rotated, so a line longer than the limit is
  // still written, whole, into a fresh file.
  if (rotateAt > 0 && st.st_size > 0 && static_cast<size_t>(st.st_size) + text.size() > rotateAt) {
    ::close(fd);
    fs::path old = path;
    old += ".1";
    if (::rename(path.c_str(), old.c_str()) != 0) {
      if (error) *error = Describe(path, "cannot rotate");
      return false;
    }
    fd = open();
    if (fd < 0) return false;
    // A failed write cuts the file back to this size, so it must describe the new file and not the
    // rotated one.
    st.st_size = 0;
  }
  if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    if (error) *error = Describe(path, "cannot write");
    // No half line is left behind.
    if (::ftruncate(fd, st.st_size) != 0 && error) *error += " (part of the line may remain)";
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    if (error) *error = Describe(path, "cannot write");
    return false;
  }
  return true;
}

bool RenameAside(const fs::path& from, const fs::path& base, fs::path* kept, std::string* error) {
  for (int n = 1; n <= 1000; ++n) {
    fs::path candidate = base;
    // The first try is base itself, so the numbered names run from ".2" to ".1000".
    if (n > 1) candidate += "." + std::to_string(n);
    // A hard link fails when the name is taken, so an earlier file is never
    // replaced; where links are not supported, the name is checked first.
    if (::link(from.c_str(), candidate.c_str()) == 0) {
      ::unlink(from.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else {
      struct stat st {};
      // lstat does not follow links, so a dangling link also counts as a taken name.
      if (::lstat(candidate.c_str(), &st) == 0) continue;
      if (::rename(from.c_str(), candidate.c_str()) != 0) {
        if (error) *error = Describe(from, "cannot rename");
        return false;
      }
    }
    if (kept) *kept = candidate;
    return true;
  }
  if (error) *error = "cannot rename " + Quote(from) + ": 1000 kept copies are there already";
  return false;
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  // The setting holds for the whole process. A write over the limit then returns EFBIG, WriteAll
  // gives false, and the callers can remove the temporary file or cut off the partial line.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace sb::platform
