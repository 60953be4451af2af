// The foreground material draws the fields on the quad: sand and rock where
// they are, the camera's background through dug channels and empty space.
// Each test leaves its picture in the test temporary folder
// (terrain_foreground_*.png) for a look by eye.

#include <gtest/gtest.h>

#include "platform/io/image_file.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using test::AddBlock;
using Cat = level::BuildingBlock::Category;
using Geo = level::BuildingBlock::Geometry;
using Op = level::BuildingBlock::Operation;

constexpr int kW = 540;
constexpr int kH = 960;
const vec4 kSky(0.52f, 0.78f, 0.93f, 1.0f);

struct Rgb {
  int r, g, b;
};

class ForegroundTest : public ::testing::Test {
 protected:
  ForegroundTest() { world.camera->background = kSky; }

  void Show(std::shared_ptr<level::LevelNode> root, GameType type) {
    test::SetCurrentLevel(std::move(root), type);
    world.manager().Reset();
    world.Frames(2);
  }
  void Capture(const char* picture) {
    world.Frames(1);
    pixels = world.test().gl()->ReadScreen();
    std::string error;
    std::string path = ::testing::TempDir() + "terrain_foreground_" + picture + ".png";
    EXPECT_TRUE(platform::WritePng(path, kW, kH, pixels, &error)) << error;
  }
  /// The screen colour that shows world point p.
  Rgb At(vec2 p) const {
    vec2 s = world.Screen(p);
    int x = static_cast<int>(s.x), y = kH - 1 - static_cast<int>(s.y);
    size_t k = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return {pixels[k], pixels[k + 1], pixels[k + 2]};
  }
  static bool IsSky(Rgb c) { return std::abs(c.r - 133) <= 2 && std::abs(c.g - 199) <= 2 && std::abs(c.b - 237) <= 2; }
  static bool IsSand(Rgb c) { return c.r > c.g && c.g > c.b && c.r - c.b > 60; }
  static bool IsRock(Rgb c) { return std::abs(c.r - c.b) < 40 && c.r < 170 && !IsSky(c); }

  test::TerrainWorld world{true, {}, kW, kH};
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

}  // namespace
}  // namespace sb::terrain
