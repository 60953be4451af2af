// The foreground material draws the fields on the quad: sand and rock where
// they are, the camera's background through dug channels and empty space.
// Each test leaves its picture in the test temporary folder
// (terrain_foreground_*.png) for a look by eye. The showcase levels' terrain
// is compared with the pictures it made before the foreground was last
// reworked (tests/terrain/looks/), within a stated tolerance.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "level/level_file.h"
#include "platform/io/image_file.h"
#include "support/looks.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using test::AddBlock;
using Cat = level::BuildingBlock::Category;
using Geo = level::BuildingBlock::Geometry;
using Op = level::BuildingBlock::Operation;

constexpr int kScreenW = 540;
constexpr int kScreenH = 960;
const vec4 kSky(0.52f, 0.78f, 0.93f, 1.0f);

struct Rgb {
  int r, g, b;
};

class ForegroundTest : public ::testing::Test {
 protected:
  ForegroundTest() { world.camera->background = kSky; }

  void Show(std::shared_ptr<level::LevelNode> root, GameType type) {
    test::SetCurrentLevel(std::move(root), type);
    Show();
  }
  /// The current level, reset and drawn.
  void Show() {
    world.manager().Reset();
    world.Frames(2);
  }
  void Capture(const char* picture) {
    world.Frames(1);
    pixels = world.test().gl()->ReadScreen();
    std::string error;
    std::string path = ::testing::TempDir() + "terrain_foreground_" + picture + ".png";
    EXPECT_TRUE(platform::WritePng(path, kScreenW, kScreenH, pixels, &error)) << error;
  }
  /// The screen colour that shows world point p.
  Rgb At(vec2 p) const {
    vec2 s = world.Screen(p);
    int x = static_cast<int>(s.x), y = kScreenH - 1 - static_cast<int>(s.y);
    size_t k = (static_cast<size_t>(y) * kScreenW + static_cast<size_t>(x)) * 4;
    return {pixels[k], pixels[k + 1], pixels[k + 2]};
  }
  static bool IsSky(Rgb c) { return std::abs(c.r - 133) <= 2 && std::abs(c.g - 199) <= 2 && std::abs(c.b - 237) <= 2; }
  static bool IsSand(Rgb c) { return c.r > c.g && c.g > c.b && c.r - c.b > 60; }
  static bool IsRock(Rgb c) { return std::abs(c.r - c.b) < 40 && c.r < 170 && !IsSky(c); }

  test::TerrainWorld world{true, {}, kScreenW, kScreenH};
  std::vector<uint8_t> pixels;
};

TEST_F(ForegroundTest, SandRockChannelAndSky) {
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* sand = root->AddChild("Sand");
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -4), vec2(10, 8));
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Plus, vec2(1.5f, 0.2f), vec2(2.4f, 1.6f));
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(-1.4f, -5.2f), vec2(1.4f, 1.4f));
  level::LevelNode* rock = root->AddChild("Rock");
  AddBlock(rock, Cat::Rock, Geo::Box, Op::Plus, vec2(1.2f, -3.2f), vec2(1.6f, 0.8f));
  level::LevelNode* poly = AddBlock(rock, Cat::Rock, Geo::Polygon, Op::Plus, vec2(-1.6f, -1.6f));
  poly->polygon = std::vector<vec2>{{-0.6f, -0.3f}, {0.5f, -0.5f}, {0.7f, 0.4f}, {-0.2f, 0.6f}};
  Show(root, GameType::Reach);
  // A dug channel, as a finger would.
  world.store().UpdateTEX(vec2(-0.3f, 0.6f), vec2(0.0f, -2.0f));
  world.store().UpdateTEX(vec2(0.0f, -2.0f), vec2(-1.2f, -4.6f));
  Capture("reach");

  EXPECT_TRUE(IsSky(At({-2.0f, 3.0f})));
  EXPECT_TRUE(IsSand(At({-2.3f, -3.0f})));
  EXPECT_TRUE(IsSand(At({2.3f, -4.6f})));
  EXPECT_TRUE(IsRock(At({1.2f, -3.2f})));
  EXPECT_TRUE(IsRock(At({-1.6f, -1.6f})));
  EXPECT_TRUE(IsSky(At({0.0f, -1.0f}))) << "the channel shows the background";
  EXPECT_TRUE(IsSky(At({-1.4f, -5.2f}))) << "the Minus circle is empty";
  // Just inside the dug edge the sand is darker than deep inside.
  Rgb rim = At({0.0f + 0.62f, -1.0f + 0.07f});
  Rgb deep = At({2.3f, -1.5f});
  EXPECT_LT(rim.r + rim.g + rim.b, deep.r + deep.g + deep.b);
}

TEST_F(ForegroundTest, DescentQuadMapsTheTallField) {
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* sand = root->AddChild("Sand");
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -26), vec2(10, 60));
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(0.5f, -20.0f), vec2(2, 2));
  level::LevelNode* rock = root->AddChild("Rock");
  AddBlock(rock, Cat::Rock, Geo::Box, Op::Plus, vec2(-1.5f, -23.0f), vec2(1.5f, 1.5f));
  world.camera->node().localPosition = vec3(0, -20, -10);
  Show(root, GameType::Descent);
  Capture("descent");
  EXPECT_TRUE(IsSky(At({0.5f, -20.0f})));
  EXPECT_TRUE(IsSand(At({-2.0f, -18.0f})));
  EXPECT_TRUE(IsSand(At({2.0f, -24.0f})));
  EXPECT_TRUE(IsRock(At({-1.5f, -23.0f})));
}

// The terrain of the showcase levels, a channel dug through each, against
// its picture in tests/terrain/looks/ (made before the foreground shader was
// made cheaper; SB_UPDATE_LOOKS=1 writes them anew). A reworked shader may
// round differently (hardware filtering, reordered arithmetic), but the
// look stays: over all pixels and channels the mean absolute difference is
// at most 0.5 (of 255) and no channel of any pixel is off by more than 24.
TEST_F(ForegroundTest, ShowcaseTerrainLooksAsItDid) {
  namespace fs = std::filesystem;
  const fs::path tests = SB_TESTS_DIR_FOR_TESTS;
  for (const char* name : {"showcase_reach", "showcase_fit"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(test::SetShowcaseLevel(name));
    Show();
    world.store().UpdateTEX(vec2(-0.3f, 1.6f), vec2(0.4f, -0.8f));
    world.store().UpdateTEX(vec2(0.4f, -0.8f), vec2(1.9f, -2.6f));
    Capture(name);
    const fs::path reference = tests / "terrain" / "looks" / (std::string(name) + ".png");
    const sb::test::LookDifference diff = sb::test::CompareWithLook(pixels, kScreenW, kScreenH, reference);
    ASSERT_TRUE(diff.error.empty()) << diff.error;
    size_t sky = 0;
    for (size_t k = 0; k < pixels.size(); k += 4) {
      sky += IsSky({pixels[k], pixels[k + 1], pixels[k + 2]}) ? 1 : 0;
    }
    EXPECT_LE(diff.mean, 0.5) << "mean absolute difference";
    EXPECT_LE(diff.worst, 24) << "largest difference of a channel";
    // The picture shows terrain and sky, not one of them only.
    EXPECT_GT(sky, pixels.size() / 4 / 20);
    EXPECT_LT(sky, pixels.size() / 4 * 19 / 20);
  }
}

}  // namespace
}  // namespace sb::terrain
