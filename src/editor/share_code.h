#pragma once
// Share codes: a level, its name and the proof that it can be won, as one
// line of URL-safe text that travels in a link ("#level=CODE") or is pasted.
//
// The code is base64url of: one version byte (1), the CRC-32 of the packed
// text (4 bytes, little endian), then the packed text as raw DEFLATE. The
// packed text is three parts, each ended by a newline: the name, the proof
// (editor/proof.h) and the level in the level file format
// (level/level_writer.h, one line). Decoding refuses, with a message and no
// other effect: a code over kMaxShareCodeLength characters, a character
// outside the alphabet, an unknown version, a stream that does not unpack
// or unpacks to more than kMaxSharedTextBytes, a checksum that does not
// match, a name that is empty, too long or holds control characters, a
// proof or a level that their strict readers refuse.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/proof.h"
#include "level/level_data.h"

namespace sb::editor {

inline constexpr uint8_t kShareCodeVersion = 1;
inline constexpr size_t kMaxShareCodeLength = 24 * 1024;
inline constexpr size_t kMaxSharedTextBytes = 128 * 1024;
/// Characters of a level's name (bytes of its UTF-8 text).
inline constexpr size_t kMaxLevelNameBytes = 60;

struct SharedLevel {
  std::string name;
  /// The level file's text exactly as packed: what the proof was won on.
  std::string levelText;
  std::shared_ptr<const level::LevelData> level;
  Proof proof;
};

/// An empty name, or one with control characters or over the limit, is the
/// reason it is refused; "" when it is fine.
std::string CheckLevelName(std::string_view name);

/// The code of a level whose text the level loader accepts.
std::string EncodeShareCode(const std::string& name, const std::string& levelText, const Proof& proof);

/// The code of a packed text as it is (its parts unchecked): the lower half
/// of EncodeShareCode, for tests and the fuzzer.
std::string EncodePackedText(const std::string& text);

/// The level of a code, or nullopt with a one-line reason in *error.
std::optional<SharedLevel> DecodeShareCode(std::string_view code, std::string* error);

/// The code of a link: the text after "#level=" (or "level=") when present,
/// otherwise the text itself, without surrounding spaces.
std::string_view CodeFromLink(std::string_view link);

}  // namespace sb::editor
