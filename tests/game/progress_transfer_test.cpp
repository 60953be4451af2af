// Progress carried between machines: a save file exported from one game and
// imported into another, through the save file's own reader; every refused
// file leaves the stored file's bytes as they were.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "game/master.h"
#include "game/play_data.h"
#include "game/progress_transfer.h"
#include "game/save_file.h"
#include "platform/io/files.h"

namespace sb::game {
namespace {

using testing::PlaySceneFixture;

// One content directory serves the suite; the progress files live in each fixture's own data
// directory, so imports in one test do not reach another.
class ProgressTransferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { content = new std::filesystem::path(testing::MakeCatalogueContent("transfer")); }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*content);
    delete content;
  }
  static PlaySceneFixture::Options At(int level, int nbHint) {
    PlaySceneFixture::Options o;
    o.content = *content;
    o.level = level;
    o.nbHint = nbHint;
    return o;
  }
  // Reads the whole file raw, not through the save reader, so that tests can compare bytes. A
  // failed read is recorded and gives empty bytes.
  static platform::Bytes SavedBytes(const PlaySceneFixture& f) {
    std::string error;
    auto b = platform::ReadFile(f.dataDir() / std::string(kSaveFileName), &error);
    EXPECT_TRUE(b) << error;
    return b ? *b : platform::Bytes{};
  }
  static std::filesystem::path* content;
};
std::filesystem::path* ProgressTransferTest::content = nullptr;

TEST_F(ProgressTransferTest, AnExportedFileImportsIntoAnotherGameWithEveryValue) {
  // Declared outside the block so that the bytes outlive the first game. That game has to be gone
  // before the second starts, because the current store is a static pointer and a second store
  // removes itself.
  platform::Bytes exported;
  {
    PlaySceneFixture from(At(17, 1));
    from.Frames(1);
    exported = SavedBytes(from);
    // The path offered for export is the save file itself, so exporting needs no separate format.
    EXPECT_EQ(ProgressFilePath(), (from.dataDir() / std::string(kSaveFileName)).string());
  }
  PlaySceneFixture to(At(2, 3));
  to.Frames(1);
  Master& m = *to.refs().master;
  // Level 1 lies before the stored level 2, so choosing it starts a replay. The import then has a
  // state to end, and the check of Replaying below means something.
  ASSERT_TRUE(m.ChooseLevel(1));
  ASSERT_TRUE(m.Replaying());
  const ImportResult r = ImportProgress(exported);
  EXPECT_TRUE(r.ok) << r.message;
  // The message has to tell the player which level was brought in.
  EXPECT_NE(r.message.find("17"), std::string::npos) << r.message;
  EXPECT_EQ(SavedBytes(to), exported) << "the imported file, byte for byte";
  EXPECT_EQ(PlayDataSP::control->level, 17);
  EXPECT_EQ(PlayDataSP::control->nbHint, 1);
  EXPECT_FALSE(m.Replaying()) << "the replay under way ends";
  EXPECT_EQ(m.levelLoaded, 17) << "the imported level's start screen";
  EXPECT_EQ(to.screens().screen, "start");
}

TEST_F(ProgressTransferTest, ARefusedFileChangesNothingAndSaysWhy) {
  PlayerData zeroLevel = PlayerData::FirstStart();
  zeroLevel.level = 0;
  PlayerData negativeHints = PlayerData::FirstStart();
  negativeHints.nbHint = -2;
  platform::Bytes good = WritePlayerData(PlayerData{9, 0, false, false, 2});
  // Three bytes short of a full record: nearly everything is valid, and only the end is missing.
  platform::Bytes truncated(good.begin(), good.end() - 3);
  platform::Bytes trailing = good;
  trailing.push_back(0);
  platform::Bytes flipped = good;
  // One bit changes and the length stays right, so only the content can give the damage away.
  flipped[20] ^= 0x40;  // inside the library name's length or text
  const std::string png = "\x89PNG\r\n\x1a\n";
  struct Case {
    const char* what;
    platform::Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"another kind of file", platform::Bytes(png.begin(), png.end())},
      {"cut short", truncated},
      {"bytes after the end", trailing},
      {"a damaged header", flipped},
      {"level 0", WritePlayerData(zeroLevel)},
      {"negative hints", WritePlayerData(negativeHints)},
      {"far too big", platform::Bytes(kMaxSaveFileSize + 1, 0)},
  };
  PlaySceneFixture f(At(6, 2));
  f.Frames(1);
  const platform::Bytes before = SavedBytes(f);
  // The cases share one running game, so a value changed by any refused import would also show in
  // the cases after it. The last case is a single byte over the size limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportResult r = ImportProgress(c.bytes);
    EXPECT_FALSE(r.ok);
    // rfind with position 0 can only match at the start, so this asks whether the message begins
    // with these words.
    EXPECT_EQ(r.message.rfind("Nothing imported", 0), 0u) << r.message;
    EXPECT_EQ(SavedBytes(f), before);
    EXPECT_EQ(PlayDataSP::control->level, 6);
    EXPECT_EQ(PlayDataSP::control->nbHint, 2);
    EXPECT_EQ(f.refs().master->levelLoaded, 6);
  }
}

TEST_F(ProgressTransferTest, AFileDroppedOnTheWindowIsImportedAndTheAnswerKept) {
  PlaySceneFixture f(At(4, 3));
  f.Frames(1);
  const std::filesystem::path dir = f.dataDir() / "elsewhere";
  std::filesystem::create_directories(dir);
  std::string error;
  // Level, haptics and hint count all differ from the running game's, so each check at the end can
  // only pass through the import.
  ASSERT_TRUE(WriteSaveFile(dir / "mine.dat", PlayerData{11, 0, true, false, 0}, &error)) << error;
  {
    // The block closes the stream, so the text is on disk before the file is dropped.
    std::ofstream junk(dir / "notes.txt");
    junk << "not progress";
  }
  // A drop is only noted here and handled in the next frame, so a frame has to run before the
  // answer is read.
  f.engine().input().FileDropped((dir / "notes.txt").string());
  f.Frames(1);
  ASSERT_TRUE(LastImport().has_value());
  EXPECT_FALSE(LastImport()->ok);
  EXPECT_EQ(f.SavedLevel(), 4);
  // A path that leads to no file must give a refusal like any other and leave the game running for
  // the drop that follows.
  f.engine().input().FileDropped((dir / "missing.dat").string());
  f.Frames(1);
  EXPECT_FALSE(LastImport()->ok);
  f.engine().input().FileDropped((dir / "mine.dat").string());
  f.Frames(1);
  EXPECT_TRUE(LastImport()->ok) << LastImport()->message;
  EXPECT_EQ(f.SavedLevel(), 11);
  EXPECT_EQ(f.SavedHints(), 0);
  // The save file was checked above; this reads the store in memory, which the import has to
  // update as well.
  EXPECT_TRUE(PlayDataSP::control->hapticsOn);
}

}  // namespace
}  // namespace sb::game
