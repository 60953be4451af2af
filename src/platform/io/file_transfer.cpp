/*
 * Default answers for a platform without a file chooser: exporting moves nothing and only says
 * where the file already lies.
 */
#include "platform/io/file_transfer.h"

#include <cstdlib>
#include <cstring>

namespace sb::platform {

std::string FileTransfer::Export(const std::filesystem::path& file) {
  // The folder as the player would type it: the home folder as "~".
  std::string folder = file.parent_path().string();
  const char* home = std::getenv("HOME");
  // The slash test keeps sibling folders whole: with HOME=/home/me, /home/me/x becomes ~/x but
  // /home/menu/x stays.
  if (home != nullptr && *home != '\0' && folder.rfind(home, 0) == 0 && folder.size() > std::strlen(home) &&
      folder[std::strlen(home)] == '/') {
    folder = "~" + folder.substr(std::strlen(home));
  }
  return file.filename().string() + " in " + folder;
}

bool FileTransfer::RequestImport(std::function<void(std::vector<uint8_t>)>) { return false; }

std::string FileTransfer::ImportHint() const { return "Drop a progress file on the window"; }

}  // namespace sb::platform
