// Static obstacles: riveted steel plates (_Shape 0, a box) and round steel
// bumpers (_Shape 1, a circle), drawn on a unit quad that the obstacle's
// node scales to the element's size. The shape's signed distance is taken in
// world units (the quad's local point times the node's scale), so bevels,
// rivets and the one-pixel antialiased edge keep their width on every size.
// _Color is the steel.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_p;
out vec2 v_half;
out vec4 v_color;
out vec2 v_up;
void main() {
  vec2 scale = vec2(length(_ObjectToWorld[0].xyz), length(_ObjectToWorld[1].xyz));
  v_half = 0.5 * scale;
  v_p = a_position.xy * scale;
  v_color = a_color;
  // World up in the shape's own axes, for lighting that stays put while the
  // shape is turned.
  vec2 ax = _ObjectToWorld[0].xy / max(scale.x, 1e-6);
  vec2 ay = _ObjectToWorld[1].xy / max(scale.y, 1e-6);
  v_up = normalize(vec2(dot(vec2(-0.45, 0.9), ax), dot(vec2(-0.45, 0.9), ay)));
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_p;
in vec2 v_half;
in vec4 v_color;
in vec2 v_up;
uniform vec4 _Color;
uniform int _Shape;
out vec4 fragColor;

float SdBox(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  vec3 steel = (_Color * v_color).rgb;
  float upp = max(length(fwidth(v_p)) * 0.7071, 1e-5);
  float d;
  vec2 g;
  if (_Shape == 0) {
    d = SdBox(v_p, v_half, min(0.06, min(v_half.x, v_half.y)));
    vec2 e = vec2(upp, 0.0);
    g = vec2(SdBox(v_p + e.xy, v_half, 0.06) - SdBox(v_p - e.xy, v_half, 0.06),
             SdBox(v_p + e.yx, v_half, 0.06) - SdBox(v_p - e.yx, v_half, 0.06));
  } else {
    float r = min(v_half.x, v_half.y);
    d = length(v_p) - r;
    g = v_p;
  }
  vec2 outward = length(g) > 1e-6 ? normalize(g) : vec2(0.0, 1.0);
  float inside = -d;

  // Face: brushed steel, a little lighter toward the top.
  float brush = 0.5 + 0.5 * sin(v_p.y * 140.0 + sin(v_p.x * 9.0) * 2.0);
  vec3 color = steel * (0.92 + 0.06 * brush + 0.06 * clamp(dot(normalize(v_p + 1e-5), v_up), -1.0, 1.0));
  // Bevel: the outer band catches light on the side turned to the light.
  float bevel = 1.0 - smoothstep(0.05, 0.11, inside);
  float lit = dot(outward, v_up);
  color *= 1.0 + bevel * 0.45 * lit;
  // Dark edge line.
  color = mix(color, steel * 0.25, 1.0 - smoothstep(0.012, 0.012 + upp, inside));

  if (_Shape == 0) {
    // Rivets near the corners (and along long sides).
    vec2 inset = max(v_half - 0.2, vec2(0.0));
    vec2 spacing = max(floor(inset / 0.9), 1.0);
    vec2 cellSize = 2.0 * inset / spacing;
    vec2 q = v_p + inset;
    vec2 nearest = clamp(floor(q / cellSize + 0.5), vec2(0.0), 2.0 * spacing) * cellSize - inset;
    bool onRim = abs(abs(nearest.x) - inset.x) < 1e-3 || abs(abs(nearest.y) - inset.y) < 1e-3;
    float rd = length(v_p - nearest) - 0.055;
    if (onRim && inset.x > 0.0 && inset.y > 0.0) {
      float rivet = 1.0 - smoothstep(-upp, upp, rd);
      float shine = dot(normalize(v_p - nearest + 1e-5), v_up);
      color = mix(color, steel * (1.05 + 0.4 * shine), rivet);
    }
  } else {
    // A bolt at the centre and a groove ring.
    float r = min(v_half.x, v_half.y);
    float groove = 1.0 - smoothstep(0.0, 1.5 * upp, abs(length(v_p) - r * 0.62));
    color = mix(color, steel * 0.5, groove * 0.8);
    float bolt = 1.0 - smoothstep(-upp, upp, length(v_p) - min(0.12, r * 0.25));
    color = mix(color, steel * (1.1 + 0.3 * dot(normalize(v_p + 1e-5), v_up)), bolt);
  }
  fragColor = vec4(color, _Color.a * v_color.a * clamp(0.5 - d / upp, 0.0, 1.0));
}
#endif
