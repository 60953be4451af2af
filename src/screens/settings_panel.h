#pragma once
// The settings panel and the gear button that opens it from the start
// screen.
//
// The panel is a node over every screen of the canvas: a dimmed backdrop
// over the whole screen and a card in the middle with the title, a close
// button and the rows of SettingsRows (settings_rows.h), one under the
// other; the card grows with the rows. While the panel is open:
//   - the world does not advance (Engine::SetWorldPaused): no fixed step
//     runs, so the blobs under it stand still;
//   - every touch lands on the panel (a tap on the backdrop closes it, the
//     card takes the others), so none reaches the game and none digs;
//   - the back key (Escape) closes it.
// It also closes with its own close button. A switch row flips its value
// when tapped; the row's set keeps it (the store switches save at once).
//
// The gear button shows a small sound-off icon while the sound switch is
// off, as an invitation to turn it on.

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "screens/settings_rows.h"
#include "shared/math.h"

namespace sb::platform {
class Node;
class UiButton;
class UiElement;
class UiImage;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

class Layout;

class SettingsPanel : public platform::ComponentOf<SettingsPanel> {
 public:
  /// A row as the panel shows it.
  struct RowView {
    SettingsRow row;
    platform::UiButton* button = nullptr;
    /// Switch rows: the track (its colour says on or off) and the knob (left
    /// off, right on).
    platform::UiImage* track = nullptr;
    platform::UiElement* knob = nullptr;
    /// The row's second line, when it has one.
    platform::UiText* detail = nullptr;
  };
  std::vector<RowView> rows;
  /// Track colours and knob places (canvas units from the track's left).
  vec4 onColor{0.22f, 0.72f, 0.36f, 1.0f};
  vec4 offColor{0.55f, 0.58f, 0.66f, 1.0f};
  float knobOffX = 40.0f;
  float knobOnX = 110.0f;

  /// Shows the panel and pauses the world.
  void Open();
  /// Hides it and lets the world go on.
  void Close();
  bool IsOpen() const;
  /// Taps the row called `name` (flips a switch, runs an action); false when
  /// the panel is closed or has no such row.
  bool Press(const std::string& name);
  /// The row called `name`, or null.
  const RowView* Row(const std::string& name) const;
  /// Shows every switch's current value.
  void Refresh();

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnCloned(const platform::CloneMap& map) override;

 private:
  void Activate(RowView& view);
};

/// The gear's small sound-off icon, shown while the sound switch is off.
class SettingsButton : public platform::ComponentOf<SettingsButton> {
 public:
  platform::Node* soundOffIcon = nullptr;

  void OnEnable() override { Update(); }
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;
};

/// Builds the panel (hidden) as the last child of `canvas`, so that it lies
/// over every screen, with `rows` in order.
SettingsPanel* BuildSettingsPanel(Layout& layout, platform::Node* canvas, std::vector<SettingsRow> rows);

/// Builds the gear button at the top right of `screen` (its onClick opens
/// the panel, bound by the caller). Its node goes to *node.
platform::UiButton* BuildSettingsButton(Layout& layout, platform::Node* screen, platform::Node** node);

}  // namespace sb::screens
