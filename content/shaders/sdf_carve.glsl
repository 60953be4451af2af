// The sand carve pass, shared by the carve materials (included inside the
// FRAGMENT sections of sdf_update_dot.glsl and sdf_update_segment.glsl,
// each of which defines CarveDistance for its shape).
//
// This pass and the CPU carve (SDF_ReadWrite::UpdateDataSand) apply the same
// rule with the same single-precision steps, so the target and the CPU copy
// agree up to the encoding's rounding:
//   p  = world centre of the texel, from _posScale
//   s  = CarveDistance(p)      (negative inside the carved shape)
//   r  = clamp01((s.x / _range + 1) * 0.5)
//   the texel becomes the encoding of (r, (s.y + 1) * 0.5, (s.z + 1) * 0.5)
//   (distance bytes r * 255, gradient bytes 0 .. 254 with zero at 127)
//   with alpha 1 only when r * 255 is below the stored red byte; otherwise it
//   is kept as it is.
#include "sdf_texel.glsl"

out vec4 fragColor;

uniform highp sampler2D _Tex;
uniform vec4 _posScale;  // quad centre (x, y), quad size (z, w), world units
uniform vec4 _pointAB;   // the carve's points (see each material), world units
uniform float _radius;
uniform float _range;

// Distance to the carved shape at world point p (negative inside) and its
// unit gradient.
vec3 CarveDistance(vec2 p);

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
  vec3 s = CarveDistance(p);
  float r = Clamp01((s.x / _range + 1.0) * 0.5);
  if (r * 255.0 < roundEven(stored.r * 255.0)) {
    fragColor = EncodeTexel(s, _range);  // the distance byte is r's
  } else {
    fragColor = stored;
  }
}
