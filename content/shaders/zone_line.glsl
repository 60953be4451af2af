// Zone outlines: a band of the zone's colour (_Color) with a bright core and
// soft edges, and, on the outline's child line, candy stripes that drift
// slowly along the world (_Stripes = 1; _Time in seconds). a_uv.y runs
// across the band, -1..1 on its edges; the outer pixel fades out.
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
uniform float _Stripes;
uniform float _Time;
out vec4 fragColor;
void main() {
  vec4 c = v_color * _Color;
  float w = max(fwidth(v_across), 1e-5);
  float cover = clamp((1.0 - abs(v_across)) / w + 0.5, 0.0, 1.0);
  float a = abs(v_across);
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
