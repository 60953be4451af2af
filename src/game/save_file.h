#pragma once
// The save file: one PlayerData record in the MS-NRBF binary serialisation
// format, byte for byte as the format's standard serialiser writes it for a
// serialisable class "PlayerData" (no namespace) with the members level,
// coins, hapticsOn, soundOn and nbHint. The file is exactly these records,
// all integers little-endian, strings a 7-bit variable-length byte count
// followed by UTF-8 bytes:
//
//   SerializationHeader  00 | RootId 1 | HeaderId -1 | Major 1 | Minor 0
//   BinaryLibrary        0C | LibraryId 2 | "<module>, Version=0.0.0.0,
//                             Culture=neutral, PublicKeyToken=null"
//   ClassWithMembersAndTypes
//                        05 | ObjectId 1 | "PlayerData" | MemberCount 5 |
//                        "level" "coins" "hapticsOn" "soundOn" "nbHint" |
//                        BinaryTypes 00 00 00 00 00 | PrimitiveTypes
//                        08 08 01 01 08 | LibraryId 2 |
//                        level int32 | coins int32 | hapticsOn 1 byte |
//                        soundOn 1 byte | nbHint int32
//   MessageEnd           0B
//
// The reader is a pure function over bytes. It accepts this sequence with
// any module name and any member values (a boolean byte other than 0 reads
// as true) and refuses everything else with a message naming the offset: it
// never reads past the end, and no length field can make it allocate more
// than the bytes that are actually there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/files.h"

namespace sb::game {

/// The saved record.
struct PlayerData {
  int32_t level = 0;
  int32_t coins = 0;
  bool hapticsOn = false;
  bool soundOn = false;
  int32_t nbHint = 0;

  /// The values of a first start: level 1, no coins, both switches off,
  /// 3 free hints.
  static PlayerData FirstStart() { return PlayerData{1, 0, false, false, 3}; }
  bool operator==(const PlayerData&) const = default;
};

/// The save file's name inside the data directory.
inline constexpr std::string_view kSaveFileName = "kezc9de32XC2.dat";
/// The module named in the library record.
inline constexpr std::string_view kSaveModuleName = "Assembly-CSharp";
/// No save file is larger than this; a bigger one is refused unread.
inline constexpr size_t kMaxSaveFileSize = 4096;

/// The save file's bytes for `data`.
platform::Bytes WritePlayerData(const PlayerData& data);

/// The record read from `bytes`, or nullopt with "offset N: <what>" in
/// *error.
std::optional<PlayerData> ReadPlayerData(std::span<const uint8_t> bytes, std::string* error);

/// What stands in the way of a save file's values.
enum class SaveFileProblem {
  None,
  Missing,     // no file
  Unreadable,  // a file that cannot be read now (permission denied, an I/O error): not damage
  Damaged,     // not a PlayerData record, too large, not a regular file, or values no game writes
};

/// Values that no game writes (a level below 1, a negative hint count): a
/// message, or empty when the record is one the game could have saved.
std::string ValueProblem(const PlayerData& data);

/// Reads the save file at `path` (at most kMaxSaveFileSize bytes, a regular
/// file, no link followed): nullopt with a message naming the file in
/// *error, and what is wrong in *problem, when it cannot be read, is not a
/// PlayerData record or holds values no game writes.
std::optional<PlayerData> LoadSaveFile(const std::filesystem::path& path, std::string* error,
                                       SaveFileProblem* problem = nullptr);

/// Replaces the save file at `path` atomically (platform::WriteFileAtomic:
/// an interrupted save leaves the previous file). False with a message.
bool WriteSaveFile(const std::filesystem::path& path, const PlayerData& data, std::string* error);

}  // namespace sb::game
