// The band of a world line, shared by the zone outlines and the hint strokes
// (included by zone_line.glsl and stroke_line.glsl): the vertex stage and,
// for the fragment stage, the band's colour, edge and output. a_uv.y runs
// across the band, -1..1 on its edges; v_world is the world position (for
// patterns that stay put while the line moves).
#ifdef VERTEX
#include "vertex_inputs.glsl"
out float v_across;
out vec2 v_world;
out vec4 v_color;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_across = a_uv.y;
  v_world = world.xy;
  v_color = a_color;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in float v_across;
in vec2 v_world;
in vec4 v_color;
uniform vec4 _Color;
uniform float _Time;  // seconds, for patterns that move
out vec4 fragColor;

// The line's colour: vertex colour times _Color.
vec4 BandColor() { return v_color * _Color; }
// How much of the pixel the band covers: 1 inside, fading over the outer
// pixel (call it outside branches: it takes screen derivatives).
float BandCover() {
  float w = max(fwidth(v_across), 1e-5);
  return clamp((1.0 - abs(v_across)) / w + 0.5, 0.0, 1.0);
}
// Distance from the centre line, 0 there and 1 on the edges.
float BandAcross() { return abs(v_across); }
#endif
