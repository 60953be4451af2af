/*
 * Fills in the start screen's texts and hides some nodes for a try when it is enabled, then
 * triggers the invitation's bump from a timer in Update.
 */
#include "screens/screen_in.h"

#include <string>

#include "game/play_data.h"
#include "platform/engine.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_graphic.h"
#include "screens/shown_level.h"

namespace sb::screens {

void ScreenIn::OnEnable() {
  sinceBump_ = 0.0f;
  const bool trying = InTry();
  for (platform::Node* n : notInTry) {
    if (n != nullptr) n->SetActive(!trying);
  }
  if (captionTxt != nullptr) captionTxt->text = trying ? tryCaption : caption;
  if (levelNbTxt == nullptr) return;
  const int level = ShownLevel();
  // A level of 0 or less leaves the number blank, as does a try.
  levelNbTxt->text = level > 0 && !trying ? std::to_string(level) : std::string();
}

void ScreenIn::Update() {
  if (inviteAnim == nullptr || invitePeriod <= 0.0f) return;
  sinceBump_ += engine().time().deltaTime;
  if (sinceBump_ >= invitePeriod) {
    // Starting again from zero drops any overshoot, so a long frame gives one bump, not several.
    sinceBump_ = 0.0f;
    inviteAnim->SetTrigger("bump");
  }
}

void ScreenIn::OnCloned(const platform::CloneMap& map) {
  levelNbTxt = map.Map(levelNbTxt);
  captionTxt = map.Map(captionTxt);
  for (platform::Node*& n : notInTry) n = map.Map(n);
  inviteAnim = map.Map(inviteAnim);
}

}  // namespace sb::screens
