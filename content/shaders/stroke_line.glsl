// Hint strokes: the two lines along a recorded stroke. _Glow = 1 draws the
// wide soft halo (the line of the stroke in reverse order, under the other):
// _Color fading from the middle outwards. _Glow = 0 draws the bright path
// itself with a soft shimmer travelling over the world (_Time, seconds).
// a_uv.y runs across the band, -1..1 on its edges.
#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
out float v_across;
out vec2 v_world;
out vec4 v_color;
void main() {
  vec4 world = _ObjectToWorld * vec4(a_position, 1.0);
  v_across = a_uv.y;
  v_world = world.xy;
  v_color = a_color;
  gl_Position = _ViewProj * world;
}
#endif

#ifdef FRAGMENT
in float v_across;
in vec2 v_world;
in vec4 v_color;
uniform vec4 _Color;
uniform float _Glow;
uniform float _Time;
out vec4 fragColor;
void main() {
  vec4 c = v_color * _Color;
  float w = max(fwidth(v_across), 1e-5);
  float cover = clamp((1.0 - abs(v_across)) / w + 0.5, 0.0, 1.0);
  float a = abs(v_across);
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
