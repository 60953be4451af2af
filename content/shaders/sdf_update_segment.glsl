// Sand carve, segment material: cuts the capsule of radius _radius around
// the segment from _pointAB.xy (carve start) to _pointAB.zw (carve end) out
// of the sand field _Tex. The carve rule is sdf_carve.glsl's, with the
// capsule's distance sdgSegment(p, a, b, _radius).

#ifdef FRAGMENT
#include "sdf_carve.glsl"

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

vec3 CarveDistance(vec2 p) { return sdgSegment(p, _pointAB.xy, _pointAB.zw, _radius); }
#endif
