#pragma once
// What the programs print for --version: a player quotes it in a bug report.

#include <string>
#include <string_view>

namespace sb::platform {

/// "<program> <version>\ncontent: <folder>\n": the game's version and the
/// content folder this program reads (AssetStore::DefaultRoot).
std::string VersionText(std::string_view program);

}  // namespace sb::platform
