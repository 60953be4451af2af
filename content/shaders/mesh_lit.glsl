// Meshes shaded by their normals: _Color (times the vertex colour) lit from
// the upper left, in front of the plane (-z faces the viewer), with a soft
// highlight. A flat mesh with the default normal (0, 0, -1) shows its colour
// at the light's full strength. _LightDir (xyz, towards the light) overrides
// the direction when set.
#ifdef VERTEX
#include "vertex_inputs.glsl"
out vec3 v_normal;
out vec4 v_color;
void main() {
  v_normal = mat3(_ObjectToWorld) * a_normal;
  v_color = a_color;
  gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_normal;
in vec4 v_color;
uniform vec4 _Color;
uniform vec4 _LightDir;
out vec4 fragColor;
void main() {
  vec3 l = length(_LightDir.xyz) > 1e-4 ? normalize(_LightDir.xyz) : normalize(vec3(-0.35, 0.45, -0.82));
  vec3 n = length(v_normal) > 1e-5 ? normalize(v_normal) : vec3(0.0, 0.0, -1.0);
  vec3 toViewer = vec3(0.0, 0.0, -1.0);
  float flat_ = max(dot(toViewer, l), 1e-3);
  float diffuse = max(dot(n, l), 0.0) / flat_;
  float highlight = pow(max(dot(n, normalize(l + toViewer)), 0.0), 32.0) * 0.25;
  vec4 base = _Color * v_color;
  fragColor = vec4(base.rgb * (0.45 + 0.55 * diffuse) + highlight, base.a);
}
#endif
