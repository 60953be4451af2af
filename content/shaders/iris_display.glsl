// The iris over the level at a victory. _DiaphragmTex holds the distance
// field of the holes (the terrain's texel encoding, decoded with _range:
// negative inside a hole, saturating at +_range far from every hole), laid
// over the iris quad: the node's unit square, local -0.5..0.5. The mesh
// reaches well beyond that square so that the iris covers any screen; out
// there the field counts as far from every hole. The iris covers every point whose
// distance is above _distance, in _Color, with a glowing ring of _RimColor
// along its edge; the edge is antialiased over one pixel. So a _distance at
// or above _range leaves the level open and one below the holes' depth
// closes it.
#ifdef VERTEX
in vec3 a_position;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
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
out vec4 fragColor;

float Field(vec2 uv) {
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return _range;
  ivec2 size = textureSize(_DiaphragmTex, 0);
  vec2 t = uv * vec2(size) - 0.5;
  vec2 base = floor(t);
  vec2 f = t - base;
  ivec2 i0 = clamp(ivec2(base), ivec2(0), size - 1);
  ivec2 i1 = clamp(ivec2(base) + 1, ivec2(0), size - 1);
  float c00 = texelFetch(_DiaphragmTex, ivec2(i0.x, i0.y), 0).r;
  float c10 = texelFetch(_DiaphragmTex, ivec2(i1.x, i0.y), 0).r;
  float c01 = texelFetch(_DiaphragmTex, ivec2(i0.x, i1.y), 0).r;
  float c11 = texelFetch(_DiaphragmTex, ivec2(i1.x, i1.y), 0).r;
  float v = mix(mix(c00, c01, f.y), mix(c10, c11, f.y), f.x);
  return (v - 0.5) * 2.0 * _range;
}

void main() {
  float d = Field(v_uv);
  float aa = max(length(fwidth(v_world)), 1e-4);
  float over = d - _distance;
  float cover = clamp(over / aa + 0.5, 0.0, 1.0);
  float ring = 1.0 - smoothstep(0.0, 0.16, over);
  vec3 color = mix(_Color.rgb, _RimColor.rgb, ring * _RimColor.a);
  // A faint sheen on the iris, brighter toward the holes.
  color *= 1.0 + 0.25 * (1.0 - smoothstep(0.0, 2.5, over));
  fragColor = vec4(color, _Color.a * cover);
}
#endif
