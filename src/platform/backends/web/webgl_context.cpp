/*
 * Creates the context, makes it current and then switches on a short list of extensions, giving up
 * at the first of the two opening steps that fails.
 */
#include "platform/backends/web/webgl_context.h"

#include <initializer_list>

namespace sb::platform {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateGameWebGlContext(const char* canvas) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  // The canvas may be cleared once shown, so pixels must be read back in the frame that drew them.
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;
  attrs.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attrs);
  if (context <= 0) return context;
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    // The caller never receives this handle, so it is released here.
    emscripten_webgl_destroy_context(context);
    return 0;
  }
  for (const char* extension :
       {"EXT_color_buffer_float", "EXT_color_buffer_half_float", "EXT_float_blend", "OES_texture_float_linear"}) {
    // The result is ignored: a valid handle does not prove that these extensions exist.
    emscripten_webgl_enable_extension(context, extension);
  }
  return context;
}

}  // namespace sb::platform
