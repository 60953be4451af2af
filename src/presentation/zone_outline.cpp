/*
 * Gives a zone outline the material of its zone's colour and, where there is a pattern material, a
 * filled inside. Start finds the outline's place among its siblings, asks zoneColor for that zone
 * and swaps the line's material. It then runs the line's points through Triangulate and hangs the
 * resulting mesh on a child node.
 */
#include "presentation/zone_outline.h"

#include <memory>

#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/scene/node.h"

namespace sb::presentation {
namespace {

// Twice the signed area of triangle abc: positive when it turns counter-clockwise, zero when the
// points lie in line.
float Cross(vec2 a, vec2 b, vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Needs abc counter-clockwise; a point on an edge counts as inside, so it blocks the ear.
bool InTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

std::vector<int> ZoneOutline::Triangulate(const std::vector<vec2>& polygon) {
  std::vector<int> out;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) return out;
  float area = 0.0f;
  for (int i = 0; i < n; ++i) {
    const vec2 a = polygon[static_cast<size_t>(i)];
    const vec2 b = polygon[static_cast<size_t>((i + 1) % n)];
    area += a.x * b.y - b.x * a.y;
  }
  // Ear clipping over the vertices in counter-clockwise order.
  std::vector<int> idx;
  // The sign of the area gives the winding, so a clockwise polygon is walked backwards; the
  // entries still index the caller's polygon.
  for (int i = 0; i < n; ++i) idx.push_back(area >= 0.0f ? i : n - 1 - i);
  auto at = [&](int k) { return polygon[static_cast<size_t>(idx[static_cast<size_t>(k)])]; };
  int guard = 0;
  // Each pass cuts off one ear or ends the loop. The square (0,0), (1,0), (1,1), (0,1) first gives
  // {3, 0, 1}, then the three vertices left give {1, 2, 3} below.
  while (idx.size() > 3 && guard < 4 * n * n) {
    ++guard;
    const int m = static_cast<int>(idx.size());
    bool clipped = false;
    for (int k = 0; k < m; ++k) {
      const int kp = (k + m - 1) % m;
      const int kn = (k + 1) % m;
      const vec2 a = at(kp), b = at(k), c = at(kn);
      if (Cross(a, b, c) <= 0.0f) continue;  // reflex or flat: not an ear
      bool inside = false;
      for (int j = 0; j < m && !inside; ++j) {
        if (j == kp || j == k || j == kn) continue;
        inside = InTriangle(at(j), a, b, c);
      }
      if (inside) continue;
      out.insert(out.end(), {idx[static_cast<size_t>(kp)], idx[static_cast<size_t>(k)], idx[static_cast<size_t>(kn)]});
      idx.erase(idx.begin() + k);
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: what is left stays open
  }
  if (idx.size() == 3 && Cross(at(0), at(1), at(2)) > 0.0f) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

void ZoneOutline::Start() {
  const platform::Node* parent = node().parent();
  if (!zoneColor || parent == nullptr) return;
  int index = -1;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    if (parent->Child(i) == &node()) index = i;
  }
  const std::optional<ElementColor> color = zoneColor(index);
  if (!color) return;
  const size_t slot = static_cast<size_t>(*color);
  // Also covers patternMats, which has the same eight slots.
  if (slot >= colorMats.size()) return;
  auto* line = node().GetComponent<platform::LineRenderer>();
  if (line != nullptr && colorMats[slot] != nullptr) line->material = colorMats[slot];
  // A colour without a pattern material keeps a plain inside.
  if (line == nullptr || patternMats[slot] == nullptr) return;

  std::vector<vec2> polygon;
  for (const vec3& p : line->positions()) polygon.emplace_back(p.x, p.y);
  const std::vector<int> triangles = Triangulate(polygon);
  if (triangles.empty()) return;
  auto mesh = std::make_shared<platform::Mesh>();
  std::vector<vec3> vertices;
  for (vec2 p : polygon) vertices.emplace_back(p.x, p.y, 0.0f);
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  // The outline's points are world points; the fill's node sits at the
  // world origin.
  platform::Node* fill = node().CreateChild("Pattern");
  fill->SetWorldPosition(vec3(0.0f));
  fill->AddComponent<platform::MeshFilter>()->mesh = mesh;
  auto* renderer = fill->AddComponent<platform::MeshRenderer>();
  renderer->material = patternMats[slot];
  renderer->sortingOrder = patternSortingOrder;
}

}  // namespace sb::presentation
