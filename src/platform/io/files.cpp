#include "platform/io/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace sb::platform {
namespace fs = std::filesystem;

namespace {
std::string Describe(const fs::path& path, const char* what) {
  return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}
}  // namespace

fs::path DefaultDataDirectory() {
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
  return fs::exists(path, ec);
}

std::optional<Bytes> ReadFile(const fs::path& path, std::string* error) {
  // A folder opens as a stream on Linux and fails only when read (the
  // standard library then throws): refuse it up front.
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (error) *error = "cannot read '" + path.string() + "': it is a folder";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = Describe(path, "cannot open");
    return std::nullopt;
  }
  Bytes bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    if (error) *error = "cannot read '" + path.string() + "': " + e.what();
    return std::nullopt;
  }
  if (in.bad()) {
    if (error) *error = Describe(path, "cannot read");
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error) {
  auto bytes = ReadFile(path, error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteFileAtomic(const fs::path& path, const Bytes& bytes, std::string* error) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = Describe(tmp, "cannot create");
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = Describe(tmp, "cannot write");
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    if (error) *error = Describe(tmp, "cannot flush");
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    if (error) *error = Describe(tmp, "cannot close");
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = Describe(path, "cannot replace");
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool AppendLine(const fs::path& path, const std::string& line, std::string* error) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) {
    if (error) *error = Describe(path, "cannot open");
    return false;
  }
  out << line << '\n';
  out.flush();
  if (!out) {
    if (error) *error = Describe(path, "cannot write");
    return false;
  }
  return true;
}

bool RenameFile(const fs::path& from, const fs::path& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    if (error) *error = Describe(from, "cannot rename");
    return false;
  }
  return true;
}

}  // namespace sb::platform
