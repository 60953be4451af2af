// Text from a signed-distance glyph atlas (_MainTex alpha: 128/255 on the
// outline, more inside). The outline is cut with a one-pixel ramp at any
// size. Colour: vertex colour times _Color.
#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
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
void main() {
  float d = texture(_MainTex, v_uv).a;
  float w = max(fwidth(d), 1e-4);
  float cover = clamp((d - 128.0 / 255.0) / w + 0.5, 0.0, 1.0);
  fragColor = v_color * _Color;
  fragColor.a *= cover;
}
#endif
