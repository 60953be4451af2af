#include "screens/screen_in.h"

#include <string>

#include "game/play_data.h"
#include "platform/engine.h"
#include "platform/scene/clone_map.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_graphic.h"
#include "screens/shown_level.h"

namespace sb::screens {

void ScreenIn::OnEnable() {
  sinceBump_ = 0.0f;
  if (levelNbTxt == nullptr) return;
  const int level = ShownLevel();
  levelNbTxt->text = level > 0 ? std::to_string(level) : std::string();
}

void ScreenIn::Update() {
  if (inviteAnim == nullptr || invitePeriod <= 0.0f) return;
  sinceBump_ += engine().time().deltaTime;
  if (sinceBump_ >= invitePeriod) {
    sinceBump_ = 0.0f;
    inviteAnim->SetTrigger("bump");
  }
}

void ScreenIn::OnCloned(const platform::CloneMap& map) {
  levelNbTxt = map.Map(levelNbTxt);
  inviteAnim = map.Map(inviteAnim);
}

}  // namespace sb::screens
