/*
 * Caches a text's layout and the mesh built from it. Layout compares its arguments with those of
 * the last call, and a new layout marks the mesh stale; GlyphMesh rebuilds a stale mesh or one of
 * another colour. GlyphMesh reads the stored layout, so Layout has to be called first.
 */
#include "platform/render/text_mesh.h"

namespace sb::platform {

const TextLayout& TextMesh::Layout(Font& font, const std::string& text, float size, TextAlign align,
                                   TextVerticalAlign vertical, vec2 boxMin, vec2 boxMax) {
  if (!hasLayout_ || text != text_ || &font != font_ || size != size_ || align != align_ || vertical != vertical_ ||
      boxMin != boxMin_ || boxMax != boxMax_) {
    layout_ = LayoutText(font, text, size, align, vertical, boxMin, boxMax);
    hasLayout_ = true;
    meshCurrent_ = false;
    text_ = text;
    font_ = &font;
    size_ = size;
    align_ = align;
    vertical_ = vertical;
    boxMin_ = boxMin;
    boxMax_ = boxMax;
  }
  return layout_;
}

Mesh& TextMesh::GlyphMesh(vec4 color) {
  // Created on first use, so text that is only measured needs no mesh; later rebuilds refill the
  // same object.
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  if (!meshCurrent_ || color != meshColor_) {
    BuildTextMesh(layout_, color, *mesh_);
    meshCurrent_ = true;
    meshColor_ = color;
  }
  return *mesh_;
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
    // Two counter-clockwise triangles share the diagonal from corner 0 to corner 2. The second
    // quad has base 4 and gives 4 5 6 and 4 6 7.
    for (int k : {0, 1, 2, 0, 2, 3}) tri.push_back(base + k);
  }
  mesh.SetVertices(v);
  mesh.SetUVs(uv);
  mesh.SetColors(std::vector<vec4>(v.size(), color));
  mesh.SetTriangles(tri);
}

}  // namespace sb::platform
