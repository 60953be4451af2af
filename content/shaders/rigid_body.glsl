// Loose rigid bodies: wooden crates (_Pattern 0) and wooden balls
// (_Pattern 1), drawn on the body's flat fan mesh in its own frame, so the
// grain turns with the body.
//
// a_uv.x is 1 on the outline and 0 at the centre, linear in each triangle:
// (1 - uv.x) over its screen gradient is the distance in pixels to the edge
// of that triangle, which gives the crate's frame (_Frame world units), a
// dark edge line and a one-pixel feather. _Color tints the wood.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec2 v_local;
out vec2 v_world;
out float v_radial;
out vec4 v_color;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_local = a_position.xy;
  v_world = world.xy;
  v_radial = a_uv.x;
  v_color = a_color;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_local;
in vec2 v_world;
in float v_radial;
in vec4 v_color;
uniform vec4 _Color;
uniform int _Pattern;
uniform float _Frame;
out vec4 fragColor;

float Hash(float x) { return fract(sin(x * 127.1) * 43758.5453); }

void main() {
  vec3 wood = (_Color * v_color).rgb;
  float grad = length(vec2(dFdx(v_radial), dFdy(v_radial)));
  float pixels = (1.0 - v_radial) / max(grad, 1e-6);
  float upp = max(length(dFdx(v_world)), 1e-6);
  float dist = pixels * upp;
  float frame = _Frame > 0.0 ? _Frame : 0.13;
  vec3 color;
  if (_Pattern == 0) {
    // Planks across the crate, each its own shade, with seams and grain.
    float plankH = 0.24;
    float row = floor(v_local.y / plankH);
    float f = fract(v_local.y / plankH);
    float seam = 1.0 - smoothstep(0.0, 1.5 * upp / plankH, min(f, 1.0 - f));
    float grain = 0.5 + 0.5 * sin(v_local.x * 23.0 + sin(v_local.y * 31.0 + row * 2.1) * 1.7);
    color = wood * (0.86 + 0.16 * Hash(row + 3.0)) * (0.94 + 0.08 * grain);
    color = mix(color, wood * 0.45, seam * 0.8);
    // The frame: lighter boards round the edge, with an inner line.
    float inFrame = 1.0 - smoothstep(frame - upp, frame, dist);
    vec3 frameColor = wood * 1.12 * (0.96 + 0.05 * grain);
    color = mix(color, frameColor, inFrame);
    float inner = 1.0 - smoothstep(0.0, 1.5 * upp, abs(dist - frame));
    color = mix(color, wood * 0.4, inner * 0.85);
  } else {
    // A turned wooden ball: growth rings round the centre and a sheen.
    float r = length(v_local);
    float rings = 0.5 + 0.5 * sin(r * 40.0);
    color = wood * (0.88 + 0.1 * rings);
    vec2 toLight = normalize(vec2(-0.6, 0.8));
    color *= 0.9 + 0.25 * dot(normalize(v_local + 1e-5), toLight) * v_radial;
  }
  float edgeLine = 1.0 - smoothstep(0.02, 0.02 + upp, dist);
  color = mix(color, wood * 0.3, edgeLine);
  fragColor = vec4(color, _Color.a * v_color.a * clamp(pixels, 0.0, 1.0));
}
#endif
