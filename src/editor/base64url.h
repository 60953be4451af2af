#pragma once
// URL-safe base64 without padding (RFC 4648, section 5): the alphabet of a
// share code, which travels in a link's fragment and survives being copied.

#include <optional>
#include <string>
#include <string_view>

#include "editor/deflate.h"

namespace sb::editor {

std::string EncodeBase64Url(const ByteVector& bytes);
/// nullopt for a character outside the alphabet or an impossible length.
std::optional<ByteVector> DecodeBase64Url(std::string_view text);

}  // namespace sb::editor
