// Terrain foreground: draws the sand and the rock over the terrain quad from
// their distance fields, with tiled textures for their look.
//
// Fields: _SandCRT and _RockCRT in the terrain's texel encoding (red: distance
// positive inside the material, saturating at +-_range; green, blue: the
// gradient, pointing into the material). They are sampled with a bilinear
// blend of the four nearest texels (the targets themselves filter nearest),
// mapped over the quad by _quadOriginScale (lower-left corner, size).
// Look, from back to front:
//   sand: the tile, darkened into a soft damp rim just inside every sand
//         surface (dug channels included) and lit on faces turned upward;
//   rock: the tile, with a dark outline and a bevel lit from above, drawn
//         over the sand;
//   elsewhere nothing is drawn. Edges are anti-aliased over one pixel.
// _camPos (the camera position) centres a faint vignette, so that the shaft
// of a Descent level darkens away from the part in view.
//
// Drawn over the quad's cells that may hold a surface (terrain/
// foreground_cells.h works them out from the fields' CPU copies, with the
// distances at which the look below stops changing: the rim's
// 0.22 * range / 0.5 and the lit face's 0.07 in the sand, the bevel's 0.16
// in the rock; keep the two in step). Cells deep inside a material are drawn
// by terrain_interior.glsl, cells of plain sky by neither; until the copies
// are filled this draws the whole quad.

#include "terrain_look.glsl"

#ifdef FRAGMENT
#include "sdf_texel.glsl"

uniform highp sampler2D _SandCRT;
uniform highp sampler2D _RockCRT;
uniform float _range;

// (distance, gradient x, gradient y) of a field at quad coordinates uv.
vec3 SampleField(highp sampler2D field, vec2 uv) {
  ivec2 size = textureSize(field, 0);
  vec2 t = uv * vec2(size) - 0.5;
  vec2 base = floor(t);
  vec2 f = t - base;
  ivec2 i0 = clamp(ivec2(base), ivec2(0), size - 1);
  ivec2 i1 = clamp(ivec2(base) + 1, ivec2(0), size - 1);
  vec3 c00 = texelFetch(field, ivec2(i0.x, i0.y), 0).rgb;
  vec3 c10 = texelFetch(field, ivec2(i1.x, i0.y), 0).rgb;
  vec3 c01 = texelFetch(field, ivec2(i0.x, i1.y), 0).rgb;
  vec3 c11 = texelFetch(field, ivec2(i1.x, i1.y), 0).rgb;
  vec3 v = mix(mix(c00, c01, f.y), mix(c10, c11, f.y), f.x);
  return DecodeTexel(v, _range);
}

void main() {
  vec2 uv = QuadUV();
  vec3 sand = SampleField(_SandCRT, uv);
  vec3 rock = SampleField(_RockCRT, uv);

  // Anti-aliasing width: about one screen pixel in world units.
  float aa = max(length(fwidth(v_world)), 1.0e-4);
  // Plain sky: both alphas below are exactly 0, and a fragment of alpha 0
  // leaves the screen as it is; nothing more to work out.
  if (sand.x <= -aa && rock.x <= -aa) discard;
  float range = max(_range, 1.0e-4);

  // The outward surface normal is minus the gradient; faces whose normal
  // points up catch the light.
  vec2 sandUp = -sand.yz;
  vec2 rockUp = -rock.yz;

  // Sand.
  vec3 sandTile = SandTile(uv);
  float rim = 1.0 - smoothstep(0.0, 0.22 * range / 0.5, sand.x);
  vec3 sandColor = sandTile * mix(1.0, 0.62, rim);
  float sandLit = clamp(sandUp.y, 0.0, 1.0) * (1.0 - smoothstep(0.0, 0.07, sand.x));
  sandColor = mix(sandColor, min(sandTile * 1.18 + 0.05, vec3(1.0)), sandLit * 0.8);
  float sandAlpha = smoothstep(-aa, aa, sand.x);

  // Rock.
  vec3 rockTile = RockTile(uv);
  float outline = 1.0 - smoothstep(0.015, 0.05, rock.x);
  float bevel = 1.0 - smoothstep(0.05, 0.16, rock.x);
  vec3 rockColor = rockTile * (1.0 + 0.35 * bevel * clamp(rockUp.y, -1.0, 1.0));
  rockColor = mix(rockColor, rockTile * 0.3, outline);
  float rockAlpha = smoothstep(-aa, aa, rock.x);

  float shade = Shade();

  // Rock over sand.
  float alpha = rockAlpha + sandAlpha * (1.0 - rockAlpha);
  vec3 color = (rockColor * rockAlpha + sandColor * sandAlpha * (1.0 - rockAlpha)) / max(alpha, 1.0e-4);
  fragColor = vec4(color * shade, alpha);
}
#endif
