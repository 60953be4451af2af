// Sand carve, segment material: cuts the capsule of radius _radius around
// the segment from _pointAB.xy to _pointAB.zw out of the sand field _Tex.
//
// This pass and the CPU carve (SDF_ReadWrite::UpdateDataSand) apply the same
// rule with the same single-precision steps, so the target and the CPU copy
// agree up to the encoding's rounding:
//   p  = world centre of the texel, from _posScale
//   s  = sdgSegment(p, a, b, _radius)      (negative inside the capsule)
//   r  = clamp01((s.x / _range + 1) * 0.5)
//   the texel becomes the encoding of (r, (s.y + 1) * 0.5, (s.z + 1) * 0.5)
//   (distance bytes r * 255, gradient bytes 0 .. 254 with zero at 127)
//   with alpha 1 only when r * 255 is below the stored red byte; otherwise it
//   is kept as it is.

#ifdef FRAGMENT
out vec4 fragColor;

uniform highp sampler2D _Tex;
uniform vec4 _posScale;  // quad centre (x, y), quad size (z, w), world units
uniform vec4 _pointAB;   // carve start (x, y), carve end (z, w), world units
uniform float _radius;
uniform float _range;

float Clamp01(float x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
float Encode(float v) { return roundEven(Clamp01(v) * 255.0) / 255.0; }
// Gradient bytes 0 .. 254, so that a zero component is stored exactly (127).
float EncodeGradient(float v) { return roundEven(Clamp01(v) * 254.0) / 255.0; }

// Distance to the capsule (negative inside) and its unit gradient; a point
// on the centre line has no gradient (zero).
vec3 sdgSegment(vec2 p, vec2 a, vec2 b, float r) {
  vec2 ba = b - a;
  vec2 pa = p - a;
  float h = Clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  vec2 q = pa - h * ba;
  float d = sqrt(q.x * q.x + q.y * q.y);
  if (d == 0.0) return vec3(d - r, 0.0, 0.0);
  return vec3(d - r, q.x / d, q.y / d);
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
  vec3 s = sdgSegment(p, _pointAB.xy, _pointAB.zw, _radius);
  float r = Clamp01((s.x / _range + 1.0) * 0.5);
  if (r * 255.0 < roundEven(stored.r * 255.0)) {
    fragColor = vec4(Encode(r), EncodeGradient((s.y + 1.0) * 0.5), EncodeGradient((s.z + 1.0) * 0.5), 1.0);
  } else {
    fragColor = stored;
  }
}
#endif
