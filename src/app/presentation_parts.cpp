// Where the presentation's part of the play scene is built (see
// presentation_parts.h): the presentation's builder (presentation_scene.h)
// dresses the templates, builds the camera controller, the iris and the
// screens, and fills in the three presentation fields of SceneRefs.

#include "app/presentation_parts.h"

#include "app/presentation_scene.h"

namespace sb::app {

bool BuildPresentationParts(SceneRefs& refs, std::string* error) {
  return BuildPresentationScene(refs, error).has_value();
}

}  // namespace sb::app
