/*
 * Turns a list of points into a flat triangle band and draws it through a cached mesh. The setters
 * only mark the points as changed; Draw picks a feather of about one pixel, calls BuildGeometry
 * when the points, the shape settings or the feather have moved, then culls, binds the material
 * and draws. BuildGeometry drops repeated points, places the corners of each point, and then joins
 * them into quads by index, so the corner pass has to finish before the segment pass.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {
namespace {

constexpr float kPi = 3.14159265358979f;
// Angle covered by one triangle of a round cap or join.
constexpr float kFanStep = kPi / 16.0f;
// cos of half the sharpest turn that still gets a mitre (120 degrees).
constexpr float kMiterCosHalf = 0.5f;

vec2 Xy(vec3 v) { return vec2(v.x, v.y); }
float Cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

struct Builder {
  std::vector<vec3>* v;
  std::vector<vec2>* uv;
  std::vector<int>* tri;
  float edge;  // across value at the outer edge (H / h)

  int Add(vec2 p, float z, float across) {
    v->push_back(vec3(p, z));
    uv->push_back(vec2(0.0f, across));
    return static_cast<int>(v->size()) - 1;
  }
  void Tri(int a, int b, int c) {
    tri->push_back(a);
    tri->push_back(b);
    tri->push_back(c);
  }
  // A fan around `c` of radius r from direction `from` turning by `sweep`
  // radians (anticlockwise when positive).
  void Fan(vec2 c, float z, vec2 from, float sweep, float r) {
    // A half turn gives 16 triangles and a full dot 32; the minimum of one still yields a triangle
    // for a zero sweep.
    int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / kFanStep)));
    int centre = Add(c, z, 0.0f);
    float a0 = std::atan2(from.y, from.x);
    // `from` must have unit length: it is scaled by r directly, while the later rim points come
    // from its angle.
    int prev = Add(c + from * r, z, edge);
    for (int k = 1; k <= steps; ++k) {
      float a = a0 + sweep * static_cast<float>(k) / static_cast<float>(steps);
      int next = Add(c + vec2(std::cos(a), std::sin(a)) * r, z, edge);
      Tri(centre, prev, next);
      prev = next;
    }
  }
};

}  // namespace

// The mesh and the built state are left at their defaults, so a copy builds a mesh of its own at
// its first draw instead of rewriting one shared with `other`.
LineRenderer::LineRenderer(const LineRenderer& other)
    : ComponentOf<LineRenderer, Renderable>(other),
      width(other.width),
      loop(other.loop),
      useWorldSpace(other.useWorldSpace),
      roundCaps(other.roundCaps),
      color(other.color),
      positions_(other.positions_) {}

void LineRenderer::SetPositionCount(int count) {
  // A negative count empties the list.
  positions_.resize(static_cast<size_t>(std::max(count, 0)), vec3(0.0f));
  dirty_ = true;
}

void LineRenderer::SetPositions(const std::vector<vec3>& points) {
  positions_ = points;
  dirty_ = true;
}

void LineRenderer::SetPosition(int index, vec3 point) {
  assert(index >= 0 && index < positionCount());
  // Keeps the index rule in builds where assert compiles to nothing.
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<size_t>(index)] = point;
  dirty_ = true;
}

void LineRenderer::BuildGeometry(const std::vector<vec3>& points, float width, bool loop, bool roundCaps, float feather,
                                 std::vector<vec3>* vertices, std::vector<vec2>* uvs, std::vector<int>* triangles) {
  vertices->clear();
  uvs->clear();
  triangles->clear();
  float h = 0.5f * width;
  // Written as a negation so that a NaN width also leaves the outputs empty.
  if (!(h > 0.0f) || points.empty()) return;
  float H = h + std::max(feather, 0.0f);
  // With width 0.1 and feather 0.01, h is 0.05 and H is 0.06: the outer edge carries 1.2 and the
  // nominal edge lies at 1.
  Builder b{vertices, uvs, triangles, H / h};

  // Consecutive equal points carry no direction.
  std::vector<vec3> pts;
  for (vec3 p : points) {
    // Distance is measured in xy to the last kept point, so a point that differs only in z is
    // dropped as well.
    if (pts.empty() || glm::length(Xy(p) - Xy(pts.back())) > 1e-6f) pts.push_back(p);
  }
  // A square given as five points, the first repeated at the end, becomes four, since the loop
  // adds the closing segment itself.
  if (loop && pts.size() > 2 && glm::length(Xy(pts.back()) - Xy(pts.front())) <= 1e-6f) pts.pop_back();
  size_t n = pts.size();
  if (n == 1) {
    if (roundCaps) b.Fan(Xy(pts[0]), pts[0].z, vec2(1.0f, 0.0f), 2.0f * kPi, H);
    return;
  }
  // Two points closed into a loop would cover the same segment twice.
  if (n == 2) loop = false;
  size_t segCount = loop ? n : n - 1;
  std::vector<vec2> dir(segCount), nrm(segCount);
  std::vector<float> len(segCount);
  for (size_t s = 0; s < segCount; ++s) {
    vec2 d = Xy(pts[(s + 1) % n]) - Xy(pts[s]);
    len[s] = glm::length(d);
    dir[s] = d / len[s];
    nrm[s] = vec2(-dir[s].y, dir[s].x);
  }

  // Per point: the corners the arriving segment ends on (in) and the
  // leaving segment starts from (out), left and right of the direction.
  struct Joint {
    int inL, inR, outL, outR;
  };
  std::vector<Joint> joints(n);
  for (size_t i = 0; i < n; ++i) {
    vec2 p = Xy(pts[i]);
    float z = pts[i].z;
    bool hasPrev = loop || i > 0;
    bool hasNext = loop || i + 1 < n;
    if (!hasPrev || !hasNext) {
      // An end touches one segment: point 0 takes nrm[0], the last point nrm[n - 2]. Its two
      // corners serve as both in and out.
      vec2 nn = hasNext ? nrm[i] : nrm[i - 1];
      int l = b.Add(p + nn * H, z, b.edge);
      int r = b.Add(p - nn * H, z, -b.edge);
      joints[i] = {l, r, l, r};
      continue;
    }
    // For point 0 of a loop, s0 wraps to the closing segment n - 1.
    size_t s0 = (i + n - 1) % n, s1 = i;
    vec2 n0 = nrm[s0], n1 = nrm[s1];
    vec2 m = n0 + n1;
    float mLen = glm::length(m);
    // On an exact reversal the normals cancel; pointing back along the arriving segment makes
    // cosHalf 0, which selects the sharp branch.
    m = mLen > 1e-6f ? m / mLen : -dir[s0];
    float cosHalf = glm::dot(m, n0);
    if (cosHalf >= kMiterCosHalf) {
      // Dividing by cosHalf keeps both edges H away from the centre line: a 90 degree turn has
      // cosHalf 0.707 and a corner 1.414 H out. The limit of 0.5 caps this at 2 H.
      vec2 off = m * (H / cosHalf);
      int l = b.Add(p + off, z, b.edge);
      int r = b.Add(p - off, z, -b.edge);
      joints[i] = {l, r, l, r};
      continue;
    }
    // Sharp turn: the inner corner is the mitre point, kept within the
    // shorter segment; the outer side gets a round join.
    float innerLen = std::min(H / std::max(cosHalf, 1e-4f), std::min(len[s0], len[s1]));
    // The signed angle from n0 to n1, positive for a left turn, so the fan sweeps from the
    // arriving edge to the leaving edge on the outer side.
    float sweep = std::atan2(Cross(n0, n1), glm::dot(n0, n1));
    bool leftTurn = Cross(dir[s0], dir[s1]) >= 0.0f;
    if (leftTurn) {
      int inner = b.Add(p + m * innerLen, z, b.edge);
      int r0 = b.Add(p - n0 * H, z, -b.edge);
      int r1 = b.Add(p - n1 * H, z, -b.edge);
      joints[i] = {inner, r0, inner, r1};
      b.Fan(p, z, -n0, sweep, H);
    } else {
      int inner = b.Add(p - m * innerLen, z, -b.edge);
      int l0 = b.Add(p + n0 * H, z, b.edge);
      int l1 = b.Add(p + n1 * H, z, b.edge);
      joints[i] = {l0, inner, l1, inner};
      b.Fan(p, z, n0, sweep, H);
    }
  }
  for (size_t s = 0; s < segCount; ++s) {
    const Joint& a = joints[s];
    const Joint& c = joints[(s + 1) % n];
    b.Tri(a.outL, a.outR, c.inR);
    b.Tri(a.outL, c.inR, c.inL);
  }
  if (!loop && roundCaps) {
    // Anticlockwise from the left normal passes behind the start; from the right normal at the far
    // end it passes ahead of the line.
    b.Fan(Xy(pts[0]), pts[0].z, nrm[0], kPi, H);
    b.Fan(Xy(pts[n - 1]), pts[n - 1].z, -nrm[segCount - 1], kPi, H);
  }
}

void LineRenderer::Draw(RenderContext& ctx) {
  Renderer* shared = ctx.ResolveRenderer();
  if (positions_.empty() || shared == nullptr) return;
  std::shared_ptr<Material> mat = material ? material : shared->DefaultMaterial(BuiltinShader::Line);
  if (!mat) return;
  mat4 objectToWorld = useWorldSpace ? mat4(1.0f) : node().WorldMatrix();
  vec3 first = vec3(objectToWorld * vec4(positions_[0], 1.0f));
  float feather = ctx.WorldUnitsPerPixel(first);
  if (!useWorldSpace) {
    float unit = glm::length(vec3(objectToWorld[0]));
    // The points are in local units here, so the feather must be too: 0.02 world units under an x
    // scale of 2 become 0.01.
    if (unit > 1e-6f) feather /= unit;
  }
  if (feather <= 0.0f) feather = 0.05f * width;
  // The feather may drift by 2 % before a rebuild, so a mesh built at 0.01 stays until the change
  // exceeds 0.0002 and a slow zoom does not rebuild it every frame.
  bool rebuild = dirty_ || !mesh_ || width != builtWidth_ || loop != builtLoop_ || roundCaps != builtCaps_ ||
                 std::abs(feather - builtFeather_) > 0.02f * builtFeather_;
  if (rebuild) {
    if (!mesh_) mesh_ = std::make_shared<Mesh>();
    std::vector<vec3> v;
    std::vector<vec2> uv;
    std::vector<int> tri;
    BuildGeometry(positions_, width, loop, roundCaps, feather, &v, &uv, &tri);
    mesh_->SetVertices(v);
    mesh_->SetUVs(uv);
    mesh_->SetTriangles(tri);
    mesh_->SetColors(std::vector<vec4>(v.size(), color));
    dirty_ = false;
    builtWidth_ = width;
    builtFeather_ = feather;
    builtLoop_ = loop;
    builtCaps_ = roundCaps;
    builtColor_ = color;
  } else if (color != builtColor_) {
    // Skips the geometry work, but Mesh has one dirty flag for its arrays, so the next draw
    // uploads the others again too.
    mesh_->SetColors(std::vector<vec4>(mesh_->vertices().size(), color));
    builtColor_ = color;
  }
  if (mesh_->triangles().empty()) return;
  vec3 lo, hi;
  mesh_->Bounds(&lo, &hi);
  if (ctx.OutsideScreen(objectToWorld, lo, hi)) return;
  if (!BindMaterial(*mat, objectToWorld, ctx)) return;
  mesh_->Draw();
}

}  // namespace sb::platform
