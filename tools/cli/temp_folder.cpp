/*
 * Ties a temporary folder's life to an object, with an empty path_ marking that none was made.
 */
#include "cli/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sb::tools {
namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix, std::string* error) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp replaces the six X's in this buffer, so name holds the real path afterwards.
  std::string name = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) {
    if (error) *error = "cannot make a temporary data folder in " + base.string() + ": " + std::strerror(errno);
    return;
  }
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace sb::tools
