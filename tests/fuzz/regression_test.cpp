// Findings of the fuzzers, one case each, written out by hand (the inputs
// themselves are kept in corpus/<target>/regress_*).

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/scene_config.h"
#include "cli/script.h"
#include "fuzz/contracts.h"
#include "level/level_file.h"
#include "physics/tuning.h"
#include "presentation/presentation_config.h"

namespace sb::fuzz {
namespace {

using nlohmann::json;

json ShippedScene() {
  std::ifstream in(std::string(SB_CONTENT_DIR) + "/scene.json");
  return json::parse(in);
}

json ShippedLevel() {
  std::ifstream in(std::string(SB_CONTENT_DIR) + "/levels/Level_0_R.json");
  return json::parse(in);
}

// A value of a template refused: the message names the file.
void ExpectTuningRefused(const json& scene) {
  std::string error;
  EXPECT_FALSE(physics::ParsePhysicsTuning(scene, "scene.json", &error).has_value());
  EXPECT_EQ(error.rfind("scene.json: ", 0), 0u) << error;
}

TEST(TuningRegression, AValueNestedDeeperThanTheStackIsRefusedWithAMessage) {
  // Describing the wrong value in the message wrote it out recursively.
  json deep = json::array();
  for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});
  json scene = ShippedScene();
  scene["blobTemplates"]["Blue"]["gravity"] = std::move(deep);
  ExpectTuningRefused(scene);
}

TEST(TuningRegression, NumbersBeyondTheFloatRangeAreRefused) {
  // They were kept as infinite floats.
  json scene = ShippedScene();
  scene["blobTemplates"]["Blue"]["overPressure"] = 1e39;
  ExpectTuningRefused(scene);
  scene = ShippedScene();
  scene["rigidTemplates"]["Box"]["gravity"] = {1e39, -9.81};
  ExpectTuningRefused(scene);
}

TEST(TuningRegression, APositiveNumberThatIsZeroAsAFloatIsRefused) {
  json scene = ShippedScene();
  scene["rigidTemplates"]["Circle"]["velocityMax"] = 1e-50;
  ExpectTuningRefused(scene);
}

TEST(TuningRegression, AnOpenRangeHoldsForTheKeptFloat) {
  // 0.99999999999 is below 1 but rounds to the float 1.
  json scene = ShippedScene();
  scene["rigidTemplates"]["Box"]["linearVelocityDamping"] = 0.99999999999;
  ExpectTuningRefused(scene);
}

TEST(GameConfigRegression, AValueNestedDeeperThanTheStackIsRefusedWithAMessage) {
  json deep = json::array();
  for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});
  json scene = ShippedScene();
  scene["game"]["blobCounter"]["color"] = std::move(deep);
  std::string error;
  EXPECT_FALSE(app::ParseGameConfig(scene, "scene.json", &error).has_value());
  EXPECT_EQ(error.rfind("scene.json: game.blobCounter.color: ", 0), 0u) << error;
}

TEST(GameConfigRegression, AnUnsignedSortingOrderDoesNotWrapAround) {
  // 18446744073709551615 read as -1.
  json scene = ShippedScene();
  scene["game"]["zoneOutline"]["sortingOrder"] = std::numeric_limits<uint64_t>::max();
  std::string error;
  EXPECT_FALSE(app::ParseGameConfig(scene, "scene.json", &error).has_value());
}

TEST(HintsConfigRegression, APositiveSizeThatIsZeroAsAFloatIsRefused) {
  json scene = ShippedScene();
  scene["hints"]["stroke"]["dotSize"] = 1e-50;
  std::string error;
  EXPECT_FALSE(app::ParseHintsConfig(scene, "scene.json", &error).has_value());
}

TEST(PresentationConfigRegression, UnsignedWholeNumbersDoNotWrapAround) {
  for (const char* key : {"sortingOrder", "target"}) {
    json scene = ShippedScene();
    const json big = std::numeric_limits<uint64_t>::max();
    scene["iris"][key] = std::string(key) == "target" ? json{big, 512} : big;
    std::string error;
    EXPECT_FALSE(presentation::ParsePresentationConfig(scene, "scene.json", &error).has_value()) << key;
  }
}

TEST(ScriptRegression, PointsAndSpeedsBeyondTheFloatRangeAreRefused) {
  // They were kept as infinite floats, or a tiny speed as 0.
  for (const char* text :
       {R"([{"do": "touch", "phase": "began", "x": 1e39, "y": 0}])", R"([{"do": "drag", "to": [[0, 2], [0, 1e300]]}])",
        R"([{"do": "drag", "to": [[0, 1]], "speed": 1e-50}])"}) {
    std::string error;
    EXPECT_FALSE(tools::ParseScript(text, &error).has_value()) << text;
    EXPECT_EQ(error.rfind("action 0: ", 0), 0u) << error;
  }
}

TEST(LevelRegression, AQuaternionWithLargeComponentsIsNormalised) {
  // The squares of its components overflowed a float, which made the
  // rotation zero.
  json level = ShippedLevel();
  level["tree"]["children"][0]["children"][0]["rotation"] = {{"x", 0}, {"y", 0}, {"z", 1e20}, {"w", 1e20}};
  const level::LevelResult r = level::ParseLevel(level.dump(), "level.json");
  ASSERT_TRUE(r.ok()) << r.error;
  const quat q = r.level->initTemplate->Child(0)->Child(0)->localRotation;
  EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

TEST(LevelRegression, ScalesWhoseLevelCoordinatesOverflowAreRefused) {
  json level = ShippedLevel();
  level["tree"]["scale"] = 1e30;
  level["tree"]["children"][0]["scale"] = 1e30;
  const level::LevelResult r = level::ParseLevel(level.dump(), "level.json");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.rfind("level.json: Sand", 0), 0u) << r.error;
}

TEST(LevelRegression, AClockwiseObstacleFarFromTheOriginIsRefused) {
  // Summed in floats, the area of this small clockwise triangle came out
  // positive, so the obstacle was taken and pushed bodies into itself.
  json level = ShippedLevel();
  level["tree"]["children"].push_back({{"name", "Obstacles"},
                                       {"children",
                                        {{{"block", {{"category", "Rigid"}, {"geometry", "Box"}}},
                                          {"polygon", {{23001, 23002}, {23001, 23001}, {22999, 23000}}}}}}});
  const level::LevelResult r = level::ParseLevel(level.dump(), "level.json");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("Obstacles/0/polygon: an obstacle's outline must turn counter-clockwise"), std::string::npos)
      << r.error;
}

// A 25-minute fuzz run of the save file met libFuzzer's memory limit (2 GB
// after ten million inputs), though each input on its own needs next to
// nothing: every input started a thread of its own for the small stack, and
// the sanitizers' bookkeeping grew with every thread. The checks now share
// one thread, which keeps the small stack, and what a check throws still
// reaches the caller.
struct CheckThreadSeen {
  pid_t thread = 0;  // the kernel's id: a new thread never has the last one's
  size_t stackBytes = 0;
};
CheckThreadSeen checkThreadSeen;

void RecordCheckThread(std::span<const uint8_t> bytes) {
  checkThreadSeen.thread = gettid();
  pthread_attr_t attr;
  ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
  ASSERT_EQ(pthread_attr_getstacksize(&attr, &checkThreadSeen.stackBytes), 0);
  pthread_attr_destroy(&attr);
  if (!bytes.empty()) throw std::runtime_error("thrown by the check");
}

TEST(CheckStackRegression, ChecksShareOneThreadWithTheSmallStack) {
  const uint8_t one = 1;
  RunOnCheckStack(RecordCheckThread, {});
  const CheckThreadSeen first = checkThreadSeen;
  EXPECT_NE(first.thread, gettid()) << "the check ran on the caller's thread";
  EXPECT_GT(first.stackBytes, 0u);
  EXPECT_LE(first.stackBytes, kCheckStackBytes + 64 * 1024) << "not the small stack";

  EXPECT_THROW(RunOnCheckStack(RecordCheckThread, std::span<const uint8_t>(&one, 1)), std::runtime_error);
  RunOnCheckStack(RecordCheckThread, {});
  EXPECT_EQ(checkThreadSeen.thread, first.thread) << "a new thread for a later check";
}

}  // namespace
}  // namespace sb::fuzz
