// The level grid's choices in the real play scene: the stored level and the
// save file's bytes after each, the replay mark on the reports, and the
// grid's locks and Back on the real screens.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/play_scene.h"
#include "game/game_fixture.h"
#include "game/game_manager.h"
#include "game/master.h"
#include "game/save_file.h"
#include "level/level_manager.h"
#include "platform/io/files.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"
#include "screens/screen_levels.h"
#include "screens/ui_manager.h"

namespace sb::game {
namespace {

using testing::PlaySceneFixture;

// Shared by the tests below: one content folder for the whole suite, and helpers that set up a
// play scene and compare its save file byte for byte. Each test builds its own PlaySceneFixture,
// so progress made in one does not reach another.
class LevelSelectTest : public ::testing::Test {
 protected:
  // Runs once before the first test. At dereferences content, so options can't be built outside
  // the suite's lifetime.
  static void SetUpTestSuite() { content = new std::filesystem::path(testing::MakeCatalogueContent("select")); }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*content);
    delete content;
  }
  // level and nbHint are the stored progress the scene starts from. With recordScreens the screens
  // are a recorder whose last screen can be read; the grid test turns it off to get the real
  // UIManager.
  static PlaySceneFixture::Options At(int level, int nbHint, bool recordScreens = true, bool gpu = false) {
    PlaySceneFixture::Options o;
    o.gpu = gpu;
    o.content = *content;
    o.level = level;
    o.nbHint = nbHint;
    o.recordScreens = recordScreens;
    return o;
  }
  // A failed read is reported and gives empty bytes, as an ASSERT can't be used in a function that
  // returns a value.
  static platform::Bytes SavedBytes(const PlaySceneFixture& f) {
    std::string error;
    auto b = platform::ReadFile(f.dataDir() / std::string(kSaveFileName), &error);
    EXPECT_TRUE(b) << error;
    return b ? *b : platform::Bytes{};
  }
  // The expected file is a first start with just the level and hints changed, so comparing whole
  // files also shows that no other saved field moved.
  static platform::Bytes Bytes(int level, int nbHint) {
    PlayerData d = PlayerData::FirstStart();
    d.level = level;
    d.nbHint = nbHint;
    return WritePlayerData(d);
  }
  static std::filesystem::path* content;
};
std::filesystem::path* LevelSelectTest::content = nullptr;

TEST_F(LevelSelectTest, ChoicesReplayBelowTheStoredLevelAndNeverWriteIt) {
  // A choice below the stored level is a replay, tracked in replayLevel, where 0 means none.
  // Winning 5 with 12 stored moves replayLevel to 6 and leaves the file at 12. Winning 11 would
  // move it to 12, the stored level, so it drops to 0, though that win's report still carries the
  // replay mark. Choosing 12 itself is no replay, and winning it writes 13.
  struct Case {
    const char* what;
    int stored;
    int choose;
    std::function<void(Master&)> then;  // after the choice
    bool accepted;
    int loaded;       // levelLoaded after the choice
    int replayAfter;  // replayLevel at the end
    int savedLevel;   // the file's level at the end
    int savedHints;   // the file's hints at the end
    std::vector<std::string> reports;
  } cases[] = {
      {"a replay below, played and won",
       12,
       5,
       [](Master& m) {
         m.Play();
         m.Win();
       },
       true,
       5,
       6,
       12,
       3,
       {"gameStarted 00005 replay", "gameFinished 00005 5 true replay"}},
      {"the stored level itself is ordinary play",
       12,
       12,
       [](Master& m) {
         m.Play();
         m.Win();
       },
       true,
       12,
       0,
       13,
       3,
       {"gameStarted 00012", "gameFinished 00012 12 true"}},
      {"a locked level is refused", 12, 13, [](Master& m) { m.Play(); }, false, 12, 0, 12, 3, {"gameStarted 00012"}},
      {"level 0 is refused", 12, 0, [](Master&) {}, false, 12, 0, 12, 3, {}},
      {"winning the level before the stored one ends the replay",
       12,
       11,
       [](Master& m) { m.Win(); },
       true,
       11,
       0,
       12,
       3,
       {"gameFinished 00011 11 true replay"}},
      {"a replay's skip moves the replay on",
       12,
       5,
       [](Master& m) { m.Skip(); },
       true,
       5,
       6,
       12,
       3,
       {"skip:level00005:selected replay", "gameFinished 00005 5 true replay"}},
      {"a replay's first hint spends one as ever, the second is free",
       12,
       5,
       [](Master& m) {
         m.Hint();
         m.Hint();
         m.Reset();
       },
       true,
       5,
       5,
       12,
       2,
       {"hint:level00005:selected replay", "reset:level00005:selected replay"}},
      {"no hint left: granted, nothing spent",
       3,
       1,
       [](Master& m) { m.Hint(); },
       true,
       1,
       1,
       3,
       0,
       {"hint:level00001:selected replay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene per case, so reports and saves don't add up across the table. The case that
    // stores level 3 is the one that starts without hints.
    PlaySceneFixture f(At(c.stored, c.stored == 3 ? 0 : 3));
    f.Frames(1);
    Master& m = *f.refs().master;
    // Taken after the first frame, so that anything written while the scene starts is not blamed
    // on the choice.
    const platform::Bytes before = SavedBytes(f);
    EXPECT_EQ(m.ChooseLevel(c.choose), c.accepted);
    EXPECT_EQ(SavedBytes(f), before) << "choosing writes nothing";
    EXPECT_EQ(m.levelLoaded, c.loaded);
    if (c.accepted) {
      // Checked before the case's actions run, since playing or winning may move to another
      // screen.
      EXPECT_EQ(f.screens().screen, "start");
    }
    // Runs after a refused choice too: with 13 refused, Play reports level 12, which shows the
    // stored level stayed loaded.
    c.then(m);
    EXPECT_EQ(m.replayLevel, c.replayAfter);
    EXPECT_EQ(SavedBytes(f), Bytes(c.savedLevel, c.savedHints));
    EXPECT_EQ(f.Reports(), c.reports);
  }
}

TEST_F(LevelSelectTest, NextAfterAReplayWinPlaysTheFollowingLevelStillAsAReplay) {
  PlaySceneFixture f(At(12, 3));
  f.Frames(1);
  Master& m = *f.refs().master;
  ASSERT_TRUE(m.ChooseLevel(3));
  m.Play();
  m.Win();
  m.Next();
  // The change to the next level is given several frames to finish before the result is read.
  f.Frames(16);
  EXPECT_EQ(m.levelLoaded, 4);
  EXPECT_TRUE(m.Replaying());
  // Level 4 is catalogue index 3. The comparison is of pointers, so the current record must be the
  // very one Record hands out.
  EXPECT_EQ(level::LevelManager::data, f.refs().levelManager->Record(f.refs().levelManager->levelName[3]).level);
  EXPECT_EQ(SavedBytes(f), Bytes(12, 3));
}

TEST_F(LevelSelectTest, ADevelopmentReplayPlaysAnyLevelAndNeverWritesTheSaveFile) {
  PlaySceneFixture f(At(2, 3));
  Master& m = *f.refs().master;
  // Called before the first frame, so the scene starts on level 20 directly. ChooseLevel would
  // refuse it, as 20 lies above the stored 2.
  m.StartReplay(20);
  f.Frames(1);
  EXPECT_EQ(m.levelLoaded, 20);
  m.Play();
  m.Win();
  // The replay goes on to 21 even though that is past the stored level, so the later wins would
  // stay out of the save file as well.
  EXPECT_EQ(m.replayLevel, 21);
  EXPECT_EQ(SavedBytes(f), Bytes(2, 3));
  EXPECT_EQ(f.Reports(), (std::vector<std::string>{"gameStarted 00020 replay", "gameFinished 00020 20 true replay"}));
}

TEST_F(LevelSelectTest, TheGridLocksWhatIsNotReachedAndBackReturnsToTheStartScreen) {
  // With a GPU: the goals' pictures exist (they are textures).
  PlaySceneFixture f(At(7, 3, /*recordScreens=*/false, /*gpu=*/true));
  f.Frames(1);
  app::PlayScene& s = f.scene();
  // The cast succeeds only with the real screens, hence recordScreens=false above.
  auto* ui = dynamic_cast<screens::UIManager*>(f.refs().uiManager);
  ASSERT_NE(ui, nullptr);
  // Level 3 is open with 7 stored, so the refusal can only come from the grid not being shown.
  EXPECT_FALSE(s.chooseLevel(3)) << "no choice while the grid is not shown";
  s.levels();
  f.Frames(1);
  ASSERT_EQ(ui->CurrentScreen(), "levels");
  platform::Node* gridNode = f.engine().scene().Find("ScreenLevels");
  ASSERT_NE(gridNode, nullptr);
  const auto* grid = gridNode->GetComponent<screens::ScreenLevels>();
  ASSERT_EQ(grid->cells.size(), 23u);
  // Levels 1 to 7 are open: the stored level counts as reached, and the other 16 cells are locked.
  EXPECT_EQ(grid->OpenCount(), 7);
  level::LevelManager* levels = f.refs().levelManager;
  ASSERT_NE(levels, nullptr);
  for (const screens::ScreenLevels::Cell& cell : grid->cells) {
    EXPECT_EQ(cell.button->interactable, cell.level <= 7) << cell.level;
    EXPECT_EQ(cell.lockIcon->activeSelf(), cell.level > 7) << cell.level;
    // Each cell holds its own level's goal (read when the grid is first
    // shown), shown on the open ones.
    const int index = levels->CatalogueIndex(cell.level);
    // Guards the cast to size_t below, where a negative index would become a huge one.
    ASSERT_GE(index, 0) << cell.level;
    const level::LevelResult record = levels->Record(levels->levelName[static_cast<size_t>(index)]);
    ASSERT_TRUE(record.ok()) << record.error;
    EXPECT_EQ(cell.goalIcon->activeSelf(), cell.level <= 7) << cell.level;
    ASSERT_NE(cell.goalImage, nullptr);
    ASSERT_NE(cell.goalImage->sprite, nullptr) << cell.level;
    // goalIcons is indexed by the numeric value of GameType, so the order of the icons must follow
    // the enum. Locked cells have their picture set too; it is just hidden.
    EXPECT_EQ(cell.goalImage->sprite, grid->goalIcons[static_cast<size_t>(record.level->gameType)]) << cell.level;
  }
  // One above the stored 7, the first locked level. The refusal also leaves the grid open.
  EXPECT_FALSE(s.chooseLevel(8)) << "locked";
  EXPECT_EQ(ui->CurrentScreen(), "levels");
  // The back key (Escape, a browser's Back) closes the grid and is taken.
  s.back();
  f.Frames(1);
  EXPECT_EQ(ui->CurrentScreen(), "start");
  EXPECT_FALSE(f.engine().input().BackPressed()) << "the grid took the back key";
  // The same key again, now on the start screen, where it must stay readable as pressed for
  // whoever asks next.
  s.back();
  f.Frames(1);
  EXPECT_TRUE(f.engine().input().BackPressed()) << "nothing left to take it";
  EXPECT_EQ(ui->CurrentScreen(), "start");
  s.levels();
  f.Frames(1);
  // The same choice that was refused at the beginning is accepted now that the grid is open.
  EXPECT_TRUE(s.chooseLevel(3));
  f.Frames(1);
  EXPECT_EQ(ui->CurrentScreen(), "start") << "the chosen level's start screen";
  EXPECT_EQ(f.refs().master->levelLoaded, 3);
  // Choosing only brings up the start screen; play is what enters the level, and from there levels
  // must change nothing.
  s.play();
  EXPECT_EQ(ui->CurrentScreen(), "ingame");
  s.levels();
  EXPECT_EQ(ui->CurrentScreen(), "ingame") << "the grid opens from the start screen only";
}

}  // namespace
}  // namespace sb::game
