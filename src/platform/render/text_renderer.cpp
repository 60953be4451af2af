#include "platform/render/text_renderer.h"

#include "platform/engine.h"
#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {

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
  if (!hasLayout_ || text != builtText_ || f != builtFont_ || fontSize != builtSize_ || alignment != builtAlign_ ||
      verticalAlignment != builtVertical_) {
    layout_ = LayoutText(*f, text, fontSize, alignment, verticalAlignment, vec2(0.0f), vec2(0.0f));
    hasLayout_ = true;
    meshCurrent_ = false;
    builtText_ = text;
    builtFont_ = f;
    builtSize_ = fontSize;
    builtAlign_ = alignment;
    builtVertical_ = verticalAlignment;
  }
  return &layout_;
}

void TextRenderer::Draw(RenderContext& ctx) {
  Renderer* shared = ctx.ResolveRenderer();
  if (shared == nullptr || text.empty()) return;
  const TextLayout* layout = Layout();
  if (layout == nullptr || layout->quads.empty()) return;
  std::shared_ptr<Material> mat = material ? material : shared->DefaultMaterial(BuiltinShader::Text);
  if (!mat) return;
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  if (!meshCurrent_ || color != builtColor_) {
    BuildTextMesh(*layout, color, *mesh_);
    meshCurrent_ = true;
    builtColor_ = color;
  }
  const mat4 objectToWorld = node().WorldMatrix();
  vec3 lo, hi;
  mesh_->Bounds(&lo, &hi);
  if (ctx.OutsideScreen(objectToWorld, lo, hi)) return;
  auto atlas = builtFont_->AtlasTexture();
  if (!atlas || !atlas->valid()) return;
  if (!BindMaterial(*mat, objectToWorld, ctx, atlas.get())) return;
  mesh_->Draw();
}

void BuildTextMesh(const TextLayout& layout, vec4 color, Mesh& mesh) {
  std::vector<vec3> v;
  std::vector<vec2> uv;
  std::vector<int> tri;
  v.reserve(layout.quads.size() * 4);
  uv.reserve(layout.quads.size() * 4);
  tri.reserve(layout.quads.size() * 6);
  for (const TextQuad& q : layout.quads) {
    int base = static_cast<int>(v.size());
    v.push_back({q.min.x, q.min.y, 0.0f});
    v.push_back({q.max.x, q.min.y, 0.0f});
    v.push_back({q.max.x, q.max.y, 0.0f});
    v.push_back({q.min.x, q.max.y, 0.0f});
    uv.push_back({q.uv.x, q.uv.y});
    uv.push_back({q.uv.z, q.uv.y});
    uv.push_back({q.uv.z, q.uv.w});
    uv.push_back({q.uv.x, q.uv.w});
    for (int k : {0, 1, 2, 0, 2, 3}) tri.push_back(base + k);
  }
  mesh.SetVertices(v);
  mesh.SetUVs(uv);
  mesh.SetColors(std::vector<vec4>(v.size(), color));
  mesh.SetTriangles(tri);
}

}  // namespace sb::platform
