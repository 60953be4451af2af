/*
 * Sets the in-game screen's texts and hint badge from the play data and the current level when it
 * is enabled. OnEnable picks the count or the video icon, TakeHint replaces either with the tick,
 * and ButtonBump plays a button's animation.
 */
#include "screens/screen_in_game.h"

#include "game/play_data.h"
#include "level/level_manager.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_graphic.h"
#include "screens/shown_level.h"

namespace sb::screens {
namespace {

void SetActive(platform::Node* n, bool on) {
  if (n != nullptr) n->SetActive(on);
}

platform::Node* NodeOf(platform::UiText* t) { return t != nullptr ? &t->node() : nullptr; }

}  // namespace

void ScreenInGame::OnEnable() {
  const game::PlayDataSP* store = game::PlayDataSP::control;
  if (levelTxt != nullptr && store != nullptr) levelTxt->text = levelPrefix + std::to_string(ShownLevel());
  // Runs after the numbered title so that a try's title wins, even with no store.
  if (levelTxt != nullptr && InTry()) levelTxt->text = TryTitle();

  const auto& data = level::LevelManager::data;
  if (data != nullptr && data->gameType == GameType::Descent) {
    SetActive(hintButton, false);
    return;
  }
  SetActive(hintButton, true);
  // Clears the whole badge first, since TakeHint may have left the tick on.
  SetActive(NodeOf(hintNbTxt), false);
  SetActive(hintVideoIcon, false);
  SetActive(hintTickIcon, false);
  // Without a store the count is unknown, so the button shows the video icon.
  if (store != nullptr && store->nbHint > 0) {
    if (hintNbTxt != nullptr) hintNbTxt->text = std::to_string(store->nbHint);
    SetActive(NodeOf(hintNbTxt), true);
  } else {
    SetActive(hintVideoIcon, true);
  }
}

void ScreenInGame::TakeHint() {
  SetActive(NodeOf(hintNbTxt), false);
  SetActive(hintVideoIcon, false);
  SetActive(hintTickIcon, true);
}

void ScreenInGame::ButtonBump(int index) {
  if (index < 0 || static_cast<size_t>(index) >= anim.size()) return;
  if (platform::Animator* a = anim[static_cast<size_t>(index)]) a->SetTrigger("bump");
}

void ScreenInGame::OnCloned(const platform::CloneMap& map) {
  hintButton = map.Map(hintButton);
  hintNbTxt = map.Map(hintNbTxt);
  hintVideoIcon = map.Map(hintVideoIcon);
  hintTickIcon = map.Map(hintTickIcon);
  levelTxt = map.Map(levelTxt);
  for (auto& a : anim) a = map.Map(a);
}

}  // namespace sb::screens
