#include "game/progress_transfer.h"

#include "game/master.h"
#include "game/play_data.h"
#include "game/save_file.h"

namespace sb::game {

ImportResult ImportProgress(std::span<const uint8_t> bytes) {
  PlayDataSP* store = PlayDataSP::control;
  if (store == nullptr) return {false, "Nothing imported: the game keeps no progress here."};
  if (bytes.size() > kMaxSaveFileSize) return {false, "Nothing imported: that file is too big to be progress."};
  std::string error;
  const std::optional<PlayerData> read = ReadPlayerData(bytes, &error);
  if (!read) return {false, "Nothing imported: not a Sandblobs progress file (" + error + ")."};
  if (read->level < 1) return {false, "Nothing imported: the file's level is below 1."};
  if (read->nbHint < 0) return {false, "Nothing imported: the file's hint count is below 0."};
  if (!store->Replace(*read)) return {false, "Nothing imported: the progress could not be saved here."};
  if (Master* m = Master::instance; m != nullptr) {
    m->replayLevel = 0;
    m->SetLevel();
  }
  return {true, "Imported: level " + std::to_string(read->level) + ", " + std::to_string(read->nbHint) +
                    (read->nbHint == 1 ? " free hint." : " free hints.")};
}

std::string ProgressFilePath() { return PlayDataSP::control != nullptr ? PlayDataSP::control->savePath : ""; }

}  // namespace sb::game
