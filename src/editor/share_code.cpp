/*
 * Packs a name, a proof and a level into one line of URL-safe text and unpacks it again. Encoding
 * joins the parts with newlines, takes a checksum, compresses and turns the bytes into base64url.
 * Decoding undoes these steps in reverse and stops at the first that fails, so the proof and level
 * parsers see only text whose checksum matched. CodeFromLink comes before decoding, to cut the
 * code out of a pasted link.
 */
#include "editor/share_code.h"

#include <array>

#include "editor/base64url.h"
#include "editor/deflate.h"
#include "level/level_file.h"
#include "shared/message_text.h"

namespace sb::editor {
namespace {

// Table-driven CRC-32, low bit first; the text 123456789 gives 0xCBF43926. The table is built
// once, on the first call.
uint32_t Crc32(const ByteVector& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::optional<SharedLevel> Refuse(std::string* error, const std::string& what) {
  *error = "share code: " + OneLine(what);
  return std::nullopt;
}

}  // namespace

std::string CheckLevelName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxLevelNameBytes)
    return "the name is longer than " + std::to_string(kMaxLevelNameBytes) + " bytes";
  // The bytes are read as unsigned because a signed char would make UTF-8 bytes from 0x80 up
  // negative, and so refuse them as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "the name holds a control character";
  }
  return "";
}

// The name and levelText must hold no newline of their own, since DecodeShareCode splits the parts
// at the first two.
std::string EncodeShareCode(const std::string& name, const std::string& levelText, const Proof& proof) {
  return EncodePackedText(name + "\n" + WriteProof(proof) + "\n" + levelText + "\n");
}

std::string EncodePackedText(const std::string& text) {
  const ByteVector plain(text.begin(), text.end());
  ByteVector packed;
  packed.push_back(kShareCodeVersion);
  const uint32_t crc = Crc32(plain);
  // Low byte first: 0x11223344 is stored as 44 33 22 11.
  for (int i = 0; i < 4; ++i) packed.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  const ByteVector deflated = Deflate(plain);
  packed.insert(packed.end(), deflated.begin(), deflated.end());
  return EncodeBase64Url(packed);
}

std::optional<SharedLevel> DecodeShareCode(std::string_view code, std::string* error) {
  if (code.empty()) return Refuse(error, "empty");
  if (code.size() > kMaxShareCodeLength) {
    return Refuse(error, "longer than " + std::to_string(kMaxShareCodeLength) + " characters");
  }
  auto packed = DecodeBase64Url(code);
  if (!packed) return Refuse(error, "not a level code (a character outside A-Z a-z 0-9 - _, or cut short)");
  // One version byte, four checksum bytes and at least one byte of compressed data.
  if (packed->size() < 6) return Refuse(error, "too short");
  if ((*packed)[0] != kShareCodeVersion) {
    return Refuse(error, "made by another version of the game (code version " + std::to_string((*packed)[0]) + ")");
  }
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc |= static_cast<uint32_t>((*packed)[1 + static_cast<size_t>(i)]) << (8 * i);
  std::string why;
  // The limit is needed because a short code can unpack to a far longer text.
  auto plain = Inflate(ByteVector(packed->begin() + 5, packed->end()), kMaxSharedTextBytes, &why);
  if (!plain) return Refuse(error, "damaged (" + why + ")");
  if (Crc32(*plain) != crc) return Refuse(error, "damaged (its checksum does not match)");

  const std::string text(plain->begin(), plain->end());
  const size_t a = text.find('\n');
  // Without a first newline the second search is skipped, as a + 1 would wrap round to 0.
  const size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
  if (b == std::string::npos || text.back() != '\n') return Refuse(error, "damaged (its parts are missing)");
  SharedLevel shared;
  shared.name = text.substr(0, a);
  if (std::string problem = CheckLevelName(shared.name); !problem.empty()) return Refuse(error, problem);
  auto proof = ParseProof(text.substr(a + 1, b - a - 1), &why);
  if (!proof) return Refuse(error, why);
  shared.proof = std::move(*proof);
  // Leaves out the closing newline. For "N\nP\nL\n" the size is 6 and b is 3, so one character is
  // taken from index 4: "L".
  shared.levelText = text.substr(b + 1, text.size() - b - 2);
  if (shared.levelText.find('\n') != std::string::npos) return Refuse(error, "damaged (the level is not one line)");
  level::LevelResult loaded = level::ParseLevel(shared.levelText, "level");
  if (!loaded.ok()) return Refuse(error, loaded.error);
  shared.level = std::move(loaded.level);
  return shared;
}

// The result is a view into link, so the caller's text must outlive it.
std::string_view CodeFromLink(std::string_view link) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
      s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
      s.remove_suffix(1);
    }
    return s;
  };
  link = trim(link);
  // The last "level=" counts; a code cannot contain one, as "=" is outside its alphabet.
  // "x#level=AbC&y=1" gives "AbC".
  const size_t at = link.rfind("level=");
  if (at != std::string_view::npos) link = link.substr(at + 6);
  const size_t end = link.find_first_of("&");
  return trim(link.substr(0, end));
}

}  // namespace sb::editor
