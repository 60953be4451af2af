/*
 * Turns a sprite into a textured quad. Prepare serves both paths: it picks the material and
 * texture, drops quads outside the screen, refreshes the cached mesh and fills the part. Batch
 * hands that part to the renderer, while Draw prepares again and draws it alone.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {

// The mesh is left out, so a copy builds its own and does not overwrite the original's vertices.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : ComponentOf<SpriteRenderer, Renderable>(other),
      sprite(other.sprite),
      color(other.color),
      size(other.size),
      pivot(other.pivot),
      flipX(other.flipX),
      flipY(other.flipY) {}

bool SpriteRenderer::Prepare(RenderContext& ctx, BatchPart* part) {
  Renderer* shared = ctx.ResolveRenderer();
  if (shared == nullptr) return false;
  std::shared_ptr<Material> mat = material ? material : shared->DefaultMaterial(BuiltinShader::Sprite);
  const Texture* tex =
      sprite && sprite->texture && sprite->texture->valid() ? sprite->texture.get() : shared->WhiteTexture().get();
  if (!mat || !tex) return false;
  part->material = mat.get();
  part->texture = tex;
  vec2 lo = -pivot * size;
  vec2 hi = lo + size;
  part->objectToWorld = node().WorldMatrix();
  // A negative size puts lo above hi, hence the min and max.
  if (ctx.OutsideScreen(part->objectToWorld, vec3(glm::min(lo, hi), 0.0f), vec3(glm::max(lo, hi), 0.0f))) {
    return false;
  }

  vec4 uv = sprite ? sprite->uvRect : vec4(0, 0, 1, 1);
  if (flipX) std::swap(uv.x, uv.z);
  if (flipY) std::swap(uv.y, uv.w);
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>();
    mesh_->SetTriangles({0, 1, 2, 0, 2, 3});
  }
  std::vector<vec3> v = {{lo.x, lo.y, 0.0f}, {hi.x, lo.y, 0.0f}, {hi.x, hi.y, 0.0f}, {lo.x, hi.y, 0.0f}};
  std::vector<vec2> t = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  // Unchanged geometry is not set again.
  if (mesh_->vertices() != v || mesh_->uvs() != t) {
    mesh_->SetVertices(v);
    mesh_->SetUVs(t);
  }
  if (mesh_->colors().size() != 4 || mesh_->colors()[0] != color) mesh_->SetColors(std::vector<vec4>(4, color));
  part->mesh = mesh_.get();
  return true;
}

bool SpriteRenderer::Batch(RenderContext& ctx, BatchPart* part) {
  Prepare(ctx, part);
  // True even when Prepare fails: the part then has no mesh set, and the renderer skips it without
  // calling Draw.
  return true;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  BatchPart part;
  if (Prepare(ctx, &part)) DrawPart(ctx, part);
}

}  // namespace sb::platform
