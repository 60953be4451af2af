/*
 * Turns a PlayerData into save-file bytes and back, and wraps both directions in file access.
 * WritePlayerData appends the records through a Writer; ReadPlayerData walks the same sequence
 * with a Reader, and both take ids, names and type codes from the constants at the top, so the two
 * directions have to change together. The Reader holds the cursor and the first error, and parsing
 * stops at the first step that returns false. LoadSaveFile chains the file read, the parse and the
 * value check, and sorts a failure of each into a SaveFileProblem.
 */
#include "game/save_file.h"

#include <array>
#include <limits>
#include <system_error>

#include "platform/io/echo.h"

namespace sb::game {
namespace {

// These codes and the ids below are written and also demanded on reading, so changing one makes
// existing save files unreadable.
constexpr uint8_t kSerializedStreamHeader = 0;
constexpr uint8_t kClassWithMembersAndTypes = 5;
constexpr uint8_t kMessageEnd = 11;
constexpr uint8_t kBinaryLibrary = 12;

constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
constexpr int32_t kLibraryId = 2;
// Equal to kRootId because the header's root id refers to this object by its id.
constexpr int32_t kObjectId = 1;

constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kLibrarySuffix = ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Entry i of this array and of the two type arrays describes the same member. The values
// themselves are read and written by hand in this order, so a new member also needs a line in Read
// and in WritePlayerData.
constexpr std::array<std::string_view, 5> kMemberNames{"level", "coins", "hapticsOn", "soundOn", "nbHint"};
// BinaryTypeEnumeration: Primitive for every member.
constexpr std::array<uint8_t, 5> kBinaryTypes{0, 0, 0, 0, 0};
// PrimitiveTypeEnumeration: Int32 = 8, Boolean = 1.
constexpr std::array<uint8_t, 5> kPrimitiveTypes{8, 8, 1, 1, 8};

class Writer {
 public:
  void Byte(uint8_t b) { out_.push_back(b); }
  // Shifting an unsigned copy gives low byte first on any host; -1 comes out as FF FF FF FF.
  void Int32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // The length goes out 7 bits at a time, lowest group first, with the high bit set while more
  // follow. A length of 300 gives AC 02: 300 | 0x80 cut to a byte is AC, then 300 >> 7 is 2.
  void String(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // Moves the buffer out, so this is the last call on a Writer.
  platform::Bytes Take() { return std::move(out_); }

 private:
  platform::Bytes out_;
};

// A cursor over the file's bytes; every read checks what is left first.
class Reader {
 public:
  // Keeps a view, not a copy: the bytes must outlive the Reader.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t offset() const { return pos_; }
  size_t left() const { return bytes_.size() - pos_; }

  // Returns false so that a caller can report and leave in one statement. A later failure does not
  // replace the first message.
  bool Fail(size_t at, const std::string& what) {
    if (error_.empty()) error_ = "offset " + std::to_string(at) + ": " + what;
    return false;
  }
  const std::string& error() const { return error_; }

  // On failure neither the cursor nor *out changes.
  bool Byte(uint8_t* out, const char* what) {
    if (left() < 1) return Fail(pos_, std::string("file ends before ") + what);
    *out = bytes_[pos_++];
    return true;
  }
  bool Int32(int32_t* out, const char* what) {
    if (left() < 4) return Fail(pos_, std::string("file ends before ") + what);
    uint32_t u = 0;
    // The byte is widened to unsigned before the shift; as a promoted int, a high byte of 0x80 or
    // more shifted by 24 would not fit.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + static_cast<size_t>(i)]) << (8 * i);
    pos_ += 4;
    *out = static_cast<int32_t>(u);
    return true;
  }
  /// A length-prefixed string. The length is at most 5 bytes of 7 bits and
  /// at most 2^31 - 1, and must fit in what is left of the file.
  bool String(std::string* out, const char* what) {
    // Kept so that a bad length is reported at its first byte, wherever the cursor has got to.
    const size_t start = pos_;
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      // The shift runs through 0, 7, 14, 21 and 28; a fifth byte that still has its high bit set
      // brings it to 35 and is refused.
      if (shift > 28) return Fail(start, std::string("the length of ") + what + " is longer than 5 bytes");
      if (left() < 1) return Fail(start, std::string("file ends inside the length of ") + what);
      const uint8_t b = bytes_[pos_++];
      n |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    // Five groups carry up to 35 bits, which is why n is 64 bits wide and needs this check.
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      return Fail(start, std::string("the length of ") + what + " is out of range");
    }
    // Has to come before the assign, which copies n bytes from the cursor without a check of its
    // own.
    if (n > left()) {
      return Fail(start, std::string("the length of ") + what + " (" + std::to_string(n) +
                             " bytes) runs past the end of the file");
    }
    out->assign(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return true;
  }

  /// Reads one byte that must equal `expected`.
  bool ExpectByte(uint8_t expected, const char* what) {
    // Taken before the read moves the cursor, so the message points at the start of the unexpected
    // value.
    const size_t at = pos_;
    uint8_t b = 0;
    if (!Byte(&b, what)) return false;
    if (b != expected) {
      return Fail(at, std::string(what) + " is " + std::to_string(b) + ", expected " + std::to_string(expected));
    }
    return true;
  }
  bool ExpectInt32(int32_t expected, const char* what) {
    const size_t at = pos_;
    int32_t v = 0;
    if (!Int32(&v, what)) return false;
    if (v != expected) {
      return Fail(at, std::string(what) + " is " + std::to_string(v) + ", expected " + std::to_string(expected));
    }
    return true;
  }
  bool ExpectString(std::string_view expected, const char* what) {
    const size_t at = pos_;
    std::string s;
    if (!String(&s, what)) return false;
    if (s != expected) return Fail(at, std::string(what) + " is not \"" + std::string(expected) + "\"");
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  std::string error_;
};

// Fills a local record and copies it to *out only after the last check, so a refused file leaves
// *out as it was.
bool Read(Reader& r, PlayerData* out) {
  // Serialization header.
  if (!r.ExpectByte(kSerializedStreamHeader, "the header record type")) return false;
  if (!r.ExpectInt32(kRootId, "the root id")) return false;
  if (!r.ExpectInt32(kHeaderId, "the header id")) return false;
  if (!r.ExpectInt32(kMajorVersion, "the major version")) return false;
  if (!r.ExpectInt32(kMinorVersion, "the minor version")) return false;
  // Binary library: any module name (the game reads nothing from it).
  if (!r.ExpectByte(kBinaryLibrary, "the library record type")) return false;
  if (!r.ExpectInt32(kLibraryId, "the library id")) return false;
  std::string library;
  if (!r.String(&library, "the library name")) return false;
  // Class with members and types.
  if (!r.ExpectByte(kClassWithMembersAndTypes, "the class record type")) return false;
  if (!r.ExpectInt32(kObjectId, "the object id")) return false;
  if (!r.ExpectString(kClassName, "the class name")) return false;
  if (!r.ExpectInt32(static_cast<int32_t>(kMemberNames.size()), "the member count")) return false;
  for (std::string_view name : kMemberNames) {
    if (!r.ExpectString(name, "a member name")) return false;
  }
  for (uint8_t t : kBinaryTypes) {
    if (!r.ExpectByte(t, "a member's binary type")) return false;
  }
  for (uint8_t t : kPrimitiveTypes) {
    if (!r.ExpectByte(t, "a member's primitive type")) return false;
  }
  // The class refers back to the library record by its id, so the same constant is expected in
  // both places.
  if (!r.ExpectInt32(kLibraryId, "the class's library id")) return false;
  // Member values.
  PlayerData d;
  // Read as raw bytes and compared with zero below: a 2 loads as true and is saved again as 1.
  uint8_t haptics = 0, sound = 0;
  if (!r.Int32(&d.level, "the value of level")) return false;
  if (!r.Int32(&d.coins, "the value of coins")) return false;
  if (!r.Byte(&haptics, "the value of hapticsOn")) return false;
  if (!r.Byte(&sound, "the value of soundOn")) return false;
  if (!r.Int32(&d.nbHint, "the value of nbHint")) return false;
  d.hapticsOn = haptics != 0;
  d.soundOn = sound != 0;
  if (!r.ExpectByte(kMessageEnd, "the message end record type")) return false;
  // The message end must be the last byte; even one extra byte refuses the file.
  if (r.left() != 0) return r.Fail(r.offset(), std::to_string(r.left()) + " bytes follow the message end");
  *out = d;
  return true;
}

}  // namespace

// The values are not checked here: level 0 is written without complaint, but LoadSaveFile refuses
// the result.
platform::Bytes WritePlayerData(const PlayerData& data) {
  Writer w;
  w.Byte(kSerializedStreamHeader);
  w.Int32(kRootId);
  w.Int32(kHeaderId);
  w.Int32(kMajorVersion);
  w.Int32(kMinorVersion);
  w.Byte(kBinaryLibrary);
  w.Int32(kLibraryId);
  w.String(std::string(kSaveModuleName) + std::string(kLibrarySuffix));
  w.Byte(kClassWithMembersAndTypes);
  w.Int32(kObjectId);
  w.String(kClassName);
  w.Int32(static_cast<int32_t>(kMemberNames.size()));
  for (std::string_view name : kMemberNames) w.String(name);
  for (uint8_t t : kBinaryTypes) w.Byte(t);
  for (uint8_t t : kPrimitiveTypes) w.Byte(t);
  w.Int32(kLibraryId);
  w.Int32(data.level);
  w.Int32(data.coins);
  w.Byte(data.hapticsOn ? 1 : 0);
  w.Byte(data.soundOn ? 1 : 0);
  w.Int32(data.nbHint);
  w.Byte(kMessageEnd);
  return w.Take();
}

// Checks the format only, so a caller that needs plausible values also calls ValueProblem. `error`
// may be null and is untouched on success.
std::optional<PlayerData> ReadPlayerData(std::span<const uint8_t> bytes, std::string* error) {
  Reader r(bytes);
  PlayerData d;
  if (!Read(r, &d)) {
    if (error) *error = r.error();
    return std::nullopt;
  }
  return d;
}

// Reports one problem at a time, level first. coins is not examined.
std::string ValueProblem(const PlayerData& data) {
  if (data.level < 1) return "level " + std::to_string(data.level) + " is below 1, which no game saves";
  if (data.nbHint < 0) return "nbHint " + std::to_string(data.nbHint) + " is negative, which no game saves";
  return {};
}

std::optional<PlayerData> LoadSaveFile(const std::filesystem::path& path, std::string* error,
                                       SaveFileProblem* problem) {
  // Both outputs are optional, so every failure goes through here for the null checks.
  auto fail = [&](SaveFileProblem kind, std::string message) -> std::optional<PlayerData> {
    if (problem) *problem = kind;
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (problem) *problem = SaveFileProblem::None;
  std::string why;
  platform::ReadFailure failure = platform::ReadFailure::None;
  auto bytes = platform::ReadFile(path, &why, {.maxBytes = kMaxSaveFileSize, .followLinks = false}, &failure);
  if (!bytes) {
    // A file of the wrong size or kind counts as Damaged, while failures without a case of their
    // own become Unreadable, so that an I/O error is not taken for bad content.
    switch (failure) {
      case platform::ReadFailure::Missing:
        return fail(SaveFileProblem::Missing, why);
      case platform::ReadFailure::TooLarge:
        return fail(SaveFileProblem::Damaged, why + ", too large for a save file");
      case platform::ReadFailure::NotRegular:  // a folder, a FIFO, a device, a link: never a save
        return fail(SaveFileProblem::Damaged, why);
      default:
        return fail(SaveFileProblem::Unreadable, why);
    }
  }
  auto data = ReadPlayerData(*bytes, &why);
  if (!data)
    return fail(SaveFileProblem::Damaged, platform::Echo(path.string()) + ": not a PlayerData save file: " + why);
  // A well-formed record can still fail here: level 0 parses, then is reported as Damaged.
  if (std::string values = ValueProblem(*data); !values.empty()) {
    return fail(SaveFileProblem::Damaged, platform::Echo(path.string()) + ": not a save of this game: " + values);
  }
  return data;
}

bool WriteSaveFile(const std::filesystem::path& path, const PlayerData& data, std::string* error) {
  return platform::WriteFileAtomic(path, WritePlayerData(data), error);
}

}  // namespace sb::game
