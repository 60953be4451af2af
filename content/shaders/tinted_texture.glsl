// The stages shared by sprites and text (included by sprite_default.glsl
// and text_sdf.glsl): the vertex stage, which places the quad and passes its
// uv and vertex colour on, and the fragment stage's inputs and output.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
#endif
