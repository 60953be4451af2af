// Sand carve, dot material: cuts the disc of radius _radius centred at
// _pointAB.xy out of the sand field _Tex (a tap); z, w of _pointAB are
// unused. The carve rule is sdf_carve.glsl's, with the disc's distance.

#ifdef FRAGMENT
#include "sdf_carve.glsl"

// Distance to the disc (negative inside) and its unit gradient; the centre
// itself has no gradient (zero).
vec3 sdgCircle(vec2 p, float r) {
  float d = sqrt(p.x * p.x + p.y * p.y);
  if (d == 0.0) return vec3(d - r, 0.0, 0.0);
  return vec3(d - r, p.x / d, p.y / d);
}

vec3 CarveDistance(vec2 p) { return sdgCircle(p - _pointAB.xy, _radius); }
#endif
