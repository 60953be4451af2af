// Lines: vertex colour times _Color. a_uv.y runs across the band, -1..1 on
// the line's edges and a little beyond on the one-pixel feather, which fades
// out so that edges are smooth.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out float v_across;
out vec4 v_color;
void main() {
  v_across = a_uv.y;
  v_color = a_color;
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in float v_across;
in vec4 v_color;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  float w = max(fwidth(v_across), 1e-5);
  float cover = clamp((1.0 - abs(v_across)) / w + 0.5, 0.0, 1.0);
  fragColor = v_color * _Color;
  fragColor.a *= cover;
}
#endif
