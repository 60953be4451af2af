#pragma once
// TemporaryFolder: a new folder with a unique name under the system's
// temporary folder (made by mkdtemp: mode 0700, never an existing folder or
// a link someone planted), removed with everything in it when the object
// goes.

#include <filesystem>
#include <string>

namespace sb::tools {

class TemporaryFolder {
 public:
  /// Makes "<temp>/<prefix>-XXXXXX"; ok() is false (and *error says why)
  /// when it cannot be made.
  TemporaryFolder(const std::string& prefix, std::string* error);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sb::tools
