// The terrain drawn cell by cell (plain sky left out, deep sand and rock by
// the interior material) is the picture of the whole quad drawn with the
// foreground material, before and after digging; and the cells are sorted
// by what the shader would draw over every texel it can read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "level/level_file.h"
#include "terrain/foreground_cells.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using Cat = level::BuildingBlock::Category;
using Geo = level::BuildingBlock::Geometry;
using Op = level::BuildingBlock::Operation;

constexpr int kW = 540;
constexpr int kH = 960;

struct Difference {
  int worst = 0;
  size_t pixels = 0;  // pixels with any channel off
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (size_t k = 0; k + 3 < std::min(a.size(), b.size()); k += 4) {
    int m = 0;
    for (size_t c = 0; c < 3; ++c) m = std::max(m, std::abs(a[k + c] - b[k + c]));
    d.worst = std::max(d.worst, m);
    d.pixels += m > 0 ? 1 : 0;
  }
  return d;
}

class CellsPictureTest : public ::testing::Test {
 protected:
  CellsPictureTest() { world.camera->background = vec4(0.52f, 0.78f, 0.93f, 1.0f); }

  ForegroundCells& cells() { return *world.terrain.cells; }
  /// One frame drawn by cells (or as the whole quad) and read back.
  std::vector<uint8_t> Draw(bool byCells) {
    cells().margin = byCells ? 0.1f : -1.0f;
    world.Frames(1);
    EXPECT_EQ(cells().drawingCells(), byCells);
    return world.test().gl()->ReadScreen();
  }
  /// The two ways of drawing give the same picture: the only differences
  /// allowed are a unit where a pixel's interpolated world position rounds
  /// differently over the cells' triangles (up to 1 % of the pixels in the
  /// Descent shaft, whose world positions are large).
  void ExpectSamePicture(const char* when) {
    SCOPED_TRACE(when);
    const std::vector<uint8_t> whole = Draw(false);
    const std::vector<uint8_t> byCells = Draw(true);
    const Difference d = Compare(whole, byCells);
    EXPECT_LE(d.worst, 1);
    EXPECT_LT(d.pixels, static_cast<size_t>(kW) * kH / 100);
  }
  size_t Count(CellKind kind) const {
    const auto& k = world.terrain.cells->grid().kinds;
    return static_cast<size_t>(std::count(k.begin(), k.end(), kind));
  }

  test::TerrainWorld world{true, {}, kW, kH};
};

TEST_F(CellsPictureTest, ShowcaseLevelsLookTheSameByCellsBeforeAndAfterDigging) {
  for (const char* name : {"showcase_reach", "showcase_fit"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(test::SetShowcaseLevel(name));
    world.manager().Reset();
    EXPECT_FALSE(cells().drawingCells()) << "the whole quad until the fields are read back";
    world.Frames(3);
    ASSERT_TRUE(world.store().initialized);
    // The picture holds every kind of cell.
    EXPECT_GT(Count(CellKind::Sky), 0u);
    EXPECT_GT(Count(CellKind::DeepSand), 0u);
    EXPECT_GT(Count(CellKind::DeepRock), 0u);
    EXPECT_GT(Count(CellKind::Edge), 0u);
    ExpectSamePicture("as the level starts");
    // Channels dug through deep sand, a dab in the middle of it, and a
    // stroke along the bottom edge of the quad.
    const size_t deepBefore = Count(CellKind::DeepSand);
    world.store().UpdateTEX(vec2(-0.3f, 1.6f), vec2(0.4f, -0.8f));
    world.store().UpdateTEX(vec2(0.4f, -0.8f), vec2(1.9f, -2.6f));
    world.store().UpdateTEX(vec2(-2.5f, -5.5f), vec2(-2.5f, -5.5f));
    world.store().UpdateTEX(vec2(-4.0f, -7.9f), vec2(3.5f, -7.9f));
    EXPECT_LT(Count(CellKind::DeepSand), deepBefore);
    ExpectSamePicture("after digging");
  }
}

TEST_F(CellsPictureTest, DescentShaftLooksTheSameByCellsWhileTheCameraMoves) {
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* sand = root->AddChild("Sand");
  test::AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -26), vec2(10, 60));
  test::AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(0.5f, -20.0f), vec2(2, 2));
  level::LevelNode* rock = root->AddChild("Rock");
  test::AddBlock(rock, Cat::Rock, Geo::Box, Op::Plus, vec2(-1.5f, -23.0f), vec2(1.5f, 1.5f));
  test::SetCurrentLevel(root, GameType::Descent);
  world.camera->node().localPosition = vec3(0, -20, -10);
  world.manager().Reset();
  world.Frames(3);
  ExpectSamePicture("at the hole");
  world.store().UpdateTEX(vec2(0.5f, -20.0f), vec2(2.5f, -26.0f));
  world.camera->node().localPosition = vec3(0, -24, -10);
  ExpectSamePicture("lower down, after digging");
  // A view beyond the rows the meshes were made for (they hold half a view
  // more above and below).
  world.camera->node().localPosition = vec3(0, -36, -10);
  ExpectSamePicture("two views lower");
  world.store().UpdateTEX(vec2(-1.0f, -34.0f), vec2(1.0f, -38.0f));
  ExpectSamePicture("two views lower, after digging");
}

// Fields filled by hand: 32 x 32 texels, 4 x 4 cells of 8, range 0.5
// (distance byte 128 + 127.5 * d; -0.1 is byte 102, 0.22 is 184, 0.16 is
// 168).
class CellSortTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;
  static uint32_t Texel(int r) { return platform::Pack({static_cast<uint8_t>(r), 127, 127, 255}); }
  void Fill(std::vector<uint32_t>* f, int r) { f->assign(kSize * kSize, Texel(r)); }
  void Set(std::vector<uint32_t>* f, int i, int j, int r) { (*f)[static_cast<size_t>(i + j * kSize)] = Texel(r); }
  CellGrid Sort() const { return ClassifyCells({sand.data(), kSize, kSize}, {rock.data(), kSize, kSize}, 0.5f, 0.1f); }

  std::vector<uint32_t> sand, rock;
};

TEST_F(CellSortTest, EachCellIsWhatTheShaderDrawsOverEveryTexelItReads) {
  struct Case {
    const char* what;
    int sand, rock;      // every texel
    int texelI, texelJ;  // one texel changed (sand)
    int texelSand;       // its byte (-1: none)
    CellKind cell11;     // the kind of cell (1, 1): texels 8 .. 15
  };
  const Case cases[] = {
      {"empty", 0, 0, 0, 0, -1, CellKind::Sky},
      {"just outside the margin", 100, 100, 0, 0, -1, CellKind::Sky},
      {"within the margin of the sand", 103, 0, 0, 0, -1, CellKind::Edge},
      {"deep sand", 255, 0, 0, 0, -1, CellKind::DeepSand},
      {"sand short of the rim's end", 184, 0, 0, 0, -1, CellKind::Edge},
      {"sand beyond the rim", 186, 0, 0, 0, -1, CellKind::DeepSand},
      {"deep sand under rock near", 255, 103, 0, 0, -1, CellKind::Edge},
      {"deep rock", 0, 255, 0, 0, -1, CellKind::DeepRock},
      {"rock short of the bevel's end", 0, 168, 0, 0, -1, CellKind::Edge},
      {"deep rock over sand", 255, 255, 0, 0, -1, CellKind::DeepRock},
      // The bilinear reads of the cell's edge pixels reach two texels into
      // the cells around it (texels 6 and 17 in each direction).
      {"sand two texels to the left", 0, 0, 6, 12, 255, CellKind::Edge},
      {"sand two texels above", 0, 0, 12, 17, 255, CellKind::Edge},
      {"sand three texels to the left", 0, 0, 5, 12, 255, CellKind::Sky},
      {"sand three texels above", 0, 0, 12, 18, 255, CellKind::Sky},
      {"a dug texel two to the right", 255, 0, 17, 8, 0, CellKind::Edge},
      {"a dug texel three to the right", 255, 0, 18, 8, 0, CellKind::DeepSand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(&sand, c.sand);
    Fill(&rock, c.rock);
    if (c.texelSand >= 0) Set(&sand, c.texelI, c.texelJ, c.texelSand);
    const CellGrid grid = Sort();
    ASSERT_EQ(grid.columns, 4);
    ASSERT_EQ(grid.rows, 4);
    EXPECT_EQ(static_cast<int>(grid.at(1, 1)), static_cast<int>(c.cell11));
  }
}

TEST_F(CellSortTest, ACarveTurnsTheDeepSandItCanReachIntoEdgesOnly) {
  Fill(&sand, 255);
  Fill(&rock, 0);
  for (int j = 0; j < kSize; ++j) {
    for (int i = 22; i < kSize; ++i) Set(&rock, i, j, 255);  // all that the last column of cells reads
  }
  CellGrid grid = Sort();
  const CellGrid before = grid;
  ASSERT_EQ(static_cast<int>(grid.at(3, 0)), static_cast<int>(CellKind::DeepRock));
  ASSERT_EQ(static_cast<int>(grid.at(2, 0)), static_cast<int>(CellKind::Edge)) << "sand beside the rock";
  ASSERT_EQ(static_cast<int>(grid.at(1, 2)), static_cast<int>(CellKind::DeepSand));
  // Texels 10 .. 12 x 10 .. 12: only cell (1, 1) reads them (its reads
  // reach texels 6 .. 17); the cells before it in each direction may turn
  // too (a cell of slack), the cells after it and the rock do not.
  EXPECT_TRUE(grid.Carved({10, 10, 3, 3}));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << c << ", " << r);
      const int kind = static_cast<int>(grid.at(c, r));
      if (c == 1 && r == 1) {
        EXPECT_EQ(kind, static_cast<int>(CellKind::Edge));
      } else if (c >= 2 || r >= 2) {
        EXPECT_EQ(kind, static_cast<int>(before.at(c, r))) << "beyond the carve's reach, and the rock";
      }
    }
  }
  EXPECT_FALSE(grid.Carved({10, 10, 3, 3})) << "nothing left to turn";
  EXPECT_FALSE(grid.Carved({0, 0, 0, 0})) << "an empty box";
  EXPECT_TRUE(grid.CarvedEverywhere());
  for (CellKind k : grid.kinds) EXPECT_NE(static_cast<int>(k), static_cast<int>(CellKind::DeepSand));
}

}  // namespace
}  // namespace sb::terrain
