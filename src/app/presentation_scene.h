#pragma once
// The presentation's part of the play scene: everything the player sees
// besides the terrain. BuildPlayScene calls BuildPresentationScene once
// every game manager and template exists and before any frame runs. It
//   - dresses the templates: blob renderers with body meshes and eyes, rigid
//     renderers, obstacle displays, the zone outlines' and hint strokes'
//     shaders and pictures, the Descent counter's plaque;
//   - builds the camera setting and controller, the iris and the screens,
//     whose controls call the controller (Master::Play, Hint, Reset, Skip,
//     Next);
//   - sets refs.cameraController, refs.diaphragm and refs.uiManager, which
//     the play scene then links into the controller and the goals, and
//     refs.settingsPanel.
// Its values are the "looks", "camera", "iris" and "screens" keys of
// content/scene.json (presentation/presentation_config.h).

#include <optional>
#include <string>

#include "app/scene_refs.h"
#include "presentation/presentation_config.h"
#include "presentation/world_looks.h"
#include "screens/screens_builder.h"

namespace sb::app {

/// What was built, for tests and tools.
struct PresentationScene {
  presentation::PresentationConfig config;
  presentation::WorldLooks world;
  screens::Screens screens;
};

/// Builds the presentation into refs.engine's scene (see the file comment).
/// Bad content (a refused key, a shader that does not compile) gives nullopt
/// and a message naming the file and place in *error.
std::optional<PresentationScene> BuildPresentationScene(SceneRefs& refs, std::string* error);

}  // namespace sb::app
