// The inside of a Fit zone: its colour's pattern (the colour's shape cue),
// so that a zone reads by more than its colour. _Color is the zone colour
// (its alpha the pattern's opacity); _Pattern 1 diagonal stripes, 2 dots,
// 3 checks, fixed to the world so that they stay put under the camera.
// Every edge is antialiased over about a pixel.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_world;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_world = world.xy;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_world;
uniform vec4 _Color;
uniform float _Pattern;
out vec4 fragColor;

void main() {
  float px = max(length(fwidth(v_world)), 1e-5);
  float cover = 0.0;
  if (_Pattern < 1.5) {
    // Stripes: bands 0.14 wide every 0.32 world units.
    float s = abs(fract((v_world.x + v_world.y) / 0.32) - 0.5) * 0.32;
    cover = clamp((0.07 - s) / px + 0.5, 0.0, 1.0);
  } else if (_Pattern < 2.5) {
    // Dots of radius 0.09 on a grid of 0.3.
    vec2 cell = (fract(v_world / 0.3) - 0.5) * 0.3;
    cover = clamp((0.09 - length(cell)) / px + 0.5, 0.0, 1.0);
  } else {
    // Checks of 0.25.
    vec2 f = abs(fract(v_world / 0.5) - 0.5) * 0.5;  // distance to the cell's centre lines
    vec2 edge = clamp((0.125 - f) / px + 0.5, 0.0, 1.0);
    cover = edge.x * edge.y + (1.0 - edge.x) * (1.0 - edge.y);
  }
  fragColor = vec4(_Color.rgb, _Color.a * cover);
}
#endif
