// The presentation's keys of the scene file: the shipped file reads, and bad
// values are refused with the key's path.

#include "presentation/presentation_config.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "presentation_fixture.h"

namespace sb::presentation {
namespace {

using nlohmann::json;

// nlohmann's parse throws on malformed text, and a missing scene.json leaves the text empty, which
// throws too. So `error` only carries the config reader's own refusals, which the assert prints.
TEST(PresentationConfig, TheShippedSceneFileReads) {
  std::ifstream in(testing::SourceContent() / "scene.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto c = ParsePresentationConfig(json::parse(text.str()), "scene.json", &error);
  ASSERT_TRUE(c) << error;
  EXPECT_FALSE(c->blobs[2].volume) << "grey blobs are flat";
  EXPECT_TRUE(c->blobs[4].frost);
  EXPECT_LT(c->irisRange, 10.0f) << "part 1 must start with the level open";
}

TEST(PresentationConfig, AbsentKeysKeepTheDefaults) {
  std::string error;
  // An empty object has every section absent at once, so whatever the result holds comes from the
  // defaults.
  auto c = ParsePresentationConfig(json::object(), "scene.json", &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->blobs[0].nbLoops, 3);
  EXPECT_EQ(c->screens.invitation, "Tap to play");
}

// One bad value and what its message must contain. `name` becomes the suffix of the generated
// test, so it must be unique and made of letters and digits.
struct Refusal {
  const char* name;
  const char* json;
  const char* path;  // the key path the message must name
};

class PresentationConfigRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PresentationConfigRefusal, NamesTheFileAndTheKey) {
  const Refusal& r = GetParam();
  std::string error;
  EXPECT_FALSE(ParsePresentationConfig(json::parse(r.json), "content/scene.json", &error));
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  // The path below may stand anywhere in the message.
  EXPECT_EQ(error.rfind("content/scene.json: ", 0), 0u) << error;
  EXPECT_NE(error.find(r.path), std::string::npos) << error;
}

// Each case spoils a single key, so the refusal can only be about that one. For Pink, the second
// component 2 in [1, 2, 0, 1] must give a message that begins with "content/scene.json: " and
// contains "looks.blobs.Pink.color". A new case needs the full dotted path, from the top section
// down.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationConfigRefusal,
    ::testing::Values(
        Refusal{"unknownSection", R"({"looks": {"blobz": {}}})", "looks.blobz"},
        Refusal{"unknownBlobKey", R"({"looks": {"blobs": {"Blue": {"colour": [1, 0, 0, 1]}}}})",
                "looks.blobs.Blue.colour"},
        Refusal{"colourOutOfRange", R"({"looks": {"blobs": {"Pink": {"color": [1, 2, 0, 1]}}}})",
                "looks.blobs.Pink.color"},
        Refusal{"colourTooShort", R"({"looks": {"rigids": {"Box": {"color": [1, 0, 0]}}}})", "looks.rigids.Box.color"},
        Refusal{"loopsNotWhole", R"({"looks": {"blobs": {"Grey": {"nbLoops": 2.5}}}})", "looks.blobs.Grey.nbLoops"},
        Refusal{"irisRangeOpensNever", R"({"iris": {"range": 12}})", "iris.range"},
        Refusal{"irisTarget", R"({"iris": {"target": [0, 512]}})", "iris.target"},
        Refusal{"sectionNotObject", R"({"camera": 3})", "camera"},
        Refusal{"textNotText", R"({"screens": {"endTitle": 5}})", "screens.endTitle"},
        Refusal{"negativeDelay", R"({"camera": {"delay": -1}})", "camera.delay"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sb::presentation
