#pragma once
// ScreenIn: the start screen. Each time it is shown it writes the stored
// level number in plain digits ("7"); while shown it bumps the invitation to
// tap every invitePeriod seconds. Its play control (a tap anywhere on the
// screen) is bound by the scene builder. During a try of an edited level
// it shows tryCaption and no number, and hides the controls that lead
// elsewhere (the level grid, the editor).

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace sb::platform {
class Animator;
class Node;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

class ScreenIn : public platform::ComponentOf<ScreenIn> {
 public:
  /// The level number.
  platform::UiText* levelNbTxt = nullptr;
  /// The caption before it, its text, and its text during a try.
  platform::UiText* captionTxt = nullptr;
  std::string caption;
  std::string tryCaption = "TRY";
  /// Shown except during a try.
  std::vector<platform::Node*> notInTry;
  /// The invitation's animator (optional).
  platform::Animator* inviteAnim = nullptr;
  /// Seconds between two bumps of the invitation.
  float invitePeriod = 1.6f;

  void OnEnable() override;
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;

 private:
  float sinceBump_ = 0.0f;
};

}  // namespace sb::screens
