/*
 * Draws a node's text through a chain of early exits: layout, material, glyph mesh, screen test,
 * atlas and material binding. The layout has to come first, since the mesh and the font read from
 * text_ belong to its last layout.
 */
#include "platform/render/text_renderer.h"

#include "platform/engine.h"
#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {

// The cache text_ is left out, so the copy lays out its own text when first needed.
TextRenderer::TextRenderer(const TextRenderer& other)
    : ComponentOf<TextRenderer, Renderable>(other),
      text(other.text),
      font(other.font),
      fontSize(other.fontSize),
      alignment(other.alignment),
      verticalAlignment(other.verticalAlignment),
      color(other.color) {}

Font* TextRenderer::ResolveFont() {
  if (font) return font.get();
  Renderer* r = Engine::HasCurrent() ? Engine::Current().renderer() : nullptr;
  return r ? r->DefaultFont().get() : nullptr;
}

const TextLayout* TextRenderer::Layout() {
  Font* f = ResolveFont();
  if (f == nullptr) return nullptr;
  // The zero-size box makes alignment relative to the origin: centred text 4 units wide spans x
  // from -2 to 2.
  return &text_.Layout(*f, text, fontSize, alignment, verticalAlignment, vec2(0.0f), vec2(0.0f));
}

void TextRenderer::Draw(RenderContext& ctx) {
  Renderer* shared = ctx.ResolveRenderer();
  if (shared == nullptr || text.empty()) return;
  const TextLayout* layout = Layout();
  if (layout == nullptr || layout->quads.empty()) return;
  std::shared_ptr<Material> mat = material ? material : shared->DefaultMaterial(BuiltinShader::Text);
  if (!mat) return;
  Mesh& mesh = text_.GlyphMesh(color);
  const mat4 objectToWorld = node().WorldMatrix();
  vec3 lo, hi;
  mesh.Bounds(&lo, &hi);
  if (ctx.OutsideScreen(objectToWorld, lo, hi)) return;
  auto atlas = text_.font()->AtlasTexture();
  if (!atlas || !atlas->valid()) return;
  if (!BindMaterial(*mat, objectToWorld, ctx, atlas.get())) return;
  mesh.Draw();
}

}  // namespace sb::platform
