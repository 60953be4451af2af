// Text from a signed-distance glyph atlas (_MainTex alpha: 128/255 on the
// outline, more inside). The outline is cut with a one-pixel ramp at any
// size. Colour: vertex colour times _Color.
#include "tinted_texture.glsl"

#ifdef FRAGMENT
void main() {
  float d = texture(_MainTex, v_uv).a;
  float w = max(fwidth(d), 1e-4);
  float cover = clamp((d - 128.0 / 255.0) / w + 0.5, 0.0, 1.0);
  fragColor = v_color * _Color;
  fragColor.a *= cover;
}
#endif
