// The template tuning of content/scene.json: the shipped file, and the
// refusal of broken files.

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "physics/blob.h"
#include "physics/rigid.h"
#include "physics/tuning.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::physics {
namespace {

using nlohmann::json;

// Runs the tuning loader and parser against the real content file, so an edit to that file can
// make these tests fail. LoadPhysicsTuning starts from a path, while ParsePhysicsTuning takes JSON
// already in memory plus the file name to quote in its messages. Both return an optional and
// report a refusal through the error string. The refusal cases damage a fresh copy of the valid
// scene, which ties each refusal to one change. The final test follows loaded values through
// template creation into a scene instance.
const std::string kSceneFile = std::string(SB_CONTENT_DIR) + "/scene.json";

// Parses the file anew on each call and returns it by value, so a caller may damage its copy
// freely. A missing or malformed file makes json::parse throw, which fails the calling test by
// exception.
json ShippedScene() {
  std::ifstream in(kSceneFile);
  return json::parse(in);
}

TEST(Tuning, TheShippedSceneFileHoldsEveryTemplate) {
  std::string error;
  auto tuning = LoadPhysicsTuning(kSceneFile, &error);
  // Fatal on purpose: the lines below dereference the optional.
  ASSERT_TRUE(tuning.has_value()) << error;
  for (size_t s = 0; s < 4; ++s) EXPECT_TRUE(tuning->blobTemplates[s].simulated) << kBlobTemplateNames[s];
  EXPECT_FALSE(tuning->blobTemplates[4].simulated) << "a frozen blob waits for a blue one";
  for (const auto& b : tuning->blobTemplates) EXPECT_EQ(b.state, PairingState::NotPaired);
  // The two rigid templates get their particle count in different ways. Entry 0, the box, has no
  // outline and states a count of at least 4; entry 1, the circle, has an outline, and its count
  // must equal the number of outline points.
  EXPECT_GE(tuning->rigidTemplates[0].nbPoints, 4);
  EXPECT_TRUE(tuning->rigidTemplates[0].objSpPos.empty());
  EXPECT_GE(tuning->rigidTemplates[1].objSpPos.size(), 3u);
  EXPECT_EQ(tuning->rigidTemplates[1].nbPoints, static_cast<int32_t>(tuning->rigidTemplates[1].objSpPos.size()));
}

// One way to spoil a valid scene: breakIt edits the parsed JSON in place, and name labels the case
// in failure output.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* keyPath;  // must appear in the message
};

TEST(Tuning, BrokenFilesAreRefusedNamingFileAndKey) {
  const BrokenCase cases[] = {
      {"no blob section", [](json& j) { j.erase("blobTemplates"); }, "blobTemplates"},
      {"no rigid section", [](json& j) { j.erase("rigidTemplates"); }, "rigidTemplates"},
      {"section not an object", [](json& j) { j["blobTemplates"] = json::array(); }, "blobTemplates"},
      {"missing colour", [](json& j) { j["blobTemplates"].erase("Pink"); }, "blobTemplates.Pink"},
      {"unknown colour", [](json& j) { j["blobTemplates"]["Purple"] = j["blobTemplates"]["Blue"]; },
       "blobTemplates.Purple"},
      {"missing value", [](json& j) { j["blobTemplates"]["Grey"].erase("k_surf"); }, "blobTemplates.Grey.k_surf"},
      {"text for a number", [](json& j) { j["blobTemplates"]["Blue"]["k_dist"] = "0.5"; }, "blobTemplates.Blue.k_dist"},
      {"stiffness above 1", [](json& j) { j["blobTemplates"]["Blue"]["k_surf"] = 1.5; }, "blobTemplates.Blue.k_surf"},
      {"damping of 1 stops everything", [](json& j) { j["blobTemplates"]["Orange"]["velocityDamping"] = 1.0; },
       "blobTemplates.Orange.velocityDamping"},
      {"negative over-pressure", [](json& j) { j["blobTemplates"]["Blue"]["overPressure"] = -1.0; },
       "blobTemplates.Blue.overPressure"},
      {"fractional iteration count", [](json& j) { j["blobTemplates"]["Blue"]["nbSolverIter"] = 2.5; },
       "blobTemplates.Blue.nbSolverIter"},
      {"number for a flag", [](json& j) { j["blobTemplates"]["Blue"]["bouncingMode"] = 1; },
       "blobTemplates.Blue.bouncingMode"},
      {"state out of range", [](json& j) { j["blobTemplates"]["FrozenBlue"]["state"] = 2; },
       "blobTemplates.FrozenBlue.state"},
      {"gravity with one component", [](json& j) { j["blobTemplates"]["Blue"]["gravity"] = {0}; },
       "blobTemplates.Blue.gravity"},
      {"misspelt key", [](json& j) { j["blobTemplates"]["Blue"]["k_dsit"] = 0.5; }, "blobTemplates.Blue.k_dsit"},
      {"rigid without iterations", [](json& j) { j["rigidTemplates"]["Box"]["nbSolverIter"] = 0; },
       "rigidTemplates.Box.nbSolverIter"},
      {"box asking for 3 particles", [](json& j) { j["rigidTemplates"]["Box"]["nbPoints"] = 3; },
       "rigidTemplates.Box.nbPoints"},
      {"box with an outline",
       [](json& j) {
         // A well-formed counter-clockwise triangle, so what is wrong here is that a box has an
         // outline at all, not the outline's shape.
         j["rigidTemplates"]["Box"]["objSpPos"] = {{0, 0}, {1, 0}, {0, 1}};
       },
       "rigidTemplates.Box.objSpPos"},
      {"circle without outline", [](json& j) { j["rigidTemplates"]["Circle"].erase("objSpPos"); },
       "rigidTemplates.Circle.objSpPos"},
      {"circle outline of two points",
       [](json& j) {
         j["rigidTemplates"]["Circle"]["objSpPos"] = {{0, 0}, {1, 0}};
       },
       "rigidTemplates.Circle.objSpPos"},
      {"clockwise circle outline",
       [](json& j) {
         // Four points, so the count is not the problem. The cross products of successive points
         // are -1 each, giving a signed area of -2, which means clockwise.
         j["rigidTemplates"]["Circle"]["objSpPos"] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
       },
       "rigidTemplates.Circle.objSpPos"},
      {"malformed outline point",
       [](json& j) {
         // Replaces only the third point, so the message has to give the index of the bad point as
         // well as the key.
         j["rigidTemplates"]["Circle"]["objSpPos"][2] = {0.5, "x"};
       },
       "rigidTemplates.Circle.objSpPos[2]"},
      {"negative speed limit", [](json& j) { j["rigidTemplates"]["Circle"]["velocityMax"] = -3; },
       "rigidTemplates.Circle.velocityMax"},
  };
  for (const auto& c : cases) {
    // Reloaded for every case; otherwise the damage would pile up and an earlier fault could cause
    // a later refusal.
    json scene = ShippedScene();
    c.breakIt(scene);
    std::string error;
    EXPECT_FALSE(ParsePhysicsTuning(scene, "content/scene.json", &error).has_value()) << c.name;
    EXPECT_NE(error.find("content/scene.json"), std::string::npos) << c.name << ": " << error;
    // A substring search, so the wording around the key path can change without breaking the test.
    EXPECT_NE(error.find(c.keyPath), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Tuning, OtherTopLevelKeysAreLeftToTheirOwners) {
  json scene = ShippedScene();
  // nlohmann turns this list into the object {"start": true}, because each inner pair begins with
  // a string. An unknown key is accepted here at the top level, whereas a misspelt one inside a
  // template is refused.
  scene["screens"] = {{"start", true}};
  std::string error;
  EXPECT_TRUE(ParsePhysicsTuning(scene, "scene.json", &error).has_value()) << error;
}

TEST(Tuning, UnreadableFilesAreRefused) {
  const auto dir = test::MakeTempDir("tuning");
  const auto garbled = dir / "scene.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded. The text stops where a value is due, so it is not valid JSON.
  std::ofstream(garbled) << "{ \"blobTemplates\": ";
  std::string error;
  EXPECT_FALSE(LoadPhysicsTuning(garbled, &error).has_value());
  EXPECT_NE(error.find(garbled.string()), std::string::npos) << error;
  EXPECT_FALSE(LoadPhysicsTuning(dir / "missing.json", &error).has_value());
  // The error string is reused, but the earlier failure concerned scene.json, so a leftover
  // message would not match this name.
  EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(Tuning, TemplatesCarryTheirValuesIntoCopies) {
  std::string error;
  auto tuning = LoadPhysicsTuning(kSceneFile, &error);
  ASSERT_TRUE(tuning.has_value()) << error;
  test::TestEngine engine;
  // Bodies look up the terrain store when they wake, as in the play scene.
  platform::Node* storeNode = engine->scene().CreateRoot("SDF_ReadWrite");
  // Switched off before the store is added, so the component is never attached to an active node.
  storeNode->SetActive(false);
  storeNode->AddComponent<terrain::SDF_ReadWrite>();
  Blob* tmpl = CreateBlobTemplate(engine->scene(), "Blob FrozenBlue", tuning->blobTemplates[4]);
  Rigid* circle = CreateRigidTemplate(engine->scene(), "Rigid Circle", tuning->rigidTemplates[1]);
  EXPECT_TRUE(engine->scene().IsTemplate(&tmpl->node()));
  platform::Node* copy = engine->scene().Instantiate(tmpl->node(), nullptr);
  const Blob* b = copy->GetComponent<Blob>();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->simulated);
  // Compared exactly, floats included: copying a template should involve no arithmetic.
  EXPECT_EQ(b->nbSolverIter, tuning->blobTemplates[4].nbSolverIter);
  EXPECT_EQ(b->k_dist, tuning->blobTemplates[4].k_dist);
  EXPECT_EQ(b->gravity, tuning->blobTemplates[4].gravity);
  // Checked on the circle template itself, unlike the blob values, which are read from an
  // instantiated copy.
  EXPECT_EQ(circle->objSpPos, tuning->rigidTemplates[1].objSpPos);
}

}  // namespace
}  // namespace sb::physics
