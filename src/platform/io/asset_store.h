#pragma once
// AssetStore: authored content found by a text path. Content lives in one
// folder (content/ in the source tree, beside the executable, or /content in
// the web build's packed file system):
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

  /// The content folder to use when none is given: content/ beside the
  /// executable if present, else the source tree's content folder.
  static std::filesystem::path DefaultRoot();

 private:
  std::filesystem::path root_;
};

}  // namespace sb::platform
