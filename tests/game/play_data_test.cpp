/*
 * Runs the store of the player's progress as a component of a test engine and checks its values
 * against the bytes of its save file. A test puts something at the save path, adds the store,
 * which loads during that same call, and then looks at the values, the files and the text on
 * standard error. Content that cannot be used is moved to a ".damaged" name and replaced by a
 * first-start file, whereas a file that may not be read stays in place and play goes on in memory.
 * The current store is reached through a static pointer, so a test that makes several has to
 * destroy one before creating the next.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/play_data.h"
#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "support/gl_fixture.h"

namespace sb::game {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;

// A failed read is recorded as a test failure and gives empty bytes, so the caller's comparison
// still runs and there is nothing invalid to dereference.
Bytes ReadBytes(const fs::path& path) {
  std::string error;
  auto b = platform::ReadFile(path, &error);
  EXPECT_TRUE(b) << error;
  return b ? *b : Bytes{};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are on disk before a
// store is created to read them.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

class PlayDataTest : public ::testing::Test {
 protected:
  fs::path SavePath() const { return engine.dataDir() / "kezc9de32XC2.dat"; }
  // Loading, or creating the file, happens inside AddComponent, so the values are ready on return.
  // Tests that expect a message therefore start capturing standard error before this call.
  PlayDataSP* Create(const std::string& name = "PlayData") {
    return engine->scene().CreateRoot(name)->AddComponent<PlayDataSP>();
  }
  test::TestEngine engine;
};

TEST_F(PlayDataTest, FirstRunCreatesTheFileWithLevelOneAndThreeHints) {
  // Starts from a different rate, so that finding 60 afterwards shows that the store set it.
  engine->time().targetFrameRate = 30;
  ASSERT_FALSE(fs::exists(SavePath()));
  PlayDataSP* store = Create();
  EXPECT_EQ(PlayDataSP::control, store);
  EXPECT_EQ(engine->time().targetFrameRate, 60);
  EXPECT_EQ(store->savePath, SavePath().string());
  EXPECT_EQ(store->level, 1);
  EXPECT_EQ(store->nbHint, 3);
  EXPECT_EQ(store->coins, 0);
  EXPECT_FALSE(store->hapticsOn);
  EXPECT_FALSE(store->soundOn);
  // Levels are numbered from 1 and the index from 0, so level 1 has index 0.
  EXPECT_EQ(store->LevelIndex(), 0);
  // The test has not called Save: creating the store alone must leave a complete file behind.
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart()));
}

TEST_F(PlayDataTest, ExistingFileIsLoadedAndSaveRewritesIt) {
  // The values stand in the order level, coins, haptics, sound, hints. They all differ from a
  // first start except sound, so falling back to the defaults would be noticed.
  const PlayerData stored{12, 40, true, false, 1};
  WriteBytes(SavePath(), WritePlayerData(stored));
  PlayDataSP* store = Create();
  EXPECT_EQ(store->Values(), stored);
  EXPECT_EQ(store->LevelIndex(), 11);
  // A win, then a hint taken.
  store->level += 1;
  ASSERT_TRUE(store->Save());
  store->nbHint -= 1;
  ASSERT_TRUE(store->Save());
  std::string error;
  auto back = LoadSaveFile(SavePath(), &error);
  ASSERT_TRUE(back) << error;
  // The level goes from 12 to 13 and the hints from 1 to 0, while the values that were not touched
  // come back as they were stored.
  EXPECT_EQ(*back, (PlayerData{13, 40, true, false, 0}));
}

TEST_F(PlayDataTest, ASecondStoreRemovesItself) {
  PlayDataSP* first = Create("first");
  first->level = 7;
  platform::Node* secondNode = engine->scene().CreateRoot("second");
  secondNode->AddComponent<PlayDataSP>();
  EXPECT_EQ(PlayDataSP::control, first);
  EXPECT_TRUE(secondNode->destroyed());
  EXPECT_EQ(first->level, 7) << "the second store did not load over the first";
  // Destroying the store must clear the static pointer; otherwise it would dangle, and the next
  // store would take itself for a second one.
  engine->scene().Destroy(&first->node());
  EXPECT_EQ(PlayDataSP::control, nullptr);
}

struct Unreadable {
  const char* name;
  Bytes bytes;
};
// GoogleTest finds this by its name and signature and prints the case's name in place of its raw
// bytes.
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class PlayDataUnreadableTest : public PlayDataTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(PlayDataUnreadableTest, IsKeptAsideAndPlayStartsAtLevelOne) {
  WriteBytes(SavePath(), GetParam().bytes);
  testing::internal::CaptureStderr();
  PlayDataSP* store = Create();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->Values(), PlayerData::FirstStart()) << "never level 0, the development level";
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart()));
  fs::path kept = SavePath();
  kept += ".damaged";
  // The file set aside must hold the same bytes as before, so it has to be moved or copied and not
  // written again from parsed values.
  EXPECT_EQ(ReadBytes(kept), GetParam().bytes) << "the evidence is kept";
  EXPECT_NE(err.find(SavePath().string()), std::string::npos) << err;
}

// Cuts a valid record after n bytes. n has to be below the full length, because resize would
// otherwise add zeros at the end instead of cutting.
Bytes Truncated(size_t n) {
  Bytes b = WritePlayerData(PlayerData{30, 0, false, false, 2});
  b.resize(n);
  return b;
}

// The first four cases fail as records, while the last three are well formed and have to be
// refused for their values. -16777209 is 0xFF000007, level 7 with its top byte turned from 00 to
// FF. The names become parts of test names, so they may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayDataUnreadableTest,
    ::testing::Values(Unreadable{"Empty", {}}, Unreadable{"Truncated", Truncated(120)},
                      Unreadable{"CutBeforeTheEnd", Truncated(178)}, Unreadable{"Text", Bytes{'h', 'e', 'l', 'l', 'o'}},
                      // Whole records with values no game writes: level 0 (the
                      // development level, won at every start), two byte flips
                      // of level 7, a negative hint count.
                      Unreadable{"LevelZero", WritePlayerData({0, 0, false, false, 3})},
                      Unreadable{"LevelFlippedNegative", WritePlayerData({-16777209, 0, false, false, 3})},
                      Unreadable{"NegativeHints", WritePlayerData({4, 0, false, false, -1})}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST_F(PlayDataTest, AFolderInPlaceOfTheFileIsKeptAside) {
  fs::create_directories(SavePath() / "inside");
  testing::internal::CaptureStderr();
  PlayDataSP* store = Create();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->Values(), PlayerData::FirstStart());
  fs::path kept = SavePath();
  kept += ".damaged";
  // The folder has to be moved whole: its contents are still there under the new name, and the old
  // name is free for a regular file.
  EXPECT_TRUE(fs::is_directory(kept / "inside"));
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart()));
}

TEST_F(PlayDataTest, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
  std::vector<Bytes> damaged = {Bytes{'o', 'n', 'e'}, Bytes{'t', 'w', 'o'}, WritePlayerData({0, 0, true, true, 0})};
  for (const Bytes& bytes : damaged) {
    WriteBytes(SavePath(), bytes);
    testing::internal::CaptureStderr();
    PlayDataSP* store = Create();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->Values(), PlayerData::FirstStart());
    // Without this the next store would find one already in place, remove itself and never look at
    // the file.
    engine->scene().Destroy(&store->node());
  }
  // The first kept file gets the plain suffix and later ones count from 2, so an earlier one is
  // not overwritten.
  const std::string base = SavePath().string() + ".damaged";
  EXPECT_EQ(ReadBytes(base), damaged[0]);
  EXPECT_EQ(ReadBytes(base + ".2"), damaged[1]);
  EXPECT_EQ(ReadBytes(base + ".3"), damaged[2]);
}

TEST_F(PlayDataTest, AFifoOrALinkInPlaceOfTheFileIsKeptAsideWithoutBlocking) {
  for (const char* kind : {"fifo", "link"}) {
    // The first round leaves a new save file at this path, and both mkfifo and create_symlink fail
    // when the name is taken.
    fs::remove(SavePath());
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a store that
    // just opened the path would hang the test.
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0);
    } else {
      // The link leads to a valid save of level 9. The store must still begin at level 1, which
      // shows that it judges the path itself and not what the link points to.
      const fs::path elsewhere = engine.dataDir() / "elsewhere.dat";
      WriteBytes(elsewhere, WritePlayerData({9, 0, false, false, 1}));
      fs::create_symlink(elsewhere, SavePath());
    }
    testing::internal::CaptureStderr();
    PlayDataSP* store = Create();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->Values(), PlayerData::FirstStart()) << kind;
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    // symlink_status does not follow links. With plain status, a link left in place would pass as
    // the regular file it points to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SavePath()))) << kind << ": a new save file";
    engine->scene().Destroy(&store->node());
  }
  const std::string base = SavePath().string() + ".damaged";
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(base)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(base + ".2")));
  EXPECT_EQ(ReadBytes(engine.dataDir() / "elsewhere.dat"), WritePlayerData({9, 0, false, false, 1}))
      << "nothing was written through the link";
}

// A save file that is whole but cannot be read now (here: permission denied
// to another user) is not damage: it stays where it is, untouched, and the
// session plays from memory, saying so once.
TEST_F(PlayDataTest, AnUnreadableSaveFileIsLeftAsItIsAndPlayGoesOnInMemory) {
  const Bytes stored = WritePlayerData({21, 5, true, false, 2});
  WriteBytes(SavePath(), stored);
  // Only the owner may read the file, but the directory is open to everyone. The other user could
  // thus rename the file or create one beside it, so leaving it alone is the store's own choice.
  ASSERT_EQ(::chmod(SavePath().c_str(), 0600), 0);
  ASSERT_EQ(::chmod(engine.dataDir().c_str(), 0777), 0);
  // In a child process of another user (root reads every file).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    testing::internal::CaptureStderr();
    PlayDataSP* store = Create();
    store->level = 22;  // a win
    const bool saved = store->Save();
    const std::string err = testing::internal::GetCapturedStderr();
    // Test failures recorded in the child would not reach the parent, so each check sets a bit of
    // the exit status. A status of 6, for example, means that both the save check (2) and the
    // message check (4) failed.
    int status = 0;
    // Level 22 was set just above and the rest are first-start values: nothing of the stored 21,
    // 5, true and 2 may show up.
    if (store->Values() != PlayerData({22, 0, false, false, 3})) status |= 1;
    if (saved || !store->saveFailed()) status |= 2;
    if (err.find("left as it is") == std::string::npos) status |= 4;
    // The first and last occurrence being the same means that the text appears once. The failed
    // Save must not add its usual "not saved" message either.
    if (err.find("left as it is") != err.rfind("left as it is") || err.find("not saved") != std::string::npos) {
      status |= 8;  // said once
    }
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 values, 2 save, 4 message, 8 said more than once, 10 no other user";
  EXPECT_EQ(ReadBytes(SavePath()), stored) << "the file is untouched";
  EXPECT_FALSE(fs::exists(SavePath().string() + ".damaged")) << "it is not kept aside as damaged";
}

TEST_F(PlayDataTest, AFailedSaveKeepsTheOldFileAndTheValuesInMemory) {
  // Created before the limit is set, so a good file of level 1 exists for the failed save to
  // endanger.
  PlayDataSP* store = Create();
  store->level = 5;
  // Under a file-size limit the save fails part way (the engine ignores
  // SIGXFSZ, which would otherwise end the game here).
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays, which lets an ordinary process raise the
  // soft one again afterwards. 16 bytes are far less than a record, so the write starts and then
  // fails.
  rlimit small = old;
  small.rlim_cur = 16;
  // Standard error goes to a pipe, which the limit does not cut.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::fflush(stderr);
  // Keeps a second descriptor for the real standard error, so that it can be put back after
  // descriptor 2 is pointed at the pipe.
  const int savedStderr = ::dup(2);
  ::dup2(pipeFds[1], 2);
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Nobody reads the pipe during this call, so what the store prints has to fit in the pipe's
  // buffer.
  const bool saved = store->Save();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Flushed while descriptor 2 still leads to the pipe, so that no part of the message lands on
  // the real standard error.
  std::fflush(stderr);
  ::dup2(savedStderr, 2);
  ::close(savedStderr);
  ::close(pipeFds[1]);
  std::string err;
  char buf[4096];
  // The loop ends when read returns 0, which needs every write end closed. That is why descriptor
  // 2 is restored and pipeFds[1] closed first; otherwise read would wait forever.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(store->saveFailed());
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_EQ(store->level, 5);
  // The old record survives a write that broke off part way, so saving must not overwrite the file
  // in place.
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart())) << "the previous file is intact";
  // Once the storage works again the next save goes through.
  ASSERT_TRUE(store->Save());
  std::string error;
  EXPECT_EQ(LoadSaveFile(SavePath(), &error)->level, 5);
}

TEST(PlayDataStorageTest, AFirstStartThatCannotWritePlaysOnInMemory) {
  // The data directory lies below a file: nothing can be written there.
  fs::path dir = test::MakeTempDir("save-blocked");
  // The stream is a temporary that closes at the end of this statement. A path below a regular
  // file cannot be created even by root, so the test does not depend on who runs it.
  std::ofstream(dir / "blocked") << "x";
  platform::EngineConfig config;
  config.dataDirectory = dir / "blocked" / "sandblobs";
  config.analyticsFile = false;
  platform::Engine engine(config);
  testing::internal::CaptureStderr();
  PlayDataSP* store = engine.scene().CreateRoot("PlayData")->AddComponent<PlayDataSP>();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PlayDataSP::control, store);
  EXPECT_EQ(store->Values(), PlayerData::FirstStart());
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  // Shutdown has to destroy the scene's store, and with it the static pointer, while the engine
  // object itself still exists.
  engine.Shutdown();
  EXPECT_EQ(PlayDataSP::control, nullptr);
}

}  // namespace
}  // namespace sb::game
