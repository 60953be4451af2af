// Meshes in one colour: vertex colour (white when the mesh has none) times
// _Color.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  fragColor = v_color * _Color;
}
#endif
