// Terrain interior: the cells of the terrain quad that lie deep inside the
// sand (and away from the rock) or deep inside the rock, where the
// foreground (terrain_foreground.glsl) draws the plain tile: no rim, no lit
// face, no outline or bevel, alpha 1, only the vignette. The foreground's
// arithmetic gives exactly tile * shade there, and so does this, with two
// tile reads and no field read. Which cells are deep is worked out on the
// CPU from the fields (terrain/foreground_cells.h); v_kind chooses the tile
// (0 sand, 1 rock).

#include "terrain_look.glsl"

#ifdef FRAGMENT
in float v_kind;

void main() {
  vec2 uv = QuadUV();
  vec3 tile = v_kind < 0.5 ? SandTile(uv) : RockTile(uv);
  fragColor = vec4(tile * Shade(), 1.0);
}
#endif
