#pragma once
// ScreenInGame: the in-game screen with its restart, hint and skip buttons.
// Each time it is shown it sets up the hint button: none in Descent levels;
// otherwise the count of free hints while there are any, or the video icon
// when none is left. TakeHint turns the button to its tick, which stays
// until the screen is shown again (a restart does not show it again; the
// next Play does). Each button bumps when pressed (ButtonBump with its
// index in `anim`); what it does on release is bound by the scene builder.

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace sb::platform {
class Animator;
class Node;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

class ScreenInGame : public platform::ComponentOf<ScreenInGame> {
 public:
  platform::Node* hintButton = nullptr;
  /// The free-hint count on the button.
  platform::UiText* hintNbTxt = nullptr;
  platform::Node* hintVideoIcon = nullptr;
  platform::Node* hintTickIcon = nullptr;
  /// The in-game buttons' animators, by button index.
  std::vector<platform::Animator*> anim;
  /// The level's name on the top block (optional): levelPrefix + number.
  platform::UiText* levelTxt = nullptr;
  std::string levelPrefix = "Level ";

  /// Sets up the hint button (and the level text).
  void OnEnable() override;
  void OnCloned(const platform::CloneMap& map) override;
  /// The hint has been taken: the tick replaces the count and the icon.
  void TakeHint();
  /// Plays "bump" on anim[index]; an index outside the array is ignored.
  void ButtonBump(int index);
};

}  // namespace sb::screens
