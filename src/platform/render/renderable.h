#pragma once
// Renderable: the base of everything the renderer draws. Each frame the
// renderer draws every active and enabled renderable, ordered by
// `sortingOrder`, then from far to near (larger world z first: the camera
// looks along +z), then in creation order. Blending is on, depth testing off.
//
// Objects off the screen: the world renderables (meshes, sprites, lines,
// texts) skip their draw call when their geometry's box lies wholly beyond an
// edge of the screen (RenderContext::OutsideScreen). Every world shader
// places a vertex at _ViewProj * _ObjectToWorld * a_position, so such a draw
// would colour nothing; skipping it saves the driver's per-draw work (a
// Descent shaft holds many blobs out of view). A shader that moved vertices
// beyond the mesh would need its renderable to draw always.

#include <memory>
#include <string>

#include "platform/gpu/material.h"
#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Gpu;
class Renderer;

struct RenderContext {
  Gpu& gpu;
  mat4 viewProjection;
  vec3 cameraPosition;
  int screenWidth;
  int screenHeight;
  /// The renderer drawing this frame: built-in materials, white texture,
  /// fonts. Null in contexts made outside the renderer; see ResolveRenderer.
  Renderer* renderer = nullptr;

  /// `renderer`, or the running engine's when the context has none.
  Renderer* ResolveRenderer() const;

  /// World units covered by one screen pixel around world point `p` (for
  /// antialiasing); 0 when `p` is behind the camera.
  float WorldUnitsPerPixel(vec3 p) const;

  /// True when the box lo..hi of an object's own space, placed by
  /// `objectToWorld`, lies wholly beyond one edge of the screen (by more than
  /// a small margin), so that drawing it would colour no pixel. False when
  /// in doubt: a box reaching behind the camera, or one that is not finite.
  bool OutsideScreen(const mat4& objectToWorld, vec3 lo, vec3 hi) const;
};

/// The texture unit that carries an object's own texture ("_MainTex" of a
/// sprite, the glyph atlas of a text), past the units materials assign.
inline constexpr int kObjectTextureUnit = 15;

/// Binds `texture` to kObjectTextureUnit as the sampler `uniform` of the
/// bound `shader` (nothing when the shader lacks it).
void BindObjectTexture(const Shader& shader, const std::string& uniform, const Texture& texture);

/// Binds pass 0 of `mat` with the per-object uniforms "_ObjectToWorld",
/// "_ViewProj", "_CameraPos" and, when given, "_MainTex". False when the
/// material is invalid.
bool BindObjectMaterial(const Material& mat, const mat4& objectToWorld, const mat4& viewProjection, vec3 cameraPosition,
                        const Texture* mainTexture = nullptr);

class Mesh;
class Texture;

/// What an object draws, for drawing it together with its neighbours in the
/// drawing order (see Renderable::Batch): its material, its own texture
/// ("_MainTex", or none), placement and mesh. No mesh: it draws nothing this
/// frame.
struct BatchPart {
  const Material* material = nullptr;
  const Texture* texture = nullptr;
  mat4 objectToWorld{1.0f};
  Mesh* mesh = nullptr;
};

class Renderable : public Component {
 public:
  std::shared_ptr<Material> material;
  int sortingOrder = 0;

  /// Draws this object; the material is bound by the implementation.
  virtual void Draw(RenderContext& ctx) = 0;
  /// Objects that draw one mesh with their material and nothing else per
  /// object (no uniform of their own) fill `part` and return true; the
  /// renderer then draws neighbours in the drawing order that share the
  /// material and texture in one call (MeshBatch), when the material's
  /// shader takes a batch, and calls Draw otherwise. False (the default):
  /// the object always draws itself.
  virtual bool Batch(RenderContext& ctx, BatchPart* part) {
    (void)ctx;
    (void)part;
    return false;
  }

 protected:
  /// Binds pass 0 of `mat` and sets the per-object uniforms "_ObjectToWorld",
  /// "_ViewProj" and "_CameraPos", and "_MainTex" to `mainTexture` when one
  /// is given (it overrides the material's). False when the material is
  /// invalid.
  bool BindMaterial(const Material& mat, const mat4& objectToWorld, RenderContext& ctx,
                    const Texture* mainTexture = nullptr) const;
  /// Binds the part's material (and texture, placement) and draws its mesh.
  void DrawPart(RenderContext& ctx, const BatchPart& part) const;
};

}  // namespace sb::platform
