// The texel encoding of the sand and rock fields, as the CPU writes it
// (terrain/texel_encoding.h), for the passes that draw them (included by
// sdf_init.glsl and, through sdf_carve.glsl, the carve materials). A texel
// holds the distance-with-gradient triple (d, gx, gy) of its world centre,
// d positive inside the material and saturating at +-range:
//   R = round(clamp01((d / range + 1) * 0.5) * 255)
//   G = round(clamp01((gx + 1) * 0.5) * 254), B the same of gy
// rounding halves to even. The gradient bytes run 0 .. 254 so that a zero
// component is stored exactly (127). DecodeTexel reads a texel (or a blend of
// texels) back as the triple.

float Clamp01(float x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
// The distance channel of a value already scaled to 0..1.
float Encode(float v) { return roundEven(Clamp01(v) * 255.0) / 255.0; }
// A gradient channel of (g + 1) * 0.5: bytes 0 .. 254, zero at 127.
float EncodeGradient(float v) { return roundEven(Clamp01(v) * 254.0) / 255.0; }
// The stored texel of (d, gx, gy) with alpha 1.
vec4 EncodeTexel(vec3 field, float range) {
  return vec4(Encode((field.x / range + 1.0) * 0.5), EncodeGradient((field.y + 1.0) * 0.5),
              EncodeGradient((field.z + 1.0) * 0.5), 1.0);
}
// The triple of a stored texel (channels as sampled, 0..1), as the CPU
// decodes it: distance over +-range, gradient bytes as offsets from 127.
vec3 DecodeTexel(vec3 texel, float range) {
  return vec3((texel.x - 0.5) * 2.0 * range, (texel.y * 255.0 - 127.0) / 127.0, (texel.z * 255.0 - 127.0) / 127.0);
}
