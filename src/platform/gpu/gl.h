#pragma once
// The one include for OpenGL ES 3.0 / WebGL2. Both the native Mesa libraries
// and Emscripten provide these headers; no backend-specific header is needed.
#include <GLES3/gl3.h>
