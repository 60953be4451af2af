#pragma once
// The WebGL2 context of a page's canvas, made as the game needs it: no alpha,
// depth, stencil or multisampling in the canvas (the game draws its own
// targets), and only the extensions that OpenGL ES 3.0 code may rely on
// (float colour buffers, blending and filtering of float textures). Enabling
// every extension the browser offers costs a large part of the start-up on
// some browsers, and the game calls none of the others. The game's page host
// and the web step benchmark both make their context here.

#include <emscripten/html5.h>

namespace sb::platform {

/// A WebGL2 context on `canvas` (a CSS selector such as "#canvas"), made
/// current; a handle <= 0 when the browser offers none.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateGameWebGlContext(const char* canvas);

}  // namespace sb::platform
