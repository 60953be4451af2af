/*
 * Replaces the stored progress with a record read from given bytes or a dropped file, and keeps
 * the latest outcome for LastImport. A file goes through a size check and a read, then on to
 * ImportProgress; a failure on the way is stored as a result too. Import does the validating and
 * touches the store only once the record has passed.
 */
#include "game/progress_transfer.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/master.h"
#include "game/play_data.h"
#include "game/save_file.h"
#include "platform/engine.h"
#include "platform/io/files.h"

namespace sb::game {
namespace {

std::optional<ImportResult>& Last() {
  static std::optional<ImportResult> last;
  return last;
}

ImportResult Import(std::span<const uint8_t> bytes);

}  // namespace

const std::optional<ImportResult>& LastImport() { return Last(); }

ImportResult ImportProgress(std::span<const uint8_t> bytes) {
  Last() = Import(bytes);
  return *Last();
}

ImportResult ImportProgressFile(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    Last() = ImportResult{false, "Nothing imported: " + path + " cannot be read."};
    return *Last();
  }
  // Tested before reading, so an oversized file is not loaded into memory; exactly
  // kMaxSaveFileSize bytes still pass.
  if (size > kMaxSaveFileSize) {
    Last() = ImportResult{false, "Nothing imported: that file is too big to be progress."};
    return *Last();
  }
  std::string error;
  const auto bytes = platform::ReadFile(path, &error);
  if (!bytes) {
    Last() = ImportResult{false, "Nothing imported: " + error};
    return *Last();
  }
  return ImportProgress(*bytes);
}

void DroppedProgressImporter::Update() {
  const std::vector<std::string> files = engine().input().TakeDroppedFiles();
  if (files.empty()) return;
  // Only the first path is imported; others taken in the same frame are ignored.
  const ImportResult r = ImportProgressFile(files.front());
  std::fprintf(stderr, "sandblobs: %s: %s\n", files.front().c_str(), r.message.c_str());
}

namespace {

ImportResult Import(std::span<const uint8_t> bytes) {
  PlayDataSP* store = PlayDataSP::control;
  if (store == nullptr) return {false, "Nothing imported: the game keeps no progress here."};
  // Repeated here because ImportProgress can also be called with bytes that went through no file
  // check.
  if (bytes.size() > kMaxSaveFileSize) return {false, "Nothing imported: that file is too big to be progress."};
  std::string error;
  const std::optional<PlayerData> read = ReadPlayerData(bytes, &error);
  if (!read) return {false, "Nothing imported: not a Sandblobs progress file (" + error + ")."};
  if (read->level < 1) return {false, "Nothing imported: the file's level is below 1."};
  if (read->nbHint < 0) return {false, "Nothing imported: the file's hint count is below 0."};
  // Replace also saves, and puts the old values back on failure, so the running level is left
  // alone in that case.
  if (!store->Replace(*read)) return {false, "Nothing imported: the progress could not be saved here."};
  if (Master* m = Master::instance; m != nullptr) {
    // Cleared first, since SetLevel would otherwise load the replayed level instead of the
    // imported one.
    m->replayLevel = 0;
    m->SetLevel();
  }
  return {true, "Imported: level " + std::to_string(read->level) + ", " + std::to_string(read->nbHint) +
                    (read->nbHint == 1 ? " free hint." : " free hints.")};
}

}  // namespace

std::string ProgressFilePath() { return PlayDataSP::control != nullptr ? PlayDataSP::control->savePath : ""; }

}  // namespace sb::game
