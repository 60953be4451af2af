/*
 * Checks how a level number becomes a level record, and what is left current when a load fails.
 * The fixture writes one JSON file per catalogue name into a temporary folder, and the tests call
 * Load and then read both its result and the static LevelManager::data, where the current record
 * lives. That slot outlives a test, so it has to be emptied afterwards. Numbers past the catalogue
 * wrap round its looping part, and numbers below one use a tree held by the manager instead of a
 * file.
 */
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "support/gl_fixture.h"

namespace sb::level {
namespace {

namespace fs = std::filesystem;

// An engine whose content folder holds one small level per catalogue name;
// each level's root is named after its entry, so a test sees which record
// Load picked.
class LevelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content = test::MakeTempDir("catalogue");
    fs::create_directories(content / "levels");
    engine->assets().SetRoot(content);
    // The manager must exist before the files are written, because the loop below takes the file
    // names from its levelName.
    manager = engine->scene().CreateRoot("LevelManager")->AddComponent<LevelManager>();
    for (const std::string& name : manager->levelName) WriteLevel(name, R"("gameType": "Reach")");
  }
  // data is static, so without this reset a record from one test would still be current in the
  // next and could hide a failed load.
  void TearDown() override { LevelManager::data.reset(); }

  // head is a bare JSON fragment without braces or a trailing comma. An existing file is
  // overwritten, and the temporary stream closes at the end of the statement, so the text is on
  // disk before a following Load.
  void WriteLevel(const std::string& name, const std::string& head) {
    std::ofstream(content / "levels" / (name + ".json"))
        << "{" << head << R"(, "tree": {"name": ")" << name << R"(", "children": []}})";
  }

  test::TestEngine engine;
  fs::path content;
  LevelManager* manager = nullptr;
};

TEST_F(LevelManagerTest, CatalogueIsFilledAtCreation) {
  // Three intro and twenty looping entries make up the 23. A wrong size must stop the test here,
  // before the fixed indices below are read.
  ASSERT_EQ(manager->levelName.size(), 23u);
  EXPECT_EQ(manager->levelName[0], "Level_0_R");
  EXPECT_EQ(manager->levelName[4], "Level_AAS_D");
  EXPECT_EQ(manager->levelName[14], "Level_AAT_D");
  EXPECT_EQ(manager->levelName[22], "Level_AAR_F");
  EXPECT_EQ(manager->nbLevelIntro, 3);
  EXPECT_EQ(manager->nbLevelLooping, 20);
}

TEST_F(LevelManagerTest, LevelNumberIsTheFirstLevelOfAnEntry) {
  EXPECT_EQ(manager->LevelNumber("Level_0_R"), 1);
  EXPECT_EQ(manager->LevelNumber("Level_AAS_D"), 5);
  EXPECT_EQ(manager->LevelNumber("Level_AAR_F"), 23);  // not 43, its next turn
  // Unknown and empty names give 0, which no catalogue entry has since numbering starts at 1.
  EXPECT_EQ(manager->LevelNumber("Level_ZZZ_R"), 0);
  EXPECT_EQ(manager->LevelNumber(""), 0);
}

struct IndexCase {
  int level;
  const char* name;
};
// GoogleTest prints a parameter through this overload, so a failure shows the level number rather
// than the raw bytes of the struct.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.level; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LevelIndexTest : public LevelManagerTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(LevelIndexTest, LoadsTheRecordOfTheCatalogueEntry) {
  const IndexCase& c = GetParam();
  LevelResult r = manager->Load(c.level);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_TRUE(LevelManager::data);
  EXPECT_EQ(LevelManager::data, r.level);
  EXPECT_EQ(LevelManager::data->initTemplate->name, c.name);
}

// Up to 23 the index is level - 1; beyond that it is 3 + (level - 4) % 20. Level 24 gives 3 + 0,
// the fourth entry, level 43 gives 3 + 19, the last, and level 44 is back at the fourth. The
// largest int gives 3 + 3, index 6.
INSTANTIATE_TEST_SUITE_P(Levels, LevelIndexTest,
                         ::testing::Values(IndexCase{1, "Level_0_R"}, IndexCase{2, "Level_AAO_R"},
                                           IndexCase{3, "Level_AAH_F"}, IndexCase{4, "Level_AAF_F"},
                                           IndexCase{5, "Level_AAS_D"}, IndexCase{23, "Level_AAR_F"},
                                           IndexCase{24, "Level_AAF_F"}, IndexCase{25, "Level_AAS_D"},
                                           IndexCase{43, "Level_AAR_F"}, IndexCase{44, "Level_AAF_F"},
                                           IndexCase{1000003, "Level_AAR_F"},
                                           IndexCase{std::numeric_limits<int>::max(), "Level_AAJ_R"}));

TEST_F(LevelManagerTest, LevelsBelowOneGiveTheDevelopmentLevel) {
  manager->editor_levelGO = std::make_shared<LevelNode>();
  manager->editor_levelGO->name = "dev";
  manager->editor_levelType = GameType::Fit;
  manager->camYMin = -30.0f;
  std::shared_ptr<const LevelData> previous;
  for (int level : {0, -7, std::numeric_limits<int>::min()}) {
    // Load switches the tree off, so it is switched on again for each number; otherwise the check
    // below would pass on the first load's effect.
    manager->editor_levelGO->activeSelf = true;
    LevelResult r = manager->Load(level);
    ASSERT_TRUE(r.ok()) << r.error;
    const LevelData& d = *LevelManager::data;
    EXPECT_EQ(d.nbBlobsNeeded, 10);
    EXPECT_EQ(d.gameType, GameType::Fit);
    EXPECT_EQ(d.cameraYMin, -30.0f);
    EXPECT_EQ(d.initTemplate, manager->editor_levelGO);
    EXPECT_FALSE(manager->editor_levelGO->activeSelf) << "the authored tree is switched off";
    EXPECT_NE(LevelManager::data, previous) << "a new record at each load";
    // Holding the old record keeps its address in use, so the next one can't be allocated there
    // and look the same.
    previous = LevelManager::data;
  }
}

TEST_F(LevelManagerTest, DevelopmentLevelWithoutTreeHasNoTemplate) {
  ASSERT_TRUE(manager->Load(0).ok());
  EXPECT_FALSE(LevelManager::data->initTemplate);
  EXPECT_EQ(LevelManager::data->nbBlobsNeeded, 10);
}

TEST_F(LevelManagerTest, UnusableDevelopmentTreeIsRefused) {
  manager->editor_levelGO = std::make_shared<LevelNode>();
  LevelNode* hint = manager->editor_levelGO->AddChild("Hint");
  hint->AddChild("stroke")->line = std::vector<vec3>{vec3(0.0f), vec3(1.0f)};  // no StrokeData
  LevelResult r = manager->Load(0);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(LevelManager::data);
  EXPECT_NE(r.error.find("Hint/0/stroke"), std::string::npos) << r.error;
}

TEST_F(LevelManagerTest, RecordsAreReadOnceAndShared) {
  ASSERT_TRUE(manager->Load(4).ok());
  auto first = LevelManager::data;
  // A change on disk is not seen: the cached record is shared.
  WriteLevel("Level_AAF_F", R"("gameType": "Fit")");
  // Levels 4 and 24 both lead to index 3, so the second load asks for the same name.
  ASSERT_TRUE(manager->Load(24).ok());
  EXPECT_EQ(LevelManager::data, first);
  EXPECT_EQ(LevelManager::data->gameType, GameType::Reach);
}

TEST_F(LevelManagerTest, MissingRecordClearsTheSlotAndSaysWhich) {
  ASSERT_TRUE(manager->Load(1).ok());
  fs::remove(content / "levels" / "Level_AAO_R.json");
  LevelResult r = manager->Load(2);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(LevelManager::data) << "no stale level stays current";
  // The message uses the name with a capital L, not the lower-case folder on disk.
  EXPECT_NE(r.error.find("Levels/Level_AAO_R"), std::string::npos) << r.error;
}

TEST_F(LevelManagerTest, RefusedRecordNamesTheFileAndPlace) {
  WriteLevel("Level_AAH_F", R"("gameType": "Fitt")");
  LevelResult r = manager->Load(3);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(LevelManager::data);
  // rfind from position 0 is a prefix test: the message must begin with the full path and the
  // field.
  EXPECT_EQ(r.error.rfind((content / "levels" / "Level_AAH_F.json").string() + ": gameType: ", 0), 0u) << r.error;
}

TEST_F(LevelManagerTest, LoadOrStopEndsTheGameWithStatusTwo) {
  fs::remove(content / "levels" / "Level_AAK_R.json");
  // The statement runs in a child process, so its exit leaves this process and its manager able to
  // go on to the next load.
  EXPECT_EXIT(manager->LoadOrStop(6), ::testing::ExitedWithCode(kLevelErrorExitStatus),
              "sandblobs: .*Levels/Level_AAK_R");
  manager->LoadOrStop(1);  // a good level goes on
  EXPECT_EQ(LevelManager::data->initTemplate->name, "Level_0_R");
}

// No fixture here: the engine keeps its own content root, and the slot is emptied by hand.
TEST(LevelManagerContentTest, FirstLevelLoadsFromTheGamesContent) {
  test::TestEngine engine;
  auto* manager = engine->scene().CreateRoot("LevelManager")->AddComponent<LevelManager>();
  LevelResult r = manager->Load(1);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.level->gameType, GameType::Reach);
  LevelManager::data.reset();
}

}  // namespace
}  // namespace sb::level
