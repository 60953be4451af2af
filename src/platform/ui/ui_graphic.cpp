/*
 * Draws an image or a text as one mesh in the coordinates of its node's frame. Both DrawUi methods
 * choose a material and a texture, bring the mesh up to date, bind with the frame's toCanvas and
 * the context's canvasToClip, and only then draw; they return early when something they need is
 * missing. An image holds on to its quad and a text to its TextMesh between draws.
 */
#include "platform/ui/ui_graphic.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {
namespace {

// Compares before setting, so a quad that has not changed leaves the mesh untouched. uv.xy belongs
// to r.min and uv.zw to r.max.
void SetQuad(Mesh& mesh, const UiRect& r, vec4 uv, vec4 color) {
  std::vector<vec3> v = {
      {r.min.x, r.min.y, 0.0f}, {r.max.x, r.min.y, 0.0f}, {r.max.x, r.max.y, 0.0f}, {r.min.x, r.max.y, 0.0f}};
  std::vector<vec2> t = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  if (mesh.vertices() != v || mesh.uvs() != t) {
    mesh.SetVertices(v);
    mesh.SetUVs(t);
  }
  // One colour stands for all four, since they are written alike.
  if (mesh.colors().size() != 4 || mesh.colors()[0] != color) mesh.SetColors(std::vector<vec4>(4, color));
  if (mesh.triangles().empty()) mesh.SetTriangles({0, 1, 2, 0, 2, 3});
}

}  // namespace

// mesh_ is left out: a copy makes its own quad at its first draw, because two images sharing one
// would overwrite each other's corners.
UiImage::UiImage(const UiImage& other)
    : ComponentOf<UiImage, UiGraphic>(other),
      sprite(other.sprite),
      cornerRadius(other.cornerRadius),
      preserveAspect(other.preserveAspect),
      blocksTouches(other.blocksTouches) {}

void UiImage::DrawUi(UiDrawContext& ctx, const UiFrame& frame) {
  std::shared_ptr<Material> mat = material ? material : ctx.renderer.DefaultMaterial(BuiltinShader::Ui);
  const Texture* tex =
      sprite && sprite->texture && sprite->texture->valid() ? sprite->texture.get() : ctx.renderer.WhiteTexture().get();
  if (!mat || !tex) return;
  UiRect r = frame.rect;
  vec4 uv = sprite ? sprite->uvRect : vec4(0, 0, 1, 1);
  if (preserveAspect && sprite && sprite->texture) {
    float picW = std::abs(uv.z - uv.x) * static_cast<float>(sprite->texture->width());
    float picH = std::abs(uv.w - uv.y) * static_cast<float>(sprite->texture->height());
    vec2 s = r.Size();
    if (picW > 0.0f && picH > 0.0f && s.x > 0.0f && s.y > 0.0f) {
      // The smaller ratio keeps both sides inside: a 200 x 100 picture in a 100 x 100 rectangle
      // gives k = min(0.5, 1) = 0.5, so 100 x 50 about the same centre.
      float k = std::min(s.x / picW, s.y / picH);
      vec2 fit(picW * k, picH * k);
      vec2 c = r.Center();
      r = {c - 0.5f * fit, c + 0.5f * fit};
    }
  }
  if (r.Size().x <= 0.0f || r.Size().y <= 0.0f) return;
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  SetQuad(*mesh_, r, uv, color);
  if (!BindObjectMaterial(*mat, frame.toCanvas, ctx.canvasToClip, vec3(0.0f), tex)) return;
  const Shader& sh = mat->pass(0);
  vec2 c = r.Center(), half = 0.5f * r.Size();
  // glUniform writes to the program in use, so this has to follow the binding. The values describe
  // the fitted rectangle.
  if (GLint l = sh.Location("_Rect"); l >= 0) glUniform4f(l, c.x, c.y, half.x, half.y);
  if (GLint l = sh.Location("_Radius"); l >= 0) {
    glUniform1f(l, std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y)));
  }
  mesh_->Draw();
}

UiText::UiText(const UiText& other)
    : ComponentOf<UiText, UiGraphic>(other),
      text(other.text),
      font(other.font),
      fontSize(other.fontSize),
      alignment(other.alignment),
      verticalAlignment(other.verticalAlignment) {}

const TextLayout* UiText::LayoutIn(const UiRect& rect) {
  Font* f = font.get();
  if (f == nullptr) {
    Renderer* r = Engine::HasCurrent() ? Engine::Current().renderer() : nullptr;
    f = r ? r->DefaultFont().get() : nullptr;
  }
  if (f == nullptr) return nullptr;
  return &text_.Layout(*f, text, fontSize, alignment, verticalAlignment, rect.min, rect.max);
}

const TextLayout* UiText::Layout() {
  std::optional<UiFrame> f = ComputeFrame(node());
  return f ? LayoutIn(f->rect) : nullptr;
}

void UiText::DrawUi(UiDrawContext& ctx, const UiFrame& frame) {
  if (text.empty()) return;
  const TextLayout* layout = LayoutIn(frame.rect);
  if (layout == nullptr || layout->quads.empty()) return;
  std::shared_ptr<Material> mat = material ? material : ctx.renderer.DefaultMaterial(BuiltinShader::Text);
  if (!mat) return;
  // GlyphMesh and font() are given no text or font, so they depend on the LayoutIn call above.
  Mesh& mesh = text_.GlyphMesh(color);
  auto atlas = text_.font()->AtlasTexture();
  if (!atlas || !atlas->valid()) return;
  if (!BindObjectMaterial(*mat, frame.toCanvas, ctx.canvasToClip, vec3(0.0f), atlas.get())) return;
  mesh.Draw();
}

}  // namespace sb::platform
