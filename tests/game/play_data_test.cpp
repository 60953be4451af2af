#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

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

Bytes ReadBytes(const fs::path& path) {
  std::string error;
  auto b = platform::ReadFile(path, &error);
  EXPECT_TRUE(b) << error;
  return b ? *b : Bytes{};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

class PlayDataTest : public ::testing::Test {
 protected:
  fs::path SavePath() const { return engine.dataDir() / "kezc9de32XC2.dat"; }
  PlayDataSP* Create(const std::string& name = "PlayData") {
    return engine->scene().CreateRoot(name)->AddComponent<PlayDataSP>();
  }
  test::TestEngine engine;
};

TEST_F(PlayDataTest, FirstRunCreatesTheFileWithLevelOneAndThreeHints) {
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
  EXPECT_EQ(store->LevelIndex(), 0);
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart()));
}

TEST_F(PlayDataTest, ExistingFileIsLoadedAndSaveRewritesIt) {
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
  engine->scene().Destroy(&first->node());
  EXPECT_EQ(PlayDataSP::control, nullptr);
}

struct Unreadable {
  const char* name;
  Bytes bytes;
};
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
  EXPECT_EQ(ReadBytes(kept), GetParam().bytes) << "the evidence is kept";
  EXPECT_NE(err.find(SavePath().string()), std::string::npos) << err;
}

Bytes Truncated(size_t n) {
  Bytes b = WritePlayerData(PlayerData{30, 0, false, false, 2});
  b.resize(n);
  return b;
}

INSTANTIATE_TEST_SUITE_P(Files, PlayDataUnreadableTest,
                         ::testing::Values(Unreadable{"Empty", {}}, Unreadable{"Truncated", Truncated(120)},
                                           Unreadable{"CutBeforeTheEnd", Truncated(178)},
                                           Unreadable{"Text", Bytes{'h', 'e', 'l', 'l', 'o'}}),
                         [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST_F(PlayDataTest, AFolderInPlaceOfTheFileIsKeptAside) {
  fs::create_directories(SavePath() / "inside");
  testing::internal::CaptureStderr();
  PlayDataSP* store = Create();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->Values(), PlayerData::FirstStart());
  fs::path kept = SavePath();
  kept += ".damaged";
  EXPECT_TRUE(fs::is_directory(kept / "inside"));
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart()));
}

TEST_F(PlayDataTest, AFailedSaveKeepsTheOldFileAndTheValuesInMemory) {
  PlayDataSP* store = Create();
  store->level = 5;
  // The temporary file cannot be created: the save fails part way.
  fs::path tmp = SavePath();
  tmp += ".tmp";
  fs::create_directories(tmp / "blocker");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store->Save());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_EQ(store->level, 5);
  EXPECT_EQ(ReadBytes(SavePath()), WritePlayerData(PlayerData::FirstStart())) << "the previous file is intact";
  // Once the storage works again the next save goes through.
  fs::remove_all(tmp);
  ASSERT_TRUE(store->Save());
  std::string error;
  EXPECT_EQ(LoadSaveFile(SavePath(), &error)->level, 5);
}

TEST(PlayDataStorageTest, AFirstStartThatCannotWritePlaysOnInMemory) {
  // The data directory lies below a file: nothing can be written there.
  fs::path dir = test::MakeTempDir("save-blocked");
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
  engine.Shutdown();
  EXPECT_EQ(PlayDataSP::control, nullptr);
}

}  // namespace
}  // namespace sb::game
