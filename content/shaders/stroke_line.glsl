// Hint strokes: the two lines along a recorded stroke. _Glow = 1 draws the
// wide soft halo (the line of the stroke in reverse order, under the other):
// _Color fading from the middle outwards. _Glow = 0 draws the bright path
// itself with a soft shimmer travelling over the world (_Time, seconds).
#include "line_band.glsl"

#ifdef FRAGMENT
uniform float _Glow;
void main() {
  vec4 c = BandColor();
  float cover = BandCover();
  float a = BandAcross();
  if (_Glow > 0.5) {
    float fall = 1.0 - smoothstep(0.35, 1.0, a);
    fragColor = vec4(c.rgb, c.a * fall * cover);
  } else {
    float shimmer = 0.5 + 0.5 * sin((v_world.x - v_world.y) * 5.0 - _Time * 6.0);
    vec3 col = mix(c.rgb, vec3(1.0), 0.25 * shimmer * (1.0 - a));
    float edge = smoothstep(0.65, 1.0, a);
    col = mix(col, c.rgb * 0.55, edge * 0.6);
    fragColor = vec4(col, c.a * cover);
  }
}
#endif
