/*
 * Makes the rows as bundles of callbacks over the progress store, the settings store and the
 * engine. Nothing is read for a switch or an action until the panel calls its get or detail, so
 * the rows follow changes made elsewhere. Actions return nothing to the panel: they leave their
 * outcome in ExportMessage or in LastImport, and the row's detail picks it up at the next refresh.
 */
#include "screens/settings_rows.h"

#include <utility>

#include "game/progress_transfer.h"
#include "game/settings_store.h"
#include "platform/engine.h"

namespace sb::screens {
namespace {

/// What the last export told the player.
std::string& ExportMessage() {
  // Static, so the message outlives the rows and is still shown when the panel is closed and
  // opened again.
  static std::string message;
  return message;
}

}  // namespace

SettingsRow StoreSwitch(std::string name, std::string label, bool game::PlayDataSP::*field) {
  SettingsRow row;
  row.kind = SettingsRow::Kind::Switch;
  row.name = std::move(name);
  row.label = std::move(label);
  // The store is looked up on each call instead of being captured, so the row may be made before
  // the store exists. Only the member pointer is kept.
  row.get = [field] {
    const game::PlayDataSP* store = game::PlayDataSP::control;
    return store != nullptr && store->*field;
  };
  row.set = [field](bool on) {
    game::PlayDataSP* store = game::PlayDataSP::control;
    // Setting the value it already has returns here and costs no save.
    if (store == nullptr || store->*field == on) return;
    store->*field = on;
    store->Save();  // a failed save is reported by the store; the value stays in memory
  };
  return row;
}

std::vector<SettingsRow> SettingsRows() {
  std::vector<SettingsRow> rows;
  rows.push_back(StoreSwitch("sound", "Sound", &game::PlayDataSP::soundOn));
  rows.push_back(StoreSwitch("vibration", "Vibration", &game::PlayDataSP::hapticsOn));

  SettingsRow motion;
  motion.kind = SettingsRow::Kind::Switch;
  motion.name = "reducedMotion";
  motion.label = "Reduced motion";
  motion.get = [] { return platform::Engine::Current().motion().Reduced(); };
  motion.set = [](bool on) {
    // With a settings store the choice goes through it; without one it is put straight into the
    // engine's motion settings and this row saves nothing.
    if (game::SettingsStore* store = game::SettingsStore::instance) {
      store->SetReducedMotion(on);  // a failed save is reported; the choice holds in memory
    } else {
      platform::Engine::Current().motion().chosenReduced = on;
    }
  };
  rows.push_back(std::move(motion));

  SettingsRow exportRow;
  exportRow.kind = SettingsRow::Kind::Action;
  exportRow.name = "export";
  exportRow.label = "Export progress";
  exportRow.run = [] {
    const std::string path = game::ProgressFilePath();
    // Export's returned text becomes the row's second line, as does the message for an empty path.
    ExportMessage() = path.empty() ? "No progress to export" : platform::Engine::Current().fileTransfer().Export(path);
  };
  exportRow.detail = [] { return ExportMessage().empty() ? std::string("A copy to keep or carry") : ExportMessage(); };
  rows.push_back(std::move(exportRow));

  SettingsRow importRow;
  importRow.kind = SettingsRow::Kind::Action;
  importRow.name = "import";
  importRow.label = "Import progress";
  importRow.run = [] {
    platform::FileTransfer& t = platform::Engine::Current().fileTransfer();
    // The bytes come to a callback, so run may return before the import is done. The answer is
    // read from LastImport by the detail below.
    t.RequestImport([](std::vector<uint8_t> bytes) { game::ImportProgress(bytes); });
  };
  importRow.detail = [] {
    const auto& last = game::LastImport();
    return last ? last->message : platform::Engine::Current().fileTransfer().ImportHint();
  };
  rows.push_back(std::move(importRow));

  // Decided once, when the list is made: a platform with no status to tell gets no row. HasCurrent
  // comes first because the rows can be made without an engine, and Current is then not called.
  if (platform::Engine::HasCurrent() && !platform::Engine::Current().fileTransfer().StorageStatus().empty()) {
    SettingsRow storage;
    storage.kind = SettingsRow::Kind::Info;
    storage.name = "storage";
    storage.label = "Storage";
    storage.detail = [] { return platform::Engine::Current().fileTransfer().StorageStatus(); };
    rows.push_back(std::move(storage));
  }
  return rows;
}

}  // namespace sb::screens
