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
  /// Info rows only show their label and detail; a tap does nothing.
  enum class Kind { Switch, Action, Info };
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
  /// A second, smaller line under the label (what an action did, a state);
  /// read again while the panel is open. None: the label alone.
  std::function<std::string()> detail;
};

/// The panel's rows: Sound (soundOn), Vibration (hapticsOn), Reduced motion
/// (the settings file, game/settings_store.h), Export progress and Import
/// progress (the engine's FileTransfer and game/progress_transfer.h), and,
/// where the platform says, whether its storage is kept for good.
std::vector<SettingsRow> SettingsRows();

/// A switch row over a flag of the progress store: reads it, and writes it
/// with an immediate Save. Without a store it shows off and keeps nothing.
SettingsRow StoreSwitch(std::string name, std::string label, bool game::PlayDataSP::*field);

}  // namespace sb::screens
