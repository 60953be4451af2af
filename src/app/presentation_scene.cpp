/*
 * Dresses the templates the play scene has made and builds the screens over them. The function
 * gathers links from SceneRefs into WorldParts, has the world looks built from them, wraps
 * Master's operations as screen controls and passes those to BuildScreens. The results go back
 * into SceneRefs for the caller to link. The callbacks capture their pointers here, so the
 * controller, goals and level manager have to exist first.
 */
#include "app/presentation_scene.h"

#include "level/level_manager.h"

#include "game/game_fit.h"
#include "game/master.h"
#include "physics/physics_manager.h"
#include "screens/ui_manager.h"

namespace sb::app {

std::optional<PresentationScene> BuildPresentationScene(SceneRefs& refs, std::string* error) {
  if (refs.engine == nullptr || refs.sceneFile == nullptr) {
    if (error != nullptr) *error = "presentation: the play scene has no engine or scene file yet";
    return std::nullopt;
  }
  platform::Engine& engine = *refs.engine;
  auto config = presentation::ParsePresentationConfig(*refs.sceneFile, refs.sceneFileName, error);
  if (!config) return std::nullopt;

  presentation::WorldParts parts;
  parts.blobTemplates = refs.blobTemplates;
  parts.rigidTemplates = refs.rigidTemplates;
  parts.obstacleTemplates = refs.obstacleTemplates;
  parts.strokeTemplate = refs.strokeTemplate;
  parts.zoneLineTemplate = refs.zoneLineTemplate;
  // This is the address of the goal's own array, not a copy, so the looks work on the same
  // materials as the goal.
  parts.zoneMats = refs.fit != nullptr ? &refs.fit->lRMats : nullptr;
  if (game::Game_Fit* fit = refs.fit) {
    // The colour is looked up at each call, so it follows the goal's current zones. The negative
    // test comes first, because the cast would turn -1 into a huge index; with three zones, index
    // 3 gives nullopt.
    parts.zoneColor = [fit](int index) -> std::optional<ElementColor> {
      if (index < 0 || static_cast<size_t>(index) >= fit->zonesColor.size()) return std::nullopt;
      return fit->zonesColor[static_cast<size_t>(index)];
    };
  }
  parts.blobCounterNode = refs.blobCounterGO;
  parts.cameraNode = refs.cameraNode;
  auto world = presentation::BuildWorldLooks(engine, *config, parts, error);
  if (!world) return std::nullopt;
  // New obstacle templates (none were given) go to the world.
  for (size_t k = 0; k < 2; ++k) {
    // This test has to come before refs is overwritten below, since the old null is the only sign
    // that the template is new.
    if (refs.obstacleTemplates[k] == nullptr && refs.physicsManager != nullptr) {
      refs.physicsManager->obstacleTemplate[k] = parts.obstacleTemplates[k];
    }
    refs.obstacleTemplates[k] = parts.obstacleTemplates[k];
  }

  // Each control calls one operation of the controller.
  game::Master* master = refs.master;
  // Turns a member function of Master into a plain callback. The pointer is captured now, and a
  // null one makes the callback do nothing.
  auto op = [master](void (game::Master::*f)()) -> std::function<void()> {
    return [master, f] {
      if (master != nullptr) (master->*f)();
    };
  };
  screens::ScreenControls controls;
  controls.play = op(&game::Master::Play);
  controls.hint = op(&game::Master::Hint);
  controls.reset = op(&game::Master::Reset);
  controls.skip = op(&game::Master::Skip);
  controls.next = op(&game::Master::Next);
  if (refs.openEditor != nullptr) {
    controls.openEditor = [open = refs.openEditor] {
      // The inner function is tested at each press: it stays empty until the editor is built, and
      // calling an empty std::function throws.
      if (*open) (*open)();
    };
  }
  controls.chooseLevel = [master](int level) { return master != nullptr && master->ChooseLevel(level); };
  level::LevelManager* levels = refs.levelManager;
  if (levels != nullptr) controls.nbLevels = static_cast<int>(levels->levelName.size());
  controls.goalOf = [levels](int level) -> std::optional<GameType> {
    // A missing manager is given index -1, so it leaves by the same test as a level outside the
    // catalogue.
    const int index = levels != nullptr ? levels->CatalogueIndex(level) : -1;
    if (index < 0) return std::nullopt;
    const level::LevelResult record = levels->Record(levels->levelName[static_cast<size_t>(index)]);
    if (!record.ok()) return std::nullopt;
    return record.level->gameType;
  };
  screens::Screens screens =
      screens::BuildScreens(engine, config->screens, controls, world->diaphragm, refs.blobCounterGO);
  if (screens.uiManager != nullptr) screens.uiManager->cameraController = world->cameraController;

  // Reached only after the looks and screens are built, so a failed build leaves these four fields
  // as they were.
  refs.cameraController = world->cameraController;
  refs.diaphragm = world->diaphragm;
  refs.uiManager = screens.uiManager;
  refs.settingsPanel = screens.settingsPanel;

  PresentationScene out;
  // Copied out because the caller still needs the screens' look for the editor after this
  // function's config is gone.
  out.config = *config;
  out.world = *world;
  out.screens = screens;
  return out;
}

}  // namespace sb::app
