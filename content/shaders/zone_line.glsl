// Zone outlines: a band of the zone's colour (_Color) with a bright core and
// soft edges, and, on the outline's child line, candy stripes that drift
// slowly along the world (_Stripes = 1; _Time in seconds); the outer pixel
// fades out.
#include "line_band.glsl"

#ifdef FRAGMENT
uniform float _Stripes;
void main() {
  vec4 c = BandColor();
  float cover = BandCover();
  float a = BandAcross();
  if (_Stripes > 0.5) {
    float s = fract((v_world.x + v_world.y) * 2.2 - _Time * 0.5);
    float sw = max(fwidth((v_world.x + v_world.y) * 2.2), 1e-5);
    float stripe = clamp((0.5 - abs(s - 0.5) - 0.22) / sw + 0.5, 0.0, 1.0);
    fragColor = vec4(c.rgb, c.a * stripe * cover);
  } else {
    vec3 core = mix(min(c.rgb * 1.25 + 0.15, vec3(1.0)), c.rgb, smoothstep(0.15, 0.6, a));
    vec3 edge = c.rgb * 0.6;
    fragColor = vec4(mix(core, edge, smoothstep(0.7, 1.0, a)), c.a * cover);
  }
}
#endif
