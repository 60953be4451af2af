/*
 * Switches the end screen's two controls, either on after a delay or between taking and ignoring
 * touches.
 */
#include "screens/screen_out.h"

#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_button.h"

namespace sb::screens {

void ScreenOut::OnCloned(const platform::CloneMap& map) {
  panelTouchGO = map.Map(panelTouchGO);
  continueGO = map.Map(continueGO);
}

void ScreenOut::WaitAndTurnOnContinue() {
  // The pointers are tested when the wait ends, not when the routine starts.
  StartRoutine(platform::Routine().WaitSeconds(0.75f).Then([this] {
    if (panelTouchGO != nullptr) panelTouchGO->SetActive(true);
    if (continueGO != nullptr) continueGO->SetActive(true);
  }));
}

void ScreenOut::SetControlsInteractable(bool on) {
  for (platform::Node* n : {panelTouchGO, continueGO}) {
    if (n == nullptr) continue;
    // A node without a button is skipped.
    if (auto* b = n->GetComponent<platform::UiButton>()) b->interactable = on;
  }
}

}  // namespace sb::screens
