/*
 * Activates the touch panel and the continue object 0.75 seconds after being asked, skipping
 * either when null; cloning points both at the clone's own objects.
 */
#include "presentation/ui/screen_out.h"

#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"

namespace sb::presentation::ui {

void ScreenOut::OnCloned(const platform::CloneMap& map) {
  panelTouchGO = map.Map(panelTouchGO);
  continueGO = map.Map(continueGO);
}

void ScreenOut::WaitAndTurnOnContinue() {
  StartRoutine(platform::Routine().WaitSeconds(0.75f).Then([this] {
    if (panelTouchGO != nullptr) panelTouchGO->SetActive(true);
    if (continueGO != nullptr) continueGO->SetActive(true);
  }));
}

}  // namespace sb::presentation::ui
