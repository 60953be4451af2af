#pragma once
// Renderable: the base of everything the renderer draws. Each frame the
// renderer draws every active and enabled renderable, ordered by
// `sortingOrder`, then from far to near (larger world z first: the camera
// looks along +z), then in creation order. Blending is on, depth testing off.

#include <memory>

#include "platform/gpu/material.h"
#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Gpu;

struct RenderContext {
  Gpu& gpu;
  mat4 viewProjection;
  vec3 cameraPosition;
  int screenWidth;
  int screenHeight;
};

class Renderable : public Component {
 public:
  std::shared_ptr<Material> material;
  int sortingOrder = 0;

  /// Draws this object; the material is bound by the implementation.
  virtual void Draw(RenderContext& ctx) = 0;

 protected:
  /// Binds pass 0 of `mat` and sets the per-object uniforms "_ObjectToWorld",
  /// "_ViewProj" and "_CameraPos". False when the material is invalid.
  bool BindMaterial(const Material& mat, const mat4& objectToWorld, RenderContext& ctx) const;
};

}  // namespace sb::platform
