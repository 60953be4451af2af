// The game controller in the real play scene (content/scene.json, levels of
// the catalogue; no GPU, so the world has no sand: the flow is what is
// tested here), with a screen flow that records the controller's calls.

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "game/game_manager.h"
#include "game/master.h"
#include "game/play_data.h"
#include "hints/hint_manager.h"
#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "terrain/sdf_manager.h"

namespace sb::game {
namespace {

using testing::PlaySceneFixture;

// The tests share one content directory, built once for the suite, while each test builds its own
// scene over it. Tests must therefore not change files below content; the one that needs a missing
// level makes a directory of its own.
class MasterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { content = new std::filesystem::path(testing::MakeCatalogueContent("master")); }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*content);
    delete content;
  }
  // Gives the options for a game whose stored progress is this level and hint count. Three hints
  // is the default, the same count that a first start gets.
  static PlaySceneFixture::Options At(int level, int nbHint = 3) {
    PlaySceneFixture::Options o;
    o.content = *content;
    o.level = level;
    o.nbHint = nbHint;
    return o;
  }
  static std::filesystem::path* content;
};
std::filesystem::path* MasterTest::content = nullptr;

TEST_F(MasterTest, TheFirstFrameLoadsTheStoredLevelUnderTheStartScreen) {
  PlaySceneFixture f(At(3));
  Master& m = *f.refs().master;
  // The pointer is static and so outlives a fixture: this holds only if earlier tests in the
  // process have left it null.
  EXPECT_EQ(level::LevelManager::data, nullptr) << "nothing is loaded before the first frame";
  f.Frames(1);
  EXPECT_EQ(m.levelLoaded, 3);
  ASSERT_NE(level::LevelManager::data, nullptr);
  // Compares addresses, not contents: the current level has to be the very record that the level
  // manager holds under that name.
  EXPECT_EQ(level::LevelManager::data, f.refs().levelManager->Record("Level_AAH_F").level);
  EXPECT_EQ(f.screens().calls, std::vector<std::string>{"SetScreenIn"});
  // The goal of the level's type alone is on; the world runs.
  const GameManager& gm = *f.refs().gameManager;
  // The goal objects are indexed by game type, and Fit is entry 1, so entries 0 and 2 have to be
  // off.
  EXPECT_EQ(gm.gameType, GameType::Fit);
  EXPECT_FALSE(gm.gameplayGO[0]->activeSelf());
  EXPECT_TRUE(gm.gameplayGO[1]->activeSelf());
  EXPECT_FALSE(gm.gameplayGO[2]->activeSelf());
  EXPECT_TRUE(f.refs().physicsManager->simulate);
  EXPECT_FALSE(physics::PhysicsManager::blobs.empty());
  EXPECT_FALSE(f.refs().terrain.manager->diggingOn);
  EXPECT_TRUE(f.Reports().empty());
}

TEST_F(MasterTest, PlayAllowsDiggingAndReportsTheStart) {
  PlaySceneFixture f(At(12));
  f.Frames(1);
  f.refs().master->Play();
  EXPECT_TRUE(f.refs().terrain.manager->diggingOn);
  EXPECT_EQ(f.screens().screen, "ingame");
  // Reports carry the level as five digits padded with zeros, so 12 becomes 00012.
  EXPECT_EQ(f.Reports(), std::vector<std::string>{"gameStarted 00012"});
}

// Each case runs one operation, through a member pointer, in a fresh scene, so the reports
// compared are that operation's alone. Play is not called, which is why no gameStarted line is
// expected. Skip sends two lines, and their order is checked.
TEST_F(MasterTest, ResetSkipAndHintAreReportedWithTheLevelText) {
  struct Case {
    const char* control;
    void (Master::*op)();
    std::vector<std::string> reports;
  } cases[] = {
      {"reset", &Master::Reset, {"reset:level00012:selected"}},
      {"skip", &Master::Skip, {"skip:level00012:selected", "gameFinished 00012 12 true"}},
      {"hint", &Master::Hint, {"hint:level00012:selected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    PlaySceneFixture f(At(12));
    f.Frames(1);
    (f.refs().master->*c.op)();
    EXPECT_EQ(f.Reports(), c.reports);
  }
}

TEST_F(MasterTest, ResetRebuildsTheLevelWithDiggingOn) {
  PlaySceneFixture f(At(1));
  f.Frames(1);
  f.refs().master->Play();
  f.Frames(30);
  // Copies the list of pointers. After the reset the old addresses are only compared and must not
  // be followed, since the reset replaces the bodies.
  const std::vector<physics::Blob*> before = physics::PhysicsManager::blobs;
  f.refs().master->Reset();
  EXPECT_NE(physics::PhysicsManager::blobs, before) << "new bodies";
  EXPECT_TRUE(f.refs().terrain.manager->diggingOn);
  EXPECT_EQ(f.screens().screen, "ingame") << "the screen stays";
  EXPECT_EQ(f.refs().master->levelLoaded, 1);
}

TEST_F(MasterTest, AHintWithOneLeftSpendsItOnceAndReplaysForFree) {
  PlaySceneFixture f(At(12, /*nbHint=*/1));
  f.Frames(1);
  Master& m = *f.refs().master;
  m.Play();
  m.Hint();
  // The spent hint has to show both in memory and in the save file, so that closing the game right
  // after a hint does not give it back.
  EXPECT_EQ(PlayDataSP::control->nbHint, 0);
  EXPECT_EQ(f.SavedHints(), 0);
  EXPECT_TRUE(m.hintTaken);
  EXPECT_EQ(f.screens().Count("TakeHint"), 1);
  EXPECT_FALSE(f.refs().terrain.manager->diggingOn) << "free digging is off during a hint";
  // The playback takes every active stroke of the level's hint.
  int strokes = 0;
  level::WalkGroup(*level::LevelManager::data->initTemplate, "Hint", std::nullopt,
                   [&](const level::LevelNode&) { ++strokes; });
  // Rules out an empty hint group, for which the equality below would hold as 0 == 0.
  EXPECT_GT(strokes, 0);
  EXPECT_EQ(f.refs().hintPlayer->nbStrokes, strokes);

  f.Frames(60);  // the first stroke is shown after its 0.5 s
  EXPECT_TRUE(f.refs().hintPlayer->strokeActive);
  const std::vector<physics::Blob*> before = physics::PhysicsManager::blobs;
  m.Hint();
  // The list covers everything since the scene began: one line from Play and one from the first
  // Hint. A line sent by the replay would make it longer.
  EXPECT_EQ(f.Reports(), (std::vector<std::string>{"gameStarted 00012", "hint:level00012:selected"}))
      << "the second hint sends nothing";
  EXPECT_EQ(PlayDataSP::control->nbHint, 0);
  EXPECT_EQ(f.SavedHints(), 0);
  EXPECT_EQ(f.screens().Count("TakeHint"), 1);
  EXPECT_NE(physics::PhysicsManager::blobs, before) << "the level restarts";
  EXPECT_FALSE(f.refs().hintPlayer->strokeActive) << "and the playback starts again from its first delay";
  // At 60 frames a second, 31 frames are about 0.517 s, just past the first stroke's 0.5 s delay.
  // A playback that had kept its old position would not have shown strokeActive as false just
  // above.
  f.Frames(31);
  EXPECT_TRUE(f.refs().hintPlayer->strokeActive);
  EXPECT_FALSE(f.refs().physicsManager->simulate) << "a shown stroke pauses the world";
}

TEST_F(MasterTest, AHintWithNoneLeftIsGrantedAllTheSame) {
  PlaySceneFixture f(At(12, /*nbHint=*/0));
  f.Frames(1);
  f.refs().master->Hint();
  EXPECT_EQ(f.Reports(), std::vector<std::string>{"hint:level00012:selected"});
  // The count stays at 0 and must not go to -1, because the save file's reader refuses a negative
  // hint count and the progress would be set aside at the next start.
  EXPECT_EQ(PlayDataSP::control->nbHint, 0);
  EXPECT_EQ(f.SavedHints(), 0);
  EXPECT_TRUE(f.refs().master->hintTaken);
  f.Frames(31);
  EXPECT_TRUE(f.refs().hintPlayer->strokeActive) << "the hint plays";
}

TEST_F(MasterTest, SkipOnLevel23StoresLevel24AndLoadsCatalogueIndex3) {
  PlaySceneFixture f(At(23));
  f.Frames(1);
  Master& m = *f.refs().master;
  m.Play();
  // A hint is taken first so that the check of hintTaken after the skip proves that Skip clears
  // it.
  m.Hint();
  // Drops the calls made by the first frame, Play and Hint, so that the list compared below holds
  // what Skip itself did.
  f.screens().calls.clear();
  m.Skip();
  EXPECT_EQ(PlayDataSP::control->level, 24);
  EXPECT_EQ(f.SavedLevel(), 24);
  EXPECT_EQ(m.levelLoaded, 24);
  level::LevelManager& levels = *f.refs().levelManager;
  // The stored level number keeps rising while the catalogue index comes back to an earlier entry.
  // The two must not be mixed: saves and reports use 24, while levelName is indexed with 3.
  EXPECT_EQ(levels.CatalogueIndex(24), 3);
  EXPECT_EQ(level::LevelManager::data, levels.Record(levels.levelName[3]).level);
  EXPECT_FALSE(m.hintTaken);
  EXPECT_FALSE(f.refs().terrain.manager->diggingOn);
  EXPECT_EQ(f.screens().calls, std::vector<std::string>{"SetScreenIn"}) << "no end screen, no iris";
  // The report names the level that was left, 23, although the stored level is already 24.
  EXPECT_EQ(f.Reports().back(), "gameFinished 00023 23 true");
}

TEST_F(MasterTest, AWinSavesTheNextLevelAndNextStartsIt250msLater) {
  PlaySceneFixture f(At(1));
  f.Frames(1);
  Master& m = *f.refs().master;
  m.Play();
  m.Hint();
  // The win is called directly, since without sand no blob gets to the goal by play.
  f.refs().gameManager->Victory();
  EXPECT_EQ(m.nbWins, 1);
  // The next level is saved at the win and not at Next, so a player who quits on the end screen
  // keeps the progress.
  EXPECT_EQ(f.SavedLevel(), 2);
  EXPECT_FALSE(f.refs().terrain.manager->diggingOn);
  EXPECT_FALSE(m.hintTaken);
  EXPECT_EQ(f.screens().screen, "end");
  EXPECT_EQ(f.Reports().back(), "gameFinished 00001 1 true");
  EXPECT_EQ(m.levelLoaded, 1) << "the won level stays until Next";

  m.Next();
  EXPECT_EQ(f.screens().calls.back(), "SetScreenOutPart2");
  // 14 frames are about 0.233 s and 16 are about 0.267 s, so the two checks enclose the 0.25 s
  // delay and leave a frame of room on either side for rounding.
  f.Frames(14);
  EXPECT_EQ(m.levelLoaded, 1);
  f.Frames(2);
  EXPECT_EQ(m.levelLoaded, 2);
  EXPECT_EQ(f.screens().screen, "start");
  EXPECT_EQ(level::LevelManager::data, f.refs().levelManager->Record("Level_AAO_R").level);
}

TEST_F(MasterTest, ResetBlobsRebuildsOnlyTheBodiesAndTheGoal) {
  PlaySceneFixture f(At(1));
  f.Frames(1);
  Master& m = *f.refs().master;
  m.Play();
  // Remembers the node that holds the strokes. Finding the same address after ResetBlobs shows
  // that the hint was not rebuilt along with the bodies.
  const platform::Node* strokes = f.refs().hintManager->strokesParentTrans;
  const std::vector<physics::Blob*> before = physics::PhysicsManager::blobs;
  m.ResetBlobs();
  EXPECT_NE(physics::PhysicsManager::blobs, before);
  EXPECT_EQ(f.refs().hintManager->strokesParentTrans, strokes) << "the strokes stay";
  EXPECT_TRUE(f.refs().terrain.manager->diggingOn) << "digging stays";
  EXPECT_TRUE(f.Reports().size() == 1u) << "nothing reported";
}

// A victory waiting for its confirmation is dropped by a reset. The world
// has no sand here, so the test puts the blobs where the goal counts them.
TEST_F(MasterTest, AResetDuringAConfirmationDelayReportsNoVictory) {
  // Each goal runs once without and once with the reset. The run left alone proves that the
  // prepared blobs do win; without it, zero wins after a reset could just mean that the goal was
  // never met.
  struct Case {
    const char* what;
    int level;  // 3: a Fit level; 5: a Descent level
    bool reset;
    int wins;
  } cases[] = {
      {"Fit, left alone", 3, false, 1},
      {"Fit, reset during the 0.25 s", 3, true, 0},
      {"Descent, left alone", 5, false, 1},
      {"Descent, reset during the 0.5 s", 5, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaySceneFixture f(At(c.level));
    f.Frames(1);
    Master& m = *f.refs().master;
    m.Play();
    for (physics::Blob* b : physics::PhysicsManager::blobs) {
      b->simulated = false;
      if (c.level == 3) b->color = ElementColor::Grey;    // a Fit level of grey blobs only
      if (c.level == 5) b->state = PairingState::Paired;  // every blue blob paired
    }
    // Six frames are 0.1 s, shorter than both delays, so the goal has had frames in which to
    // notice the blobs but cannot have confirmed the win.
    f.Frames(6);
    EXPECT_EQ(m.nbWins, 0) << "still waiting";
    // The reset brings in new bodies, so the colours and states set above go away with the old
    // ones and the goal is not met again.
    if (c.reset) m.Reset();
    // 60 frames are 1 s, longer than either delay, so a win still pending would be counted by now.
    f.Frames(60);
    EXPECT_EQ(m.nbWins, c.wins);
  }
}

TEST_F(MasterTest, ASecondControllerRemovesItself) {
  PlaySceneFixture f(At(1));
  Master* first = f.refs().master;
  platform::Node* second = f.engine().scene().CreateRoot("Master 2");
  Master* other = second->AddComponent<Master>();
  // The second controller gives up its node while AddComponent is still running, so the pointer it
  // returned must not be used; only the node is asked.
  EXPECT_TRUE(second->destroyed());
  EXPECT_EQ(Master::instance, first);
  (void)other;
  f.Frames(1);
  EXPECT_EQ(first->levelLoaded, 1) << "the first keeps running";
}

TEST_F(MasterTest, ALevelThatCannotBeLoadedStopsTheGameWithItsMessage) {
  // In this style the child process starts the test program afresh and runs this test again up to
  // the statement, instead of forking a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Leaves out the level that follows level 1, so the first frame loads normally and it is Skip
  // that meets the missing file.
  const auto broken = testing::MakeCatalogueContent("no-level-2", {"Level_AAO_R"});
  // The statement runs in the child, which must end with the level error's exit status and name
  // the level on standard error. The parent goes on and removes the directory.
  EXPECT_EXIT(
      {
        PlaySceneFixture::Options o = At(1);
        o.content = broken;
        PlaySceneFixture f(o);
        f.Frames(1);
        f.refs().master->Skip();
      },
      ::testing::ExitedWithCode(level::kLevelErrorExitStatus), "Level_AAO_R");
  std::filesystem::remove_all(broken);
}

}  // namespace
}  // namespace sb::game
