#pragma once
// ScreenIn: the start screen. Each time it is shown it writes the stored
// level number in plain digits ("7"); while shown it bumps the invitation to
// tap every invitePeriod seconds. Its play control (a tap anywhere on the
// screen) is bound by the scene builder.

#include "platform/scene/component.h"

namespace sb::platform {
class Animator;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

class ScreenIn : public platform::ComponentOf<ScreenIn> {
 public:
  /// The level number.
  platform::UiText* levelNbTxt = nullptr;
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
