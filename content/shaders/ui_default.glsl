// Interface rectangles: the picture (_MainTex, white without one) times the
// vertex colour times _Color, cut to a rectangle with rounded corners.
// _Rect = (centre x, centre y, half width, half height) and _Radius are in
// the element's units, as are the vertex positions; edges are antialiased
// over one pixel whatever the scale.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_local = a_position.xy;
  v_color = a_color;
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _Rect;
uniform float _Radius;
out vec4 fragColor;
void main() {
  vec2 q = abs(v_local - _Rect.xy) - _Rect.zw + _Radius;
  float sd = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - _Radius;
  float px = max(length(fwidth(v_local)) * 0.70710678, 1e-5);
  float cover = clamp(0.5 - sd / px, 0.0, 1.0);
  fragColor = texture(_MainTex, v_uv) * v_color * _Color;
  fragColor.a *= cover;
}
#endif
