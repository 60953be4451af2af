// Terrain init pass: draws a sand or rock field from its shape lists.
//
// Every texel receives the encoded triple (d, gx, gy) of the material at its
// world centre (sdf_texel.glsl): d positive inside the material, negative in
// free space, the gradient pointing into the material; distances saturate at
// +-_range.
//   material = (union of the Plus shapes) minus (union of the Minus shapes)
//   d = min(max_i(-sdPlus_i), min_j(sdMinus_j))
// where sd is a shape's own signed distance (negative inside it). The
// gradient is that of the shape that decides the min / max. A circle element
// whose half extents differ is an axis-aligned ellipse, with its exact
// distance (closest point found by bisection). Polygons may have either
// winding: inside is decided by the even-odd rule.
//
// Arrays arrive as data textures (one texel per entry, see shader.h).
// _filled = 1 starts from material everywhere instead of nothing, so that a
// pass with Minus shapes only draws holes (the iris uses that).

#ifdef FRAGMENT
#include "sdf_texel.glsl"

in vec2 v_uv;
out vec4 fragColor;

uniform vec4 _posScale;  // quad centre (x, y), quad size (z, w), world units
uniform float _range;
uniform int _filled;

uniform int _nbBoxPlus;
uniform highp sampler2D _boxPlusTrans;
uniform int _nbCirclePlus;
uniform highp sampler2D _circlePlusTrans;
uniform int _nbPolyPlus;
uniform highp sampler2D _polyPlusLength;
uniform highp sampler2D _polyPlusPoints;

uniform int _nbBoxMinus;
uniform highp sampler2D _boxMinusTrans;
uniform int _nbCircleMinus;
uniform highp sampler2D _circleMinusTrans;
uniform int _nbPolyMinus;
uniform highp sampler2D _polyMinusLength;
uniform highp sampler2D _polyMinusPoints;

const int kMaxShapes = 20;
const int kMaxPoints = 500;
const float kFar = 1.0e30;

// Signed distance of an axis-aligned box (negative inside) and its gradient.
vec3 sdgBox(vec2 p, vec2 c, vec2 h) {
  vec2 rel = p - c;
  vec2 s = vec2(rel.x < 0.0 ? -1.0 : 1.0, rel.y < 0.0 ? -1.0 : 1.0);
  vec2 q = abs(rel) - abs(h);
  if (q.x > 0.0 || q.y > 0.0) {
    vec2 o = max(q, 0.0);
    float d = length(o);
    return vec3(d, s * o / d);
  }
  if (q.x > q.y) return vec3(q.x, s.x, 0.0);
  return vec3(q.y, 0.0, s.y);
}

// Bisection for the parameter of the closest point on an ellipse (after
// Eberly, "Distance from a point to an ellipse"): first quadrant, e0 >= e1.
float EllipseRoot(float r0, float z0, float z1, float g) {
  float n0 = r0 * z0;
  float s0 = z1 - 1.0;
  float s1 = g < 0.0 ? 0.0 : length(vec2(n0, z1)) - 1.0;
  float s = 0.0;
  for (int i = 0; i < 64; ++i) {
    s = 0.5 * (s0 + s1);
    if (s == s0 || s == s1) break;
    float ratio0 = n0 / (s + r0);
    float ratio1 = z1 / (s + 1.0);
    float gs = ratio0 * ratio0 + ratio1 * ratio1 - 1.0;
    if (gs > 0.0) {
      s0 = s;
    } else if (gs < 0.0) {
      s1 = s;
    } else {
      break;
    }
  }
  return s;
}

// Signed distance of a circle or an axis-aligned ellipse (negative inside)
// and its gradient.
vec3 sdgEllipse(vec2 p, vec2 c, vec2 h) {
  vec2 rel = p - c;
  vec2 e = max(abs(h), vec2(1.0e-4));
  if (e.x == e.y) {
    float d = length(rel);
    if (d == 0.0) return vec3(-e.x, 0.0, 0.0);
    return vec3(d - e.x, rel / d);
  }
  // Work in the first quadrant with the major axis along x.
  bool swapped = e.y > e.x;
  vec2 ee = swapped ? e.yx : e.xy;
  vec2 y = swapped ? abs(rel.yx) : abs(rel.xy);
  vec2 x;
  if (y.y > 0.0) {
    if (y.x > 0.0) {
      vec2 z = y / ee;
      float g = dot(z, z) - 1.0;
      if (g != 0.0) {
        float r0 = (ee.x / ee.y) * (ee.x / ee.y);
        float sbar = EllipseRoot(r0, z.x, z.y, g);
        x = vec2(r0 * y.x / (sbar + r0), y.y / (sbar + 1.0));
      } else {
        x = y;
      }
    } else {
      x = vec2(0.0, ee.y);
    }
  } else {
    float numer0 = ee.x * y.x;
    float denom0 = ee.x * ee.x - ee.y * ee.y;
    if (numer0 < denom0) {
      float xde0 = numer0 / denom0;
      x = vec2(ee.x * xde0, ee.y * sqrt(max(1.0 - xde0 * xde0, 0.0)));
    } else {
      x = vec2(ee.x, 0.0);
    }
  }
  vec2 zy = y / ee;
  bool inside = dot(zy, zy) < 1.0;
  vec2 diff = y - x;
  float d = length(diff);
  vec2 grad = d > 0.0 ? diff / d : vec2(0.0);
  if (inside) grad = -grad;
  if (swapped) grad = grad.yx;
  vec2 sgn = vec2(rel.x < 0.0 ? -1.0 : 1.0, rel.y < 0.0 ? -1.0 : 1.0);
  return vec3(inside ? -d : d, grad * sgn);
}

// Signed distance of polygon `first` .. `first + count - 1` of a points
// array (negative inside, even-odd rule) and its gradient.
vec3 sdgPolygon(vec2 p, highp sampler2D points, int first, int count) {
  if (count <= 0) return vec3(kFar, 0.0, 0.0);
  float best = kFar;
  vec2 bestDiff = vec2(0.0);
  bool inside = false;
  vec2 vj = texelFetch(points, ivec2(first + count - 1, 0), 0).xy;
  for (int k = 0; k < count; ++k) {
    vec2 vi = texelFetch(points, ivec2(first + k, 0), 0).xy;
    vec2 e = vj - vi;
    vec2 w = p - vi;
    float ee = dot(e, e);
    float t = ee > 0.0 ? clamp(dot(w, e) / ee, 0.0, 1.0) : 0.0;
    vec2 diff = w - e * t;
    float d2 = dot(diff, diff);
    if (d2 < best) {
      best = d2;
      bestDiff = diff;
    }
    if ((vi.y > p.y) != (vj.y > p.y)) {
      float cx = (vj.x - vi.x) * (p.y - vi.y) / (vj.y - vi.y) + vi.x;
      if (p.x < cx) inside = !inside;
    }
    vj = vi;
  }
  float d = sqrt(best);
  vec2 grad = d > 0.0 ? bestDiff / d : vec2(0.0);
  return inside ? vec3(-d, -grad) : vec3(d, grad);
}

// Keeps in `acc` the larger (Plus: union of material) of acc and cand.
void TakeMax(inout vec3 acc, vec3 cand) {
  if (cand.x > acc.x) acc = cand;
}
// Keeps in `acc` the smaller (Minus: removal) of acc and cand.
void TakeMin(inout vec3 acc, vec3 cand) {
  if (cand.x < acc.x) acc = cand;
}

void main() {
  vec2 p = vec2(_posScale.x + _posScale.z * (v_uv.x - 0.5), _posScale.y + _posScale.w * (v_uv.y - 0.5));

  // Material of the Plus shapes: the largest of their inside distances.
  vec3 plus = _filled != 0 ? vec3(kFar, 0.0, 0.0) : vec3(-kFar, 0.0, 0.0);
  int nb = min(_nbBoxPlus, kMaxShapes);
  for (int i = 0; i < nb; ++i) {
    vec4 b = texelFetch(_boxPlusTrans, ivec2(i, 0), 0);
    vec3 s = sdgBox(p, b.xy, b.zw);
    TakeMax(plus, vec3(-s.x, -s.yz));
  }
  nb = min(_nbCirclePlus, kMaxShapes);
  for (int i = 0; i < nb; ++i) {
    vec4 c = texelFetch(_circlePlusTrans, ivec2(i, 0), 0);
    vec3 s = sdgEllipse(p, c.xy, c.zw);
    TakeMax(plus, vec3(-s.x, -s.yz));
  }
  nb = min(_nbPolyPlus, kMaxShapes);
  int offset = 0;
  for (int k = 0; k < nb; ++k) {
    int count = int(texelFetch(_polyPlusLength, ivec2(k, 0), 0).x + 0.5);
    count = min(count, kMaxPoints - offset);
    vec3 s = sdgPolygon(p, _polyPlusPoints, offset, count);
    if (count > 0) TakeMax(plus, vec3(-s.x, -s.yz));
    offset += max(count, 0);
  }

  // The Minus shapes remove material: the smallest of their outside distances.
  vec3 minus = vec3(kFar, 0.0, 0.0);
  nb = min(_nbBoxMinus, kMaxShapes);
  for (int i = 0; i < nb; ++i) {
    vec4 b = texelFetch(_boxMinusTrans, ivec2(i, 0), 0);
    TakeMin(minus, sdgBox(p, b.xy, b.zw));
  }
  nb = min(_nbCircleMinus, kMaxShapes);
  for (int i = 0; i < nb; ++i) {
    vec4 c = texelFetch(_circleMinusTrans, ivec2(i, 0), 0);
    TakeMin(minus, sdgEllipse(p, c.xy, c.zw));
  }
  nb = min(_nbPolyMinus, kMaxShapes);
  offset = 0;
  for (int k = 0; k < nb; ++k) {
    int count = int(texelFetch(_polyMinusLength, ivec2(k, 0), 0).x + 0.5);
    count = min(count, kMaxPoints - offset);
    if (count > 0) TakeMin(minus, sdgPolygon(p, _polyMinusPoints, offset, count));
    offset += max(count, 0);
  }

  vec3 field = plus;
  TakeMin(field, minus);
  float range = max(_range, 1.0e-6);
  fragColor = EncodeTexel(field, range);
}
#endif
