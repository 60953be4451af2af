// Sand carve, dot material: cuts the disc of radius _radius centred at
// _pointAB.xy out of the sand field _Tex (a tap). The same rule as the
// segment material (sdf_update_segment.glsl) with the disc's distance
// sdgCircle(p - centre, _radius) in place of the capsule's.

#ifdef FRAGMENT
out vec4 fragColor;

uniform highp sampler2D _Tex;
uniform vec4 _posScale;  // quad centre (x, y), quad size (z, w), world units
uniform vec4 _pointAB;   // disc centre (x, y); z, w unused
uniform float _radius;
uniform float _range;

float Clamp01(float x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
float Encode(float v) { return roundEven(Clamp01(v) * 255.0) / 255.0; }
// Gradient bytes 0 .. 254, so that a zero component is stored exactly (127).
float EncodeGradient(float v) { return roundEven(Clamp01(v) * 254.0) / 255.0; }

// Distance to the disc (negative inside) and its unit gradient; the centre
// itself has no gradient (zero).
vec3 sdgCircle(vec2 p, float r) {
  float d = sqrt(p.x * p.x + p.y * p.y);
  if (d == 0.0) return vec3(d - r, 0.0, 0.0);
  return vec3(d - r, p.x / d, p.y / d);
}

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec2 size = vec2(textureSize(_Tex, 0));
  vec2 uv = gl_FragCoord.xy / size;
  vec2 p = vec2(_posScale.x + _posScale.z * (uv.x - 0.5), _posScale.y + _posScale.w * (uv.y - 0.5));
  vec4 stored = texelFetch(_Tex, texel, 0);
  // The last column and row are never carved, as on the CPU copy, so the
  // two stay equal texel for texel (the physics never samples there).
  if (texel.x >= int(size.x) - 1 || texel.y >= int(size.y) - 1) {
    fragColor = stored;
    return;
  }
  vec3 s = sdgCircle(p - _pointAB.xy, _radius);
  float r = Clamp01((s.x / _range + 1.0) * 0.5);
  if (r * 255.0 < roundEven(stored.r * 255.0)) {
    fragColor = vec4(Encode(r), EncodeGradient((s.y + 1.0) * 0.5), EncodeGradient((s.z + 1.0) * 0.5), 1.0);
  } else {
    fragColor = stored;
  }
}
#endif
