#pragma once
// Sprites: a picture (a texture, or a region of one) drawn as a flat quad in
// the node's xy plane. The quad's size is in world units before the node's
// scale; the pivot (0..1 of the quad) sits on the node's origin. The tint
// multiplies the picture's colours and the material's "_Color".
//
// Without a material the renderer's built-in sprite material
// (shaders/sprite_default.glsl) draws it; a material of one's own receives the
// picture as "_MainTex" and the tint as the vertex colour (a_color).

#include <memory>
#include <string>

#include "platform/gpu/texture.h"
#include "platform/render/mesh.h"
#include "platform/render/renderable.h"
#include "shared/math.h"

namespace sb::platform {

/// A picture: a texture and the region of it to show.
struct Sprite {
  std::shared_ptr<Texture> texture;
  /// Region of the texture, (u0, v0, u1, v1), v up from the bottom.
  vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  std::string name;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {}) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->name = std::move(name);
    return s;
  }
};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderable> {
 public:
  /// The picture; none draws a plain quad of the tint.
  std::shared_ptr<Sprite> sprite;
  /// Tint, RGBA 0..1.
  vec4 color{1.0f};
  /// Width and height of the quad, world units (before the node's scale).
  vec2 size{1.0f, 1.0f};
  /// Point of the quad on the node's origin, 0..1 from its bottom-left.
  vec2 pivot{0.5f, 0.5f};
  bool flipX = false;
  bool flipY = false;

  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer& other);

  void Draw(RenderContext& ctx) override;
  bool Batch(RenderContext& ctx, BatchPart* part) override;

 private:
  /// The material, picture, placement and quad to draw; false when nothing
  /// is drawn (no material, or off the screen).
  bool Prepare(RenderContext& ctx, BatchPart* part);

  std::shared_ptr<Mesh> mesh_;
};

}  // namespace sb::platform
