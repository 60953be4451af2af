// The save file reader: a pure function over bytes that accepts exactly the
// PlayerData record (any module name, any member values) and refuses
// everything else with "offset N: ...". What it accepts, the writer writes
// back to a file that reads as the same record.

#include <algorithm>
#include <cstring>

#include "fuzz/contract_util.h"
#include "fuzz/contracts.h"
#include "game/save_file.h"

namespace sb::fuzz {

void CheckSaveFile(std::span<const uint8_t> bytes) {
  using game::PlayerData;
  std::string error;
  const std::optional<PlayerData> read = game::ReadPlayerData(bytes, &error);

  // A pure function: the same bytes give the same answer.
  std::string again;
  const std::optional<PlayerData> reread = game::ReadPlayerData(bytes, &again);
  Require(read == reread && error == again, "save file: two reads of the same bytes differ");

  if (!read) {
    RequireMessage(error, "offset ", "save file");
  } else {
    // Round trip: write(read(x)) reads as read(x), and writing that again
    // gives the same bytes.
    const platform::Bytes written = game::WritePlayerData(*read);
    std::string why;
    const std::optional<PlayerData> back = game::ReadPlayerData(written, &why);
    Require(back.has_value(), "save file: the written record is refused: " + why);
    Require(*back == *read, "save file: the written record reads back different values");
    Require(game::WritePlayerData(*back) == written, "save file: writing the record twice gives different bytes");
  }

  // The writer for any values: the first 14 bytes of the input as a record.
  PlayerData any;
  uint8_t raw[14] = {};
  if (!bytes.empty()) std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof raw));
  std::memcpy(&any.level, raw, 4);
  std::memcpy(&any.coins, raw + 4, 4);
  any.hapticsOn = (raw[8] & 1) != 0;
  any.soundOn = (raw[9] & 1) != 0;
  std::memcpy(&any.nbHint, raw + 10, 4);
  const platform::Bytes file = game::WritePlayerData(any);
  Require(file.size() <= game::kMaxSaveFileSize, "save file: a written record is larger than a save file may be");
  std::string why;
  const std::optional<PlayerData> back = game::ReadPlayerData(file, &why);
  Require(back.has_value() && *back == any, "save file: a written record does not read back: " + why);
}

}  // namespace sb::fuzz
