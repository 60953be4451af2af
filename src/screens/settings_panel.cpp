/*
 * Builds the settings card from a list of SettingsRows and runs it while it is open. The builders
 * create the nodes once, hidden, and keep in each RowView pointers to the parts that change. A tap
 * goes from the row's button through Press and Activate to the row's own set or run; Refresh then
 * reads the values back through get and detail, so the panel stores no setting itself. The world's
 * pause hangs on OnEnable and OnDisable, which follow the node's active state.
 */
#include "screens/settings_panel.h"

#include <algorithm>
#include <utility>

#include "game/play_data.h"
#include "platform/engine.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/pictures.h"
#include "screens/top_block_mover.h"
#include "screens/ui_layout.h"

namespace sb::screens {

using platform::Anchor;
using platform::Node;

namespace {
// Card layout, canvas units.
constexpr float kCardWidth = 860.0f;
constexpr float kHeaderHeight = 210.0f;
// The pitch exceeds the row height by 20, which is the gap between two rows.
constexpr float kRowPitch = 170.0f;
constexpr float kRowHeight = 150.0f;
constexpr float kBottomMargin = 50.0f;
// A detail line: its font size, and about how many characters fit at it.
constexpr float kDetailFontSize = 34.0f;
constexpr float kDetailChars = 40.0f;
}  // namespace

void SettingsPanel::Open() {
  if (IsOpen()) return;
  node().SetActive(true);
}

void SettingsPanel::Close() { node().SetActive(false); }

// Asks about the whole hierarchy, so a panel under a hidden canvas counts as closed even when its
// own node is on.
bool SettingsPanel::IsOpen() const { return node().ActiveInHierarchy(); }

// The pointer leads into `rows`, so it holds only until that vector changes.
const SettingsPanel::RowView* SettingsPanel::Row(const std::string& name) const {
  for (const RowView& v : rows) {
    if (v.row.name == name) return &v;
  }
  return nullptr;
}

// A row's button comes through here too. The first row with the name wins, so names must be
// unique: a second row of the same name could not be reached, even by its own button.
bool SettingsPanel::Press(const std::string& name) {
  if (!IsOpen()) return false;
  for (RowView& v : rows) {
    if (v.row.name == name) {
      Activate(v);
      return true;
    }
  }
  return false;
}

// The new value of a switch is the opposite of what get returns now, not of what the knob shows. A
// row with nothing to call still gets the Refresh, which shows the result without waiting for the
// next Update.
void SettingsPanel::Activate(RowView& view) {
  if (view.row.kind == SettingsRow::Kind::Switch) {
    if (view.row.get && view.row.set) view.row.set(!view.row.get());
  } else if (view.row.run) {
    view.row.run();
  }
  Refresh();
}

void SettingsPanel::Refresh() {
  for (RowView& v : rows) {
    if (v.detail != nullptr && v.row.detail) {
      std::string text = v.row.detail();
      // Size and text change only when the text differs, since this runs on every Update. The
      // length counts bytes: 80 give 34 * 40 / 80 = 17, while 40 or fewer keep 34. The inner max
      // keeps an empty text from dividing by zero.
      if (v.detail->text != text) {
        // A long line (a folder's path) shrinks to stay on its row.
        v.detail->fontSize = kDetailFontSize * std::min(1.0f, kDetailChars / std::max(1.0f, float(text.size())));
        v.detail->text = std::move(text);
      }
    }
    // Details are handled above this skip because action and info rows have them too.
    if (v.row.kind != SettingsRow::Kind::Switch || !v.row.get) continue;
    const bool on = v.row.get();
    if (v.track != nullptr) v.track->color = on ? onColor : offColor;
    if (v.knob != nullptr) v.knob->anchoredPosition.x = on ? knobOnX : knobOffX;
  }
}

void SettingsPanel::OnEnable() {
  engine().SetWorldPaused(true);
  // Values may have changed while the panel was hidden, so they are read before it is first seen.
  Refresh();
}

void SettingsPanel::Update() {
  // Details change without a tap too (an import's answer, the storage's).
  Refresh();
  platform::Input& input = engine().input();
  if (input.BackPressed()) {
    // Consumed before closing, so that the same back press does not also act on what lies under
    // the panel.
    input.ConsumeBack();
    Close();
  }
}

void SettingsPanel::OnDisable() { engine().SetWorldPaused(false); }

// Points the copied rows at the clone's own elements; otherwise its Refresh would recolour and
// move the original's.
void SettingsPanel::OnCloned(const platform::CloneMap& map) {
  for (RowView& v : rows) {
    v.button = map.Map(v.button);
    v.track = map.Map(v.track);
    v.knob = map.Map(v.knob);
    v.detail = map.Map(v.detail);
  }
}

void SettingsButton::Update() {
  // The builder sets the icon only after AddComponent returns, so an earlier OnEnable finds it
  // null.
  if (soundOffIcon == nullptr) return;
  const game::PlayDataSP* store = game::PlayDataSP::control;
  // No store counts as sound off, matching what StoreSwitch shows in the panel.
  const bool off = store == nullptr || !store->soundOn;
  if (soundOffIcon->activeSelf() != off) soundOffIcon->SetActive(off);
}

void SettingsButton::OnCloned(const platform::CloneMap& map) { soundOffIcon = map.Map(soundOffIcon); }

SettingsPanel* BuildSettingsPanel(Layout& l, Node* canvas, std::vector<SettingsRow> rows) {
  const presentation::ScreensLook& look = l.look();
  Node* root = l.Fill(canvas, "Settings");
  // Switched off before the component is attached, so that OnEnable does not pause the world
  // during the build.
  root->SetActive(false);
  auto* panel = root->AddComponent<SettingsPanel>();
  panel->onColor = look.tickColor;

  // A tap outside the card closes the panel.
  Node* backdrop = l.Fill(root, "Backdrop");
  l.Image(backdrop, vec4(0.0f, 0.0f, 0.0f, 0.45f), 0.0f);
  backdrop->AddComponent<platform::UiButton>()->onClick = [panel] { panel->Close(); };

  // Five rows give 210 + 5 * 170 + 50 = 1110 units.
  const float height = kHeaderHeight + kRowPitch * static_cast<float>(rows.size()) + kBottomMargin;
  Node* card = l.Element(root, "Card", Anchor::Center, vec2(0.0f), vec2(kCardWidth, height));
  // Blocking touches keeps a tap between the rows from falling through to the backdrop and closing
  // the panel.
  l.Image(card, vec4(look.panelColor.r, look.panelColor.g, look.panelColor.b, 0.94f), 70.0f)->blocksTouches = true;
  auto* title = l.Text(l.Element(card, "Title", Anchor::Top, vec2(0.0f, -105.0f), vec2(560.0f, 110.0f)), "Settings",
                       78.0f, look.textColor);
  (void)title;
  Node* closeNode = nullptr;
  platform::UiButton* close = l.IconButton(card, "Close", Anchor::TopRight, vec2(-100.0f, -105.0f),
                                           l.Icon(presentation::pictures::CloseIcon, "close"), &closeNode);
  platform::Animator* closeAnim = l.Bump(closeNode);
  close->onPress = [closeAnim, closeNode] {
    closeAnim->SetTrigger("bump");
    EmitButtonSound(*closeNode);
  };
  close->onClick = [panel] { panel->Close(); };

  const vec4 rowColor(1.0f, 1.0f, 1.0f, 0.10f);
  for (size_t i = 0; i < rows.size(); ++i) {
    SettingsPanel::RowView view;
    view.row = std::move(rows[i]);
    // The row's pivot is its top edge, so y is where the row starts below the card's top: -210,
    // -380, -550 and so on.
    const float y = -kHeaderHeight - kRowPitch * static_cast<float>(i);
    Node* rowNode = l.Element(card, view.row.name.c_str(), Anchor::Top, vec2(0.0f, y),
                              vec2(kCardWidth - 80.0f, kRowHeight), vec2(0.5f, 1.0f));
    l.Image(rowNode, rowColor, 40.0f);
    view.button = rowNode->AddComponent<platform::UiButton>();
    const bool twoLines = static_cast<bool>(view.row.detail);
    // A detail line pushes the label up by 26 to make room. Without one, the label ends at 50 +
    // 480 = 530, short of the switch track, which starts at 780 - 45 - 150 = 585.
    auto* label = l.Text(l.Element(rowNode, "Label", Anchor::Left, vec2(50.0f, twoLines ? 26.0f : 0.0f),
                                   vec2(twoLines ? 700.0f : 480.0f, twoLines ? 80.0f : 110.0f), vec2(0.0f, 0.5f)),
                         view.row.label, 56.0f, look.textColor);
    label->alignment = platform::TextAlign::Left;
    if (twoLines) {
      view.detail = l.Text(l.Element(rowNode, "Detail", Anchor::Left, vec2(50.0f, -38.0f),
                                     vec2(kCardWidth - 180.0f, 56.0f), vec2(0.0f, 0.5f)),
                           "", kDetailFontSize, vec4(look.textColor.r, look.textColor.g, look.textColor.b, 0.75f));
      view.detail->alignment = platform::TextAlign::Left;
    }
    if (view.row.kind == SettingsRow::Kind::Switch) {
      Node* track =
          l.Element(rowNode, "Switch", Anchor::Right, vec2(-45.0f, 0.0f), vec2(150.0f, 80.0f), vec2(1.0f, 0.5f));
      view.track = l.Image(track, panel->offColor, 40.0f);
      // The knob starts at off whatever the value is; the Refresh in OnEnable puts it right.
      Node* knob = l.Element(track, "Knob", Anchor::Left, vec2(panel->knobOffX, 0.0f), vec2(64.0f));
      l.Image(knob, vec4(1.0f), 32.0f);
      view.knob = knob->GetComponent<platform::UiElement>();
    }
    if (view.row.kind == SettingsRow::Kind::Info) view.button->interactable = false;
    platform::Animator* anim = l.Bump(rowNode);
    view.button->onPress = [anim, rowNode] {
      anim->SetTrigger("bump");
      EmitButtonSound(*rowNode);
    };
    // The click captures the name, not the view's address: `view` is a local about to be moved,
    // and elements of `rows` move when push_back reallocates.
    const std::string name = view.row.name;
    view.button->onClick = [panel, name] { panel->Press(name); };
    panel->rows.push_back(std::move(view));
  }
  return panel;
}

platform::UiButton* BuildSettingsButton(Layout& l, Node* screen, Node** node) {
  Node* gear = nullptr;
  platform::UiButton* button = l.IconButton(screen, "SettingsButton", Anchor::TopRight, vec2(-40.0f, -95.0f),
                                            l.Icon(presentation::pictures::GearIcon, "gear"), &gear);
  // With the pivot in its top right corner, the gear's right edge sits 40 units inside the
  // screen's.
  gear->GetComponent<platform::UiElement>()->pivot = vec2(1.0f, 1.0f);
  gear->AddComponent<TopBlockMover>();
  platform::Animator* anim = l.Bump(gear);
  button->onPress = [anim, gear] {
    anim->SetTrigger("bump");
    EmitButtonSound(*gear);
  };

  // The sound-off badge at the gear's lower left.
  Node* badge = l.Element(gear, "SoundOff", Anchor::BottomLeft, vec2(-6.0f, -6.0f), vec2(76.0f));
  l.Image(badge, l.look().badgeColor, 38.0f);
  l.Image(l.Fill(badge, "Icon", vec2(14.0f)), vec4(1.0f), 0.0f,
          l.Icon(presentation::pictures::SoundOffIcon, "sound off"));
  gear->AddComponent<SettingsButton>()->soundOffIcon = badge;
  *node = gear;
  return button;
}

}  // namespace sb::screens
