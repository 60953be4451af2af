/*
 * Maps asset names to files under one root folder and reads them as text; the root can be looked
 * up from where the running executable lies.
 */
#include "platform/io/asset_store.h"

#include <unistd.h>

#include "platform/io/files.h"

#ifndef SB_CONTENT_DIR
#define SB_CONTENT_DIR "content"
#endif
#ifndef SB_INSTALLED_CONTENT
#define SB_INSTALLED_CONTENT "../share/sandblobs"
#endif

namespace sb::platform {
namespace fs = std::filesystem;

fs::path AssetStore::Resolve(std::string_view assetPath) const {
  constexpr std::string_view kLevels = "Levels/";
  constexpr std::string_view kShaders = "Shaders/";
  // Only the prefix is replaced, so "Levels/a/b" becomes levels/a/b.json under the root.
  if (assetPath.substr(0, kLevels.size()) == kLevels) {
    return root_ / "levels" / (std::string(assetPath.substr(kLevels.size())) + ".json");
  }
  if (assetPath.substr(0, kShaders.size()) == kShaders) {
    return root_ / "shaders" / (std::string(assetPath.substr(kShaders.size())) + ".glsl");
  }
  return root_ / fs::path(std::string(assetPath));
}

std::optional<std::string> AssetStore::LoadText(std::string_view assetPath, std::string* error) const {
  return ReadTextFile(Resolve(assetPath), error);
}

fs::path AssetStore::FindRoot(const fs::path& programDir, const fs::path& buildTree) {
  if (!programDir.empty()) {
    // An absolute SB_INSTALLED_CONTENT replaces programDir, as joining paths with / does.
    for (const fs::path& candidate : {programDir / SB_INSTALLED_CONTENT, programDir / "content"}) {
      // With an error_code, a candidate that cannot be examined counts as absent instead of
      // throwing.
      std::error_code ec;
      if (fs::is_directory(candidate / "levels", ec)) return candidate.lexically_normal();
    }
  }
  return buildTree;
}

fs::path AssetStore::DefaultRoot() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // A failed link read gives an empty folder, which makes FindRoot return the compiled-in path.
  return FindRoot(ec ? fs::path() : exe.parent_path(), fs::path(SB_CONTENT_DIR));
}

}  // namespace sb::platform
