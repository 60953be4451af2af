#pragma once
// The rows of the settings panel, top to bottom, made in one place
// (SettingsRows). A row is either a switch, which shows a value and flips
// it when tapped, or an action, which runs when tapped. The panel lays the
// rows out in this order and sizes itself to them; to add a row, add it to
// the list in settings_rows.cpp (docs/architecture.md, "The settings
// panel").
//
// The switches keep their values in the progress store (PlayDataSP::control)
// and save it at once through its ordinary Save, so a switch survives a
// restart and the save file keeps its format.

#include <functional>
#include <string>
#include <vector>

#include "game/play_data.h"

namespace sb::screens {

struct SettingsRow {
  enum class Kind { Switch, Action };
  Kind kind = Kind::Switch;
  /// Name for tools and tests ("sound"); the runner presses rows by it.
  std::string name;
  /// Text shown on the row ("Sound").
  std::string label;
  /// Switch: the value shown now.
  std::function<bool()> get;
  /// Switch: takes the new value (and keeps it).
  std::function<void(bool)> set;
  /// Action: runs on a tap.
  std::function<void()> run;
};

/// The panel's rows: Sound (soundOn), Vibration (hapticsOn).
std::vector<SettingsRow> SettingsRows();

/// A switch row over a flag of the progress store: reads it, and writes it
/// with an immediate Save. Without a store it shows off and keeps nothing.
SettingsRow StoreSwitch(std::string name, std::string label, bool game::PlayDataSP::*field);

}  // namespace sb::screens
