/*
 * Builds two newline-ended lines from the program name, kVersion and the default content root.
 */
#include "platform/io/version_text.h"

#include "platform/io/asset_store.h"
#include "shared/version.h"

namespace sb::platform {

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + kVersion + "\ncontent: " + AssetStore::DefaultRoot().string() + "\n";
}

}  // namespace sb::platform
