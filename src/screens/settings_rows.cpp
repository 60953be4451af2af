#include "screens/settings_rows.h"

#include <utility>

namespace sb::screens {

SettingsRow StoreSwitch(std::string name, std::string label, bool game::PlayDataSP::*field) {
  SettingsRow row;
  row.kind = SettingsRow::Kind::Switch;
  row.name = std::move(name);
  row.label = std::move(label);
  row.get = [field] {
    const game::PlayDataSP* store = game::PlayDataSP::control;
    return store != nullptr && store->*field;
  };
  row.set = [field](bool on) {
    game::PlayDataSP* store = game::PlayDataSP::control;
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
  return rows;
}

}  // namespace sb::screens
