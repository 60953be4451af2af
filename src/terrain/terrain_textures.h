#pragma once
// The tile textures of the terrain foreground ("_SandTex", "_RockTex"),
// generated at start from deterministic, seamlessly periodic noise: the same
// seed always gives the same texels, and each tile wraps without a seam.
//   sand: warm grains with faint wind-laid strata and scattered dark and
//         light speckles;
//   rock: slate-grey stones of varied shade separated by dark cracks.
// Each tile is painted once per process and kept (the tiles of later calls
// are copies of it).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/texture.h"

namespace sb::terrain {

/// RGBA texels of a size x size sand tile (row 0 at the bottom, alpha 255).
std::vector<uint8_t> MakeSandTile(int size, uint32_t seed);
/// RGBA texels of a size x size rock tile (row 0 at the bottom, alpha 255).
std::vector<uint8_t> MakeRockTile(int size, uint32_t seed);

/// A repeating, linearly filtered, mipmapped texture of a square tile.
std::shared_ptr<platform::Texture2D> MakeTileTexture(int size, const std::vector<uint8_t>& rgba);

}  // namespace sb::terrain
