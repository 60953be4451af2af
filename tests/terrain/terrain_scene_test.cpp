// The "terrain" key of the scene file: accepted values and the messages for
// bad ones; the values the committed scene file holds.

#include <gtest/gtest.h>

#include <fstream>

#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using nlohmann::json;

// Terrain settings are parsed from JSON, and both the values read and the error messages are
// checked. Good gives a valid object that tests extend or damage: the refusal cases merge a small
// patch over it, so each has a single fault to report. The last tests parse the committed scene
// file and build a terrain whose target exceeds the GPU's limit.
json Good() {
  return json::parse(R"({"digRadius": 0.6, "range": 0.5,
    "sandTargets": [[256, 512], [256, 2048]], "rockTargets": [[128, 256], [128, 1024]]})");
}

TEST(TerrainConfigTest, ReadsTheValues) {
  json j = Good();
  j["diggingOn"] = true;
  j["shaders"] = {{"foreground", "terrain_foreground"}};
  j["sandTile"] = {{"size", 128}, {"seed", 5}};
  std::string error;
  auto c = ParseTerrainConfig(j, "scene.json", &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->digRadius, 0.6f);
  EXPECT_EQ(c->range, 0.5f);
  EXPECT_TRUE(c->diggingOn);
  EXPECT_EQ(c->rockTargets[1].height, 1024);
  EXPECT_EQ(c->sandTileSize, 128);
  EXPECT_EQ(c->sandTileSeed, 5u);
}

struct BadCase {
  const char* name;
  // Merging follows JSON merge patch: null removes a key, which is how MissingRadius works, and an
  // array replaces the old one whole.
  const char* patch;  // merged over the good object
  // Target places read as [target][0 for width, 1 for height].
  const char* place;  // expected in the message
};

class BadTerrainConfigTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTerrainConfigTest, IsRefusedWithFileAndPlace) {
  json j = Good();
  j.merge_patch(json::parse(GetParam().patch));
  std::string error;
  EXPECT_FALSE(ParseTerrainConfig(j, "content/scene.json", &error));
  EXPECT_NE(error.find("content/scene.json: terrain."), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().place), std::string::npos) << error;
}

// TooCoarseForDescent has 64 rows for a quad 64 units tall, one texel per unit, against 256 / 8 =
// 32 across. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, BadTerrainConfigTest,
    ::testing::Values(BadCase{"ZeroRange", R"({"range": 0})", "range"},
                      BadCase{"TextRadius", R"({"digRadius": "big"})", "digRadius"},
                      BadCase{"MissingRadius", R"({"digRadius": null})", "digRadius"},
                      BadCase{"OneTarget", R"({"sandTargets": [[256, 512]]})", "sandTargets"},
                      BadCase{"TooCoarseForDescent", R"({"rockTargets": [[256, 512], [256, 64]]})",
                              "rockTargets[1][1]"},
                      BadCase{"TooNarrow", R"({"sandTargets": [[8, 512], [256, 2048]]})", "sandTargets[0][0]"},
                      BadCase{"FractionalSize", R"({"sandTargets": [[256.5, 512], [256, 2048]]})", "sandTargets[0][0]"},
                      BadCase{"UnknownKey", R"({"digRadiuss": 1})", "digRadiuss"},
                      BadCase{"UnknownShader", R"({"shaders": {"init2": "x"}})", "shaders.init2"},
                      BadCase{"NegativeSeed", R"({"rockTile": {"seed": -1}})", "rockTile.seed"},
                      BadCase{"DiggingText", R"({"diggingOn": "yes"})", "diggingOn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainConfigTest, SceneFileHoldsAValidTerrainKey) {
  std::ifstream in(std::string(SB_CONTENT_DIR_FOR_TESTS) + "/scene.json");
  ASSERT_TRUE(in) << "content/scene.json";
  json scene = json::parse(in);
  // This check must come first, because indexing a non-const json object with a missing key would
  // insert a null value.
  ASSERT_TRUE(scene.contains("terrain"));
  std::string error;
  auto c = ParseTerrainConfig(scene["terrain"], "content/scene.json", &error);
  ASSERT_TRUE(c) << error;
  // A blob of radius 0.5 falls through a channel of one stroke.
  EXPECT_GT(c->digRadius, 0.5f);
}

TEST(TerrainBuildTest, TargetLargerThanTheGpuAllowsIsRefused) {
  sb::test::TestEngine engine{{.gpu = true, .width = 16, .height = 16}};
  TerrainConfig c;
  // The height becomes 1048576 texels. The other targets keep their defaults, so the message must
  // name sand target 1.
  c.sandTargets[1].height = 1 << 20;
  std::string error;
  EXPECT_FALSE(BuildTerrain(*engine, c, &error));
  EXPECT_NE(error.find("terrain.sandTargets[1]"), std::string::npos) << error;
}

}  // namespace
}  // namespace sb::terrain
