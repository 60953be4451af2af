/*
 * Switches screens by turning their nodes on and off. A full switch first stops pending routines,
 * then hides the four screens, then shows its own, so two never overlap. A win instead starts the
 * iris, aims the camera at its holes and leaves the end screen to a delayed routine. The level
 * grid and the start screen swap places without touching routines.
 */
#include "screens/ui_manager.h"

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/camera_controller.h"
#include "presentation/diaphragm.h"
#include "presentation/win_framing.h"
#include "screens/screen_in_game.h"
#include "screens/screen_out.h"

namespace sb::screens {
namespace {

// A link left null or a node already destroyed is skipped, so callers need no checks.
void SetActive(platform::Node* n, bool on) {
  if (n != nullptr && !n->destroyed()) n->SetActive(on);
}

bool Shown(const platform::Node* n) { return n != nullptr && platform::IsShownOnCanvas(*n); }

}  // namespace

void UIManager::HideAllScreens() {
  SetActive(screenInGO, false);
  SetActive(screenInGameGO, false);
  SetActive(screenOutGO, false);
  SetActive(screenLevelsGO, false);
}

void UIManager::SetScreenIn() {
  StopAllRoutines();
  HideAllScreens();
  SetActive(screenInGO, true);
}

void UIManager::SetScreenInGame() {
  StopAllRoutines();
  HideAllScreens();
  SetActive(screenInGameGO, true);
}

// AnimatePart1 must run before FrameHoles, which gives up when there are no hole boxes. The
// controls are enabled again here because SetScreenOutPart2 turns them off.
void UIManager::SetScreenOutPart1() {
  StopAllRoutines();
  HideAllScreens();
  if (diaphragm != nullptr) diaphragm->AnimatePart1();
  FrameHoles();
  if (screenOut != nullptr) screenOut->SetControlsInteractable(true);
  // A switch that stops the routines within the delay drops this step, so the end screen cannot
  // appear over a new level.
  StartRoutine(platform::Routine().WaitSeconds(kEndScreenDelay).Then([this] { SetActive(screenOutGO, true); }));
}

void UIManager::FrameHoles() {
  platform::Camera* cam = platform::Camera::Main();
  if (cameraController == nullptr || diaphragm == nullptr || cam == nullptr || screenOut == nullptr ||
      screenOut->continueGO == nullptr || diaphragm->HoleBoxes().empty()) {
    return;
  }
  const platform::Canvas* canvas = platform::FindCanvas(*screenOut->continueGO);
  const std::optional<platform::UiFrame> button = platform::ComputeFrame(*screenOut->continueGO);
  if (canvas == nullptr || !button) return;
  // The free room in pixels (origin at the bottom left), then on the level's
  // plane as the camera sees it now.
  const float k = canvas->ScaleFactor();
  const platform::Screen& screen = engine().screen();
  const vec2 lo(kHoleMargin * k);
  // Canvas units times k give pixels: with k = 0.5, a screen 540 pixels wide and a button bottom
  // at 400 units, the room runs from (15, 15) to (525, 185).
  const vec2 hi(static_cast<float>(screen.width) - kHoleMargin * k, (button->CanvasBounds().min.y - kHoleMargin) * k);
  // A button whose lower edge is at 60 units or less leaves no height, and the camera then stays
  // put.
  if (!(hi.x > lo.x && hi.y > lo.y)) return;
  // The level's plane is z = 0, so a camera at z = -10 gives a depth of 10.
  const float depth = -cam->node().WorldPosition().z;
  const auto onPlane = [cam, depth](vec2 p0, vec2 p1) {
    const vec3 a = cam->ScreenToWorldPoint(vec3(p0, depth));
    const vec3 b = cam->ScreenToWorldPoint(vec3(p1, depth));
    return presentation::WorldBox{glm::min(vec2(a), vec2(b)), glm::max(vec2(a), vec2(b))};
  };
  const presentation::WorldBox room = onPlane(lo, hi);
  const presentation::WorldBox seen =
      onPlane(vec2(0.0f), vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
  cameraController->Frame(presentation::FrameWin(diaphragm->HoleBoxes(), room, seen, cameraController->Centre(),
                                                 {kMaxFrameScale, kMaxRevealScale}));
}

void UIManager::SetScreenOutPart2() {
  if (screenOut != nullptr) screenOut->SetControlsInteractable(false);
  if (diaphragm != nullptr) diaphragm->AnimatePart2();
}

void UIManager::ShowBlobCounter() { SetActive(blobCounterGO, true); }

void UIManager::HideBlobCounter() { SetActive(blobCounterGO, false); }

void UIManager::TakeHint() {
  if (screenInGame != nullptr) screenInGame->TakeHint();
}

void UIManager::ShowLevels() {
  // Without the start screen on show nothing happens, so the grid cannot open over a level or the
  // end screen.
  if (!Shown(screenInGO) || screenLevelsGO == nullptr) return;
  SetActive(screenInGO, false);
  SetActive(screenLevelsGO, true);
}

void UIManager::HideLevels() {
  if (!Shown(screenLevelsGO)) return;
  SetActive(screenLevelsGO, false);
  SetActive(screenInGO, true);
}

void UIManager::HideScreens() {
  StopAllRoutines();
  HideAllScreens();
}

bool UIManager::Back() {
  if (!Shown(screenLevelsGO)) return false;
  HideLevels();
  return true;
}

void UIManager::Update() {
  platform::Input& input = engine().input();
  // The press is consumed only when it closed the grid; otherwise it stays for other readers.
  if (input.BackPressed() && Back()) input.ConsumeBack();
}

std::string UIManager::CurrentScreen() const {
  if (Shown(screenLevelsGO)) return "levels";
  if (screenInGO != nullptr && platform::IsShownOnCanvas(*screenInGO)) return "start";
  if (screenInGameGO != nullptr && platform::IsShownOnCanvas(*screenInGameGO)) return "ingame";
  if (screenOutGO != nullptr && platform::IsShownOnCanvas(*screenOutGO)) return "end";
  return "none";
}

game::ScreenFlow::HintButtonState UIManager::HintButton() const {
  HintButtonState s;
  if (screenInGame == nullptr) return s;
  const platform::Node* button = screenInGame->hintButton;
  s.visible = button != nullptr && platform::IsShownOnCanvas(*button);
  const platform::UiText* count = screenInGame->hintNbTxt;
  // The count keeps its default while its text is hidden.
  if (count != nullptr && Shown(&count->node())) s.count = count->text;
  s.videoIcon = Shown(screenInGame->hintVideoIcon);
  s.tickIcon = Shown(screenInGame->hintTickIcon);
  return s;
}

}  // namespace sb::screens
