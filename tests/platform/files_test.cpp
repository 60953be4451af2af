#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/analytics.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

TEST(FilesTest, AtomicWriteReplacesAndLeavesNoTemporary) {
  auto dir = test::MakeTempDir("files");
  auto path = dir / "sub" / "save.dat";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, {1, 2, 3}, &error)) << error;
  ASSERT_TRUE(WriteFileAtomic(path, {9}, &error)) << error;
  auto back = ReadFile(path, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (Bytes{9}));
  EXPECT_FALSE(FileExists(dir / "sub" / "save.dat.tmp"));
}

TEST(FilesTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  auto dir = test::MakeTempDir("files-ro");
  auto path = dir / "target";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, {1}, &error));
  // A directory where the temporary file must go makes the write fail.
  std::filesystem::create_directories(dir / "target.tmp");
  EXPECT_FALSE(WriteFileAtomic(path, {2}, &error));
  EXPECT_NE(error.find("target.tmp"), std::string::npos);
  EXPECT_EQ(*ReadFile(path, &error), (Bytes{1}));
}

TEST(FilesTest, AssetPathsMapToContentFiles) {
  AssetStore store("/c");
  EXPECT_EQ(store.Resolve("Levels/Level_0_R"), std::filesystem::path("/c/levels/Level_0_R.json"));
  EXPECT_EQ(store.Resolve("Shaders/sdf_update_dot"), std::filesystem::path("/c/shaders/sdf_update_dot.glsl"));
  std::string error;
  EXPECT_FALSE(store.LoadText("Levels/Missing", &error));
  EXPECT_NE(error.find("Missing.json"), std::string::npos);
}

// Where a program finds its content: the install layout (bin/ beside
// share/sandblobs), then content/ beside the program, then the build tree;
// a folder counts only if it holds levels/.
TEST(FilesTest, ContentIsFoundInstalledThenBesideTheProgramThenInTheBuildTree) {
  namespace fs = std::filesystem;
  const fs::path root = test::MakeTempDir("content-root");
  const fs::path build = root / "src" / "content";
  struct Case {
    const char* name;
    std::vector<const char*> folders;  // made under root
    fs::path expected;
  };
  const Case cases[] = {
      {"installed", {"usr/share/sandblobs/levels"}, root / "usr/share/sandblobs"},
      {"installed before beside",
       {"usr/share/sandblobs/levels", "usr/bin/content/levels"},
       root / "usr/share/sandblobs"},
      {"beside", {"usr/bin/content/levels"}, root / "usr/bin/content"},
      {"share without levels", {"usr/share/sandblobs/shaders", "usr/bin/content/levels"}, root / "usr/bin/content"},
      {"neither", {"usr/share/sandblobs", "usr/bin/content/shaders"}, build},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "usr");
    fs::create_directories(root / "usr/bin");
    for (const char* f : c.folders) fs::create_directories(root / f);
    EXPECT_EQ(AssetStore::FindRoot(root / "usr/bin", build), c.expected) << c.name;
  }
  EXPECT_EQ(AssetStore::FindRoot(fs::path(), build), build);
}

TEST(FilesTest, AnalyticsGoToTheJsonLinesFileInOrder) {
  auto dir = test::MakeTempDir("analytics");
  Analytics a;
  a.SetFile(dir / "analytics.jsonl");
  a.GameStarted("00001");
  a.DesignEvent("reset:level00001:selected");
  a.GameFinished(true, 1.0f, "00001");
  std::string error;
  auto text = ReadTextFile(dir / "analytics.jsonl", &error);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\"event\":\"gameStarted\",\"level\":\"00001\",\"sdk\":\"publisher\"}\n"
            "{\"event\":\"reset:level00001:selected\",\"sdk\":\"design\"}\n"
            "{\"complete\":true,\"event\":\"gameFinished\",\"level\":\"00001\",\"score\":1.0,\"sdk\":\"publisher\"}\n");
  ASSERT_EQ(a.events().size(), 3u);
}

// A long game keeps only the recent reports in memory; the file has them all.
TEST(FilesTest, AnalyticsMemoryKeepsTheRecentReportsUnlessToldToKeepAll) {
  auto dir = test::MakeTempDir("analytics-memory");
  const size_t sent = 3 * Analytics::kRecentEvents + 5;
  for (bool keepAll : {false, true}) {
    Analytics a;
    a.SetFile(dir / (keepAll ? "all.jsonl" : "recent.jsonl"));
    a.KeepAll(keepAll);
    for (size_t i = 0; i < sent; ++i) a.DesignEvent("event " + std::to_string(i));
    const size_t kept = keepAll ? sent : Analytics::kRecentEvents;
    EXPECT_EQ(a.sentCount(), sent);
    ASSERT_EQ(a.events().size(), kept) << keepAll;
    EXPECT_EQ(a.events().front().event, "event " + std::to_string(sent - kept));
    EXPECT_EQ(a.events().back().event, "event " + std::to_string(sent - 1));
    std::string error;
    auto text = ReadTextFile(dir / (keepAll ? "all.jsonl" : "recent.jsonl"), &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(static_cast<size_t>(std::count(text->begin(), text->end(), '\n')), sent);
  }
}

TEST(FilesTest, ReadingAFolderOrAMissingFileSaysWhichAndWhy) {
  auto dir = test::MakeTempDir("read");
  std::filesystem::create_directories(dir / "save.dat");
  for (const char* name : {"save.dat", "absent.dat"}) {
    std::string error;
    EXPECT_FALSE(ReadFile(dir / name, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_FALSE(ReadTextFile(dir / name, &error));
  }
}

TEST(FilesTest, PngRoundTripPutsRowZeroAtTheBottom) {
  auto dir = test::MakeTempDir("png");
  // 2 x 2, top row red then green, bottom row blue then half-transparent white.
  std::vector<uint8_t> topDown = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::string error;
  ASSERT_TRUE(WritePng(dir / "icon.png", 2, 2, topDown, &error)) << error;
  auto img = ReadPng(dir / "icon.png", &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->rgba, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255}));

  ASSERT_TRUE(WriteFileAtomic(dir / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3}, &error));
  for (const char* name : {"broken.png", "missing.png"}) {
    error.clear();
    EXPECT_FALSE(ReadPng(dir / name, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sb::platform
