/*
 * Opens an OpenGL ES 3.0 context without a window, on Mesa's surfaceless EGL platform, with an
 * RGBA8 framebuffer in place of the screen. Create makes both and leaves the context current on
 * the calling thread; AttachTo then gives the framebuffer to the engine, and ReadScreen copies its
 * pixels back. ReadScreen and the destructor's deletions call GL directly, so they need that
 * context current.
 */
#include "platform/backends/headless/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stdlib.h>

#include "platform/engine.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/gpu.h"

namespace sb::platform {

struct HeadlessGl::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

// Call before the first Create, since the variable is read only once. A value already in the
// environment is kept.
void HeadlessGl::DrawOnOneThread() {
  // Mesa's llvmpipe reads it when its first screen is made; 0 rasterizes on
  // the calling thread.
  ::setenv("LP_NUM_THREADS", "0", /*overwrite=*/0);
}

std::unique_ptr<HeadlessGl> HeadlessGl::Create(int width, int height, std::string* error) {
  auto fail = [error](const char* msg) -> std::unique_ptr<HeadlessGl> {
    if (error) *error = msg;
    return nullptr;
  };
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return fail("EGL lacks eglGetPlatformDisplayEXT (install libegl-mesa0)");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no EGL surfaceless display (install libegl-mesa0 libgl1-mesa-dri)");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed on the surfaceless platform");
  eglBindAPI(EGL_OPENGL_ES_API);
  EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(display, configAttribs, &config, 1, &count);
  EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // Without a matching config the context is made with none, which is enough here because no EGL
  // surface is ever drawn to.
  EGLContext context =
      eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    return fail("cannot create an OpenGL ES 3.0 context");
  }
  // With no surface bound there is no usable default framebuffer, hence the one built below.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    return fail("cannot make the surfaceless context current");
  }
  std::unique_ptr<HeadlessGl> gl(new HeadlessGl());
  // Set before the framebuffer is built: from here on the destructor releases the context, also
  // when the completeness check below returns early.
  gl->egl_ = std::make_unique<Egl>();
  gl->egl_->display = display;
  gl->egl_->context = context;
  gl->width_ = width;
  gl->height_ = height;
  GLuint fbo = 0, rb = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return fail("offscreen screen framebuffer incomplete");
  gl->fbo_ = fbo;
  gl->colour_ = rb;
  return gl;
}

HeadlessGl::~HeadlessGl() {
  if (!egl_) return;
  // The GL objects go first, while their context is still current.
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(egl_->display, egl_->context);
  // The display stays initialised: Mesa shares it between contexts of a
  // process, and terminating it under a later context breaks that context.
}

std::vector<uint8_t> HeadlessGl::ReadScreen() const {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    // GL returns the bottom row first, so rows are copied in reverse. At height 3, y = 0 takes row
    // 2 and y = 2 takes row 0.
    std::copy(bottomUp.begin() + static_cast<long>(row * (height_ - 1 - y)),
              bottomUp.begin() + static_cast<long>(row * (height_ - y)), topDown.begin() + static_cast<long>(row * y));
  }
  return topDown;
}

// The engine receives only the framebuffer's name; this object still deletes it, so it must
// outlive the engine's drawing. AttachGpu comes first because gpu() is used right after.
void HeadlessGl::AttachTo(Engine& engine) const {
  engine.AttachGpu();
  engine.gpu()->SetScreenFramebuffer(fbo_, width_, height_);
}

}  // namespace sb::platform
