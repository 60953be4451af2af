// The iris over the level at a victory. _DiaphragmTex holds the distance
// field of the holes (the terrain's texel encoding, decoded with _range:
// negative inside a hole, saturating at +_range far from every hole), laid
// over the iris quad: the node's unit square, local -0.5..0.5. The mesh
// reaches well beyond that square so that the iris covers any screen; out
// there the field counts as far from every hole. The iris covers every point whose
// distance is above _distance, in _Color, with a glowing ring of _RimColor
// along its edge; the edge is antialiased over one pixel. So a _distance at
// or above _range leaves the level open and one below the holes' depth
// closes it. _Fade scales the whole iris's opacity.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_world;
out vec2 v_uv;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_world = world.xy;
  v_uv = a_position.xy + 0.5;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_world;
in vec2 v_uv;
uniform highp sampler2D _DiaphragmTex;
uniform float _range;
uniform float _distance;
uniform vec4 _Color;
uniform vec4 _RimColor;
uniform float _Fade;  // 0 transparent .. 1 opaque (the short fade of reduced motion)
out vec4 fragColor;

// The field at quad coordinates uv. The stored distances come in steps of
// 2 _range / 255, about one texel's change, so along a slanted outline
// neighbouring texels often hold the same value: plain bilinear filtering
// shows those plateaus as steps a texel wide. A tent two texels wide on
// each side (16 texels) averages them out while staying continuous (a texel
// enters and leaves the footprint with weight 0), so the iris's edge runs
// smoothly; it rounds corners by about a texel.
float Field(vec2 uv) {
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return _range;
  ivec2 size = textureSize(_DiaphragmTex, 0);
  vec2 t = uv * vec2(size) - 0.5;
  ivec2 base = ivec2(floor(t));
  float sum = 0.0;
  float weight = 0.0;
  for (int j = -1; j <= 2; ++j) {
    for (int i = -1; i <= 2; ++i) {
      ivec2 at = base + ivec2(i, j);
      vec2 w = max(2.0 - abs(t - vec2(at)), 0.0);
      float c = texelFetch(_DiaphragmTex, clamp(at, ivec2(0), size - 1), 0).r;
      sum += w.x * w.y * c;
      weight += w.x * w.y;
    }
  }
  return (sum / max(weight, 1e-6) - 0.5) * 2.0 * _range;
}

void main() {
  float d = min(Field(v_uv), _range);
  float aa = max(length(fwidth(v_world)), 1e-4) * 1.5;
  float over = d - _distance;
  float cover = clamp(over / aa + 0.5, 0.0, 1.0);
  float ring = 1.0 - smoothstep(0.0, 0.16, over);
  vec3 color = mix(_Color.rgb, _RimColor.rgb, ring * _RimColor.a);
  // A faint sheen on the iris, brighter toward the holes.
  color *= 1.0 + 0.25 * (1.0 - smoothstep(0.0, 2.5, over));
  fragColor = vec4(color, _Color.a * cover * _Fade);
}
#endif
