// Blob bodies: a jelly lit through the dome normals of the blob mesh.
//
// _Color is the body colour. The normals (-z toward the viewer) give a soft
// wrapped diffuse, a glossy highlight from the upper left and a brighter,
// more saturated rim where light passes through the thin edge; a flat mesh
// (no normals: (0, 0, -1) everywhere) shades evenly. a_uv.x is the relative
// radius (1 on the particle ring, 0 at the centre); inside each triangle it
// is linear, so (1 - uv.x) over its screen gradient is the distance in
// pixels to the outline: a dark rim of _Outline world units and a one-pixel
// feather come from it. _Frost = 1 turns the body to ice: pale, with
// crystal facets and a white frosted rim.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec3 v_normal;
out vec2 v_world;
out vec2 v_local;
out float v_radial;
out vec4 v_color;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_normal = mat3(_ObjectToWorld) * a_normal;
  v_world = world.xy;
  v_local = a_position.xy;
  v_radial = a_uv.x;
  v_color = a_color;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_normal;
in vec2 v_world;
in vec2 v_local;
in float v_radial;
in vec4 v_color;
uniform vec4 _Color;
uniform float _Frost;
uniform float _Outline;
out vec4 fragColor;

float Facets(vec2 p) {
  // Straight crystal lines in three directions.
  float l = 0.0;
  l = max(l, smoothstep(0.93, 1.0, abs(sin(dot(p, vec2(0.87, 0.5)) * 7.0))));
  l = max(l, smoothstep(0.95, 1.0, abs(sin(dot(p, vec2(-0.64, 0.77)) * 9.0 + 1.3))));
  l = max(l, smoothstep(0.96, 1.0, abs(sin(dot(p, vec2(0.1, -1.0)) * 5.0 + 0.4))));
  return l;
}

void main() {
  vec4 base = _Color * v_color;
  vec3 n = length(v_normal) > 1e-5 ? normalize(v_normal) : vec3(0.0, 0.0, -1.0);
  vec3 l = normalize(vec3(-0.45, 0.6, -0.66));
  vec3 toViewer = vec3(0.0, 0.0, -1.0);

  float wrap = 0.5 + 0.5 * dot(n, l);
  vec3 color = base.rgb * (0.5 + 0.62 * wrap);
  float thin = pow(1.0 - abs(n.z), 1.5);
  color = mix(color, min(base.rgb * 1.3 + 0.08, vec3(1.0)), thin * 0.45);
  float gloss = pow(max(dot(n, normalize(l + toViewer)), 0.0), 70.0);
  float sheen = pow(max(dot(n, normalize(vec3(0.5, -0.45, -0.74))), 0.0), 12.0);
  color += vec3(0.95) * gloss + base.rgb * 0.18 * sheen;
  // A flat body gets a faint bowl of shade toward its edge instead.
  color *= 1.0 - 0.14 * v_radial * v_radial * step(0.999, -n.z);

  if (_Frost > 0.5) {
    vec3 ice = mix(base.rgb, vec3(0.93, 0.98, 1.0), 0.35);
    color = mix(color, ice * (0.75 + 0.35 * wrap), 0.6);
    color = mix(color, vec3(1.0), Facets(v_local) * 0.55);
    color = mix(color, vec3(0.97, 1.0, 1.0), smoothstep(0.6, 1.0, v_radial) * 0.5);
  }

  float grad = length(vec2(dFdx(v_radial), dFdy(v_radial)));
  float pixels = (1.0 - v_radial) / max(grad, 1e-6);
  float unitsPerPixel = max(length(dFdx(v_world)), 1e-6);
  float outlineWidth = _Outline > 0.0 ? _Outline : 0.035;
  float rim = 1.0 - clamp((pixels * unitsPerPixel - outlineWidth) / unitsPerPixel, 0.0, 1.0);
  vec3 rimColor = _Frost > 0.5 ? vec3(0.55, 0.75, 0.92) : base.rgb * 0.42;
  color = mix(color, rimColor, rim * 0.9);
  fragColor = vec4(color, base.a * clamp(pixels, 0.0, 1.0));
}
#endif
