// The short soak: every level that exists, a stretch of random play each,
// with the checks of soak.h after every frame. scripts/soak runs the long
// one (5 game minutes per level) through sandblobs-soak.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "soak.h"
#include "test_scale.h"

namespace sb::reliability {
namespace {

TEST(SoakTest, RandomPlayOnEveryLevelStaysFiniteKeepsItsBlobsAndMemoryAndResponds) {
  const std::filesystem::path content = game::testing::MakeCatalogueContent("soak");
  SoakOptions options;
  options.content = content;
  options.levels = LevelsThatExist(content);
  options.secondsPerLevel = ByBuild(5.0, 1.5);
  options.pace = ByBuild(6.0, 20.0);
  options.seed = 7;
  // A small screen: the GPU's fill work, not the game's, is what costs on
  // llvmpipe, and every drawing step still runs.
  options.width = 108;
  options.height = 192;
  ASSERT_FALSE(options.levels.empty());
  const SoakReport report = RunSoak(options);
  std::printf("soak: %s\n", report.Summary().c_str());
  for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
  // The random player reached what it is there to reach.
  EXPECT_EQ(report.frames, static_cast<int64_t>(options.levels.size()) * std::llround(options.secondsPerLevel * 60));
  EXPECT_GT(report.strokes, 0);
  EXPECT_GT(report.loads, static_cast<int>(options.levels.size()));
  RecordProperty("gameSeconds", static_cast<int>(report.gameSeconds));
  RecordProperty("peakResidentKiB", static_cast<int>(report.peakResidentKiB));
  std::filesystem::remove_all(content);
}

}  // namespace
}  // namespace sb::reliability
