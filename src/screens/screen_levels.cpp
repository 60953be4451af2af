/*
 * Shows which catalogue levels are open by comparing each cell's level with the stored one.
 * OnEnable reads the goals on its first run, then restyles every cell; OpenCount applies the same
 * IsOpen test without touching the cells.
 */
#include "screens/screen_levels.h"

#include "game/play_data.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"

namespace sb::screens {
namespace {

// Without a store this is 0, and IsOpen then holds for no cell.
int StoredLevel() { return game::PlayDataSP::control != nullptr ? game::PlayDataSP::control->level : 0; }

}  // namespace

void ScreenLevels::ReadGoals() {
  goalsRead_ = true;
  for (Cell& c : cells) {
    const std::optional<GameType> goal = goalOf ? goalOf(c.level) : std::nullopt;
    c.hasGoal = goal.has_value();
    // The GameType value is the index, so goalIcons must be in the enum's order.
    if (goal && c.goalImage != nullptr) c.goalImage->sprite = goalIcons[static_cast<size_t>(*goal)];
  }
}

void ScreenLevels::OnEnable() {
  if (!goalsRead_) ReadGoals();
  const int stored = StoredLevel();
  for (Cell& c : cells) {
    const bool open = IsOpen(c.level, stored);
    if (c.button != nullptr) c.button->interactable = open;
    if (c.background != nullptr) c.background->color = open ? openColor : lockedColor;
    // A stored level of 3 opens cells 1 to 3; an open cell whose goal did not read shows neither
    // icon.
    if (c.goalIcon != nullptr) c.goalIcon->SetActive(open && c.hasGoal);
    if (c.lockIcon != nullptr) c.lockIcon->SetActive(!open);
    if (c.number != nullptr) c.number->color.a = open ? 1.0f : 0.55f;
  }
}

int ScreenLevels::OpenCount() const {
  int n = 0;
  const int stored = StoredLevel();
  for (const Cell& c : cells) n += IsOpen(c.level, stored) ? 1 : 0;
  return n;
}

void ScreenLevels::OnCloned(const platform::CloneMap& map) {
  for (Cell& c : cells) {
    c.button = map.Map(c.button);
    c.background = map.Map(c.background);
    c.number = map.Map(c.number);
    c.goalIcon = map.Map(c.goalIcon);
    c.goalImage = map.Map(c.goalImage);
    c.lockIcon = map.Map(c.lockIcon);
  }
}

}  // namespace sb::screens
