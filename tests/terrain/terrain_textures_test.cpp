#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "shared/parallel_rows.h"
#include "terrain/terrain_textures.h"

namespace sb::terrain {
namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The tiles are painted on several threads: their bytes are the ones the
// painting in one thread made (digests recorded from it), at the scene's
// sizes and seeds and at an odd size that splits into uneven bands.
TEST(TerrainTexturesTest, TilesKeepTheirBytesWhenPaintedInBands) {
  struct Case {
    char kind;
    int size;
    uint32_t seed;
    uint64_t digest;
  };
  for (const Case& c : std::vector<Case>{{'s', 256, 11, 14484098617362433754ull},
                                         {'r', 256, 23, 14841752671384998921ull},
                                         {'s', 37, 5, 3629320533247972065ull},
                                         {'r', 37, 5, 15903630056903379720ull}}) {
    const std::vector<uint8_t> tile = c.kind == 's' ? MakeSandTile(c.size, c.seed) : MakeRockTile(c.size, c.seed);
    ASSERT_EQ(tile.size(), static_cast<size_t>(c.size) * c.size * 4);
    EXPECT_EQ(Fnv1a(tile), c.digest) << c.kind << " " << c.size << " " << c.seed;
  }
}

// Every row is painted once, by one band, for any number of rows and threads.
TEST(TerrainTexturesTest, ParallelRowsCoversEachRowOnce) {
  for (const auto& [rows, threads] :
       std::vector<std::tuple<int, int>>{{1, 4}, {3, 4}, {37, 4}, {256, 4}, {256, 1}, {5, 64}, {0, 4}}) {
    std::vector<int> painted(static_cast<size_t>(rows), 0);
    ParallelRows(
        rows,
        [&](int first, int last) {
          for (int y = first; y < last; ++y) ++painted[static_cast<size_t>(y)];
        },
        threads);
    EXPECT_EQ(painted, std::vector<int>(static_cast<size_t>(rows), 1)) << rows << " rows, " << threads << " threads";
  }
}

}  // namespace
}  // namespace sb::terrain
