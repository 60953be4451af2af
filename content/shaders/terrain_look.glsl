// What the two terrain materials share (included by terrain_foreground.glsl
// and terrain_interior.glsl): the vertex stage, which maps the terrain's
// meshes (in the unit square of the terrain quad) to the world, and the
// fragment stage's reads of the look: the tiles at quad coordinates and the
// faint vignette around the camera. Both materials draw neighbouring cells
// of one picture, so their edges must meet exactly: gl_Position is
// invariant, and both stages are this one text.
//
// The vertex stage passes a_uv.x on as v_kind (the interior mesh's choice of
// tile: 0 sand, 1 rock; the foreground ignores it).

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
out vec2 v_world;
out float v_kind;
invariant gl_Position;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_world = world.xy;
  v_kind = a_uv.x;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_world;
out vec4 fragColor;

uniform sampler2D _SandTex;
uniform vec4 _SandTex_ST;
uniform sampler2D _RockTex;
uniform vec4 _RockTex_ST;
uniform vec4 _quadOriginScale;
uniform vec4 _camPos;

// Quad coordinates (0..1 over the terrain quad) of this fragment.
vec2 QuadUV() { return (v_world - _quadOriginScale.xy) / _quadOriginScale.zw; }

// The tiles are read from their largest picture (level 0, bilinear),
// without the mipmapped read's level of detail, which llvmpipe works out
// per pixel at a good part of the shader's cost. On the game's screens a
// tile texel covers about a pixel or more, where the mipmapped read takes
// level 0 as well (at 540 x 960 the two differ by at most 2 of 255 in a
// few pixels; at 1080 x 1920 not at all); a much smaller picture would
// show the tiles sharper than the mipmapped read did.
vec3 SandTile(vec2 uv) { return textureLod(_SandTex, uv * _SandTex_ST.xy + _SandTex_ST.zw, 0.0).rgb; }
vec3 RockTile(vec2 uv) { return textureLod(_RockTex, uv * _RockTex_ST.xy + _RockTex_ST.zw, 0.0).rgb; }

// Vignette around the camera (faint): the factor of the colour.
float Shade() {
  float away = length(v_world - _camPos.xy);
  return 1.0 - 0.12 * smoothstep(5.0, 12.0, away);
}
#endif
