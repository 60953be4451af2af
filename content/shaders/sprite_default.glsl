// Sprites: the picture (_MainTex) times the tint (vertex colour) times _Color.
#include "tinted_texture.glsl"

#ifdef FRAGMENT
void main() {
  fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
#endif
