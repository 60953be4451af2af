#pragma once
// The presentation's part of the play scene: the looks of the bodies (blob
// and rigid renderers on the templates, obstacle displays), the camera
// setting and controller, the iris and the screens with their controls
// (which call the controller's operations: Master::Play, Hint, Reset, Skip,
// Next). BuildPlayScene calls it once every game manager and template
// exists and before any frame runs.

#include <string>

#include "app/scene_refs.h"

namespace sb::app {

/// Builds the presentation into refs.engine's scene and sets
/// refs.cameraController, refs.diaphragm and refs.uiManager (each may stay
/// null). A missing or wrong value in the scene file gives false and a
/// message naming the key in *error.
bool BuildPresentationParts(SceneRefs& refs, std::string* error);

}  // namespace sb::app
