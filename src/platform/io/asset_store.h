#pragma once
// AssetStore: authored content found by a text path. Content lives in one
// folder (share/sandblobs in an installed game, content/ beside the
// executable or in the source tree, /content in the web build's packed file
// system):
//   "Levels/<name>"      -> levels/<name>.json
//   "Shaders/<name>"     -> shaders/<name>.glsl
//   any other path       -> the path itself under the content folder

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::platform {

class AssetStore {
 public:
  AssetStore() = default;
  explicit AssetStore(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  /// The file that holds the asset at `assetPath` (see the file comment).
  std::filesystem::path Resolve(std::string_view assetPath) const;
  /// The asset's text, or nullopt with a message naming the file in *error.
  std::optional<std::string> LoadText(std::string_view assetPath, std::string* error) const;

  /// The content folder to use when none is given: FindRoot for the running
  /// executable's folder and the source tree's content folder.
  static std::filesystem::path DefaultRoot();
  /// The first of these that holds a levels/ folder: `programDir`/../share/
  /// sandblobs (the install layout: bin/ and share/ side by side),
  /// `programDir`/content (a copied game); else `buildTree`. An empty
  /// `programDir` (unknown) gives `buildTree`.
  static std::filesystem::path FindRoot(const std::filesystem::path& programDir,
                                        const std::filesystem::path& buildTree);

 private:
  std::filesystem::path root_;
};

}  // namespace sb::platform
