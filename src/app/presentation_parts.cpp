// Where the presentation's part of the play scene is built (see
// presentation_parts.h). The presentation (blob and rigid renderers, camera
// controller, iris, screens) fills this in; until it does, the scene has no
// renderers on its bodies, no camera follow, no iris and no screens, and the
// game skips every call to them (the three presentation fields of SceneRefs
// stay null).

#include "app/presentation_parts.h"

namespace sb::app {

bool BuildPresentationParts(SceneRefs& /*refs*/, std::string* /*error*/) { return true; }

}  // namespace sb::app
