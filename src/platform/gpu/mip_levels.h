#pragma once
// The mipmap levels of an RGBA8 image, made on the CPU. Level n + 1 is a
// linearly filtered copy of level n at half its size (rounded down, at
// least 1), sampled at the centre of each new texel with 8-bit weights and
// rounded lerps: the bytes Mesa's software driver (llvmpipe) makes for
// glGenerateMipmap, texel for texel at every size. Making them here spares
// the driver's blit shaders, which it would compile on the calling thread
// for the first mipmapped texture of a process (about 70 ms each on
// llvmpipe); any driver samples these levels as its own.

#include <cstdint>
#include <vector>

namespace sb::platform {

/// One level: width * height RGBA texels, row 0 at the bottom.
struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Levels 1 to the last (1 x 1) of a width x height image; empty when the
/// image is 1 x 1 or has no texels.
std::vector<MipLevel> MipLevels(int width, int height, const uint8_t* rgba);

}  // namespace sb::platform
