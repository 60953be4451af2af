/*
 * Exercises file writing, reading, content lookup and the analytics log against real files in
 * temporary folders. Most tests prepare a folder, make one call and then check the returned value,
 * the error text and what is left in the folder. The parameterised tests take their setup and
 * expected result from a table of cases. Two tests lower the process's file-size limit to make
 * writes fail, and put it back before they check the results.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/analytics.h"
#include "platform/io/asset_store.h"
#include "platform/io/echo.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// Sorted because directory iteration has no set order. Entries of every type are listed, so a
// leftover temporary file or link shows up when a test compares the whole list.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilesTest, AtomicWriteReplacesAndLeavesNoTemporary) {
  auto dir = test::MakeTempDir("files");
  // Nothing here makes the folder sub, so the first write has to. The second write is shorter than
  // the first, so bytes left over from the old content would show in the comparison.
  auto path = dir / "sub" / "save.dat";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, {1, 2, 3}, &error)) << error;
  ASSERT_TRUE(WriteFileAtomic(path, {9}, &error)) << error;
  auto back = ReadFile(path, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (Bytes{9}));
  EXPECT_EQ(Listing(dir / "sub"), std::vector<std::string>{"save.dat"});
}

// Under a file-size limit a write fails (SIGXFSZ, which would end the
// process, is ignored from the engine's start on) and the old file stays.
class FileSizeLimit {
 public:
  // Lowers only the soft limit. The hard limit stays as it was, which lets the destructor raise
  // the soft one again without special rights. The signal is ignored first, so that a write past
  // the limit returns an error to its caller.
  explicit FileSizeLimit(rlim_t bytes) {
    IgnoreFileSizeSignal();
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit belongs to the whole process, so without this later tests could not write their
  // files either.
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST(FilesTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  auto dir = test::MakeTempDir("files-ro");
  auto path = dir / "target";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, {1}, &error));
  {
    // 64 bytes do not fit under a limit of 8, while the single byte already in the file does. The
    // block ends before the checks, so that their own output is not subject to the limit.
    FileSizeLimit limit(8);
    EXPECT_FALSE(WriteFileAtomic(path, Bytes(64, 2), &error));
  }
  EXPECT_NE(error.find("target"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(*ReadFile(path, &error), (Bytes{1}));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"target"}) << "no temporary file is left";
}

// What may stand at a write's target and at its old fixed temporary name.
struct WriteCase {
  const char* what;
  // Sets up the folder before the write. secret is a file outside that folder, for the cases that
  // plant a link to it.
  std::function<void(const std::filesystem::path& dir, const std::filesystem::path& secret)> plant;
  // True if the write must succeed, false if it must be refused.
  bool written;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's words in place of its
// raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }
class AtomicWriteTargets : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AtomicWriteTargets, AreWrittenOrRefusedAndNothingElseIsTouched) {
  namespace fs = std::filesystem;
  const WriteCase& c = GetParam();
  const auto dir = test::MakeTempDir("write-targets");
  const auto outside = test::MakeTempDir("write-outside");
  std::ofstream(outside / "secret") << "keep me";
  c.plant(dir, outside / "secret");
  // The expected listing is taken before the write: whatever was planted, plus save.dat if it is
  // not there yet. A planted save.dat.tmp therefore has to survive, and no new name may appear.
  std::vector<std::string> names = Listing(dir);
  if (std::find(names.begin(), names.end(), "save.dat") == names.end()) names.push_back("save.dat");
  std::sort(names.begin(), names.end());
  // symlink_status looks at the entry itself and not at what a link points to. The same call after
  // the write thus tells a replaced link from one that was written through.
  const auto before = fs::symlink_status(dir / "save.dat").type();
  std::string error;
  EXPECT_EQ(WriteFileAtomic(dir / "save.dat", {7, 7}, &error), c.written) << error;
  EXPECT_EQ(ReadTextFile(outside / "secret", &error).value_or(""), "keep me") << "nothing is written through a link";
  if (c.written) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "save.dat")));
    EXPECT_EQ(ReadFile(dir / "save.dat", &error).value_or(Bytes{}), (Bytes{7, 7}));
  } else {
    EXPECT_EQ(fs::symlink_status(dir / "save.dat").type(), before) << "what stands there is kept";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // The check made ahead of a write must agree with the write: another name in the same folder
    // passes, the occupied one does not.
    EXPECT_TRUE(CheckOutputPath(dir / "other.dat", &error));
    EXPECT_FALSE(CheckOutputPath(dir / "save.dat", &error)) << "refused before anything is written, too";
  }
  EXPECT_EQ(Listing(dir), names) << "no temporary file is left";
  fs::remove_all(dir);
  fs::remove_all(outside);
}

using Dir = const std::filesystem::path&;
// Both refused cases put something other than a file or a link at save.dat. A link there is no
// obstacle, since the write replaces the link itself and leaves its target alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AtomicWriteTargets,
    ::testing::Values(
        WriteCase{"nothing there", [](Dir, Dir) {}, true},
        WriteCase{"a regular file", [](Dir d, Dir) { std::ofstream(d / "save.dat") << "old"; }, true},
        WriteCase{"a link to a file outside planted at the old temporary name",
                  [](Dir d, Dir secret) { std::filesystem::create_symlink(secret, d / "save.dat.tmp"); }, true},
        WriteCase{"a link at the target: the link is replaced, its file kept",
                  [](Dir d, Dir secret) { std::filesystem::create_symlink(secret, d / "save.dat"); }, true},
        WriteCase{"a FIFO", [](Dir d, Dir) { ::mkfifo((d / "save.dat").c_str(), 0644); }, false},
        WriteCase{"a folder", [](Dir d, Dir) { std::filesystem::create_directory(d / "save.dat"); }, false}));

// Two writers on one folder: a reader never sees an empty or a torn file,
// only one writer's whole bytes (the last writer wins).
TEST(FilesTest, TwoWritersNeverPublishATornOrEmptyFile) {
  const auto dir = test::MakeTempDir("two-writers");
  const auto path = dir / "save.dat";
  // The two contents differ in length and in letter, so a mixture or a cut-off file equals neither
  // of them.
  const Bytes a(180, 'a'), b(3000, 'b');
  std::string error;
  // Written before the threads start, so that the reader can count a missing file as bad from its
  // first read on.
  ASSERT_TRUE(WriteFileAtomic(path, a, &error)) << error;
  std::atomic<bool> stop = false;
  auto writer = [&](const Bytes& bytes) {
    std::string e;
    for (int i = 0; i < 150 && !stop; ++i) WriteFileAtomic(path, bytes, &e);
  };
  std::thread t1(writer, a), t2(writer, b);
  // Plain integers are enough: only the reader thread changes them, and they are looked at after
  // it has been joined.
  int bad = 0, reads = 0;
  std::thread reader([&] {
    while (!stop) {
      std::string e;
      auto got = ReadFile(path, &e);
      ++reads;
      if (!got || (*got != a && *got != b)) ++bad;
    }
  });
  // The writers are joined before stop is set, so the reader keeps reading for as long as either
  // of them is writing.
  t1.join();
  t2.join();
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  // With no reads at all, zero bad ones would prove nothing.
  EXPECT_GT(reads, 0);
  std::filesystem::remove_all(dir);
}

// What a read meets, and what it says.
struct ReadCase {
  const char* what;
  // Creates what is to be read, if anything, and returns the path to hand to ReadFile.
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
  ReadLimits limits;
  // The reason ReadFile must report; None means that the bytes are returned.
  ReadFailure failure;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }
class ReadKinds : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadKinds, AreReadOrRefusedWithoutBlockingOrReadingOnAndOn) {
  const ReadCase& c = GetParam();
  const auto dir = test::MakeTempDir("read-kinds");
  const auto path = c.make(dir);
  std::string error;
  // Starts as Io, which no case expects, so ReadFile has to set it on success as well as on
  // failure.
  ReadFailure failure = ReadFailure::Io;
  auto bytes = ReadFile(path, &error, c.limits, &failure);
  EXPECT_EQ(failure, c.failure) << error;
  EXPECT_EQ(bytes.has_value(), c.failure == ReadFailure::None) << error;
  if (!bytes) {
    EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

// The text is 12 bytes long, and the cases below set their limits by that number. The stream is a
// temporary that closes at the end of its statement, so the file is complete when the path is
// returned.
std::filesystem::path Regular(const std::filesystem::path& d) {
  std::ofstream(d / "file") << "twelve bytes";
  return d / "file";
}

// The limit is inclusive: 12 bytes pass with maxBytes = 12 and fail with 11. The FIFO has no
// writer, so a plain blocking open would hang the test. The endless device has to be refused for
// its kind, NotRegular, and not for its size, although a limit is set.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadKinds,
    ::testing::Values(
        ReadCase{"a regular file", Regular, {}, ReadFailure::None},
        ReadCase{"a file of exactly the limit", Regular, {.maxBytes = 12}, ReadFailure::None},
        ReadCase{"a file past the limit", Regular, {.maxBytes = 11}, ReadFailure::TooLarge},
        ReadCase{"nothing", [](const std::filesystem::path& d) { return d / "absent"; }, {}, ReadFailure::Missing},
        ReadCase{"a folder",
                 [](const std::filesystem::path& d) {
                   std::filesystem::create_directory(d / "folder");
                   return d / "folder";
                 },
                 {},
                 ReadFailure::NotRegular},
        ReadCase{"a FIFO with no writer",
                 [](const std::filesystem::path& d) {
                   ::mkfifo((d / "fifo").c_str(), 0644);
                   return d / "fifo";
                 },
                 {},
                 ReadFailure::NotRegular},
        ReadCase{"a device that never ends",
                 [](const std::filesystem::path&) { return std::filesystem::path("/dev/zero"); },
                 {.maxBytes = 4096},
                 ReadFailure::NotRegular},
        ReadCase{"a link, followed",
                 [](const std::filesystem::path& d) {
                   std::filesystem::create_symlink(Regular(d), d / "link");
                   return d / "link";
                 },
                 {},
                 ReadFailure::None},
        ReadCase{"a link, where links are not followed",
                 [](const std::filesystem::path& d) {
                   std::filesystem::create_symlink(Regular(d), d / "link");
                   return d / "link";
                 },
                 {.followLinks = false},
                 ReadFailure::NotRegular}));

TEST(FilesTest, RenameAsideNeverReplacesAnEarlierCopy) {
  const auto dir = test::MakeTempDir("aside");
  std::string error;
  std::vector<std::string> kept;
  for (const char* text : {"first", "second", "third"}) {
    // Each round needs a new save.dat, because the round before moved it away.
    std::ofstream(dir / "save.dat") << text;
    std::filesystem::path to;
    ASSERT_TRUE(RenameAside(dir / "save.dat", dir / "save.dat.damaged", &to, &error)) << error;
    // The name that was chosen is recorded with the content found there, so an overwritten earlier
    // copy or a wrong number would both show. The first copy takes the plain name and numbering
    // starts at 2.
    kept.push_back(to.filename().string() + "=" + ReadTextFile(to, &error).value_or("?"));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"save.dat.damaged=first", "save.dat.damaged.2=second",
                                            "save.dat.damaged.3=third"}));
  EXPECT_FALSE(FileExists(dir / "save.dat"));
  std::filesystem::remove_all(dir);
}

TEST(FilesTest, EchoEscapesControlCharactersAndCutsLongText) {
  EXPECT_EQ(Echo("plain"), "plain");
  // Control characters become \x and two hex digits, so a newline gives \x0a. A backslash is
  // doubled, which keeps a real one distinct from the start of an escape.
  EXPECT_EQ(Echo("a\nb\x1b[2J\\"), "a\\x0ab\\x1b[2J\\\\");
  const std::string longText(5000, 'x');
  // The cut comes after 120 characters, and the three dots are added on top of them.
  EXPECT_EQ(Echo(longText), std::string(120, 'x') + "...");
}

TEST(FilesTest, AssetPathsMapToContentFiles) {
  AssetStore store("/c");
  // The leading folder is lower-cased while the file name keeps its case. The folder also decides
  // the extension: .json for levels and .glsl for shaders.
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
  // This folder is never created. It is still the expected answer when the other places fail, so
  // the build tree is returned without a look for levels/ in it.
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
    // Cleared for each case, so that folders made for an earlier one cannot satisfy the lookup.
    fs::remove_all(root / "usr");
    fs::create_directories(root / "usr/bin");
    for (const char* f : c.folders) fs::create_directories(root / f);
    EXPECT_EQ(AssetStore::FindRoot(root / "usr/bin", build), c.expected) << c.name;
  }
  // With no program folder known, only the build tree is left.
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
  // Read while the Analytics object is still alive, so each report must have reached the file by
  // then and not wait for the destructor. The keys of each line are in alphabetical order.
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
  // Several times the number kept in memory, and not a multiple of it, so that old reports have to
  // be dropped many times over.
  const size_t sent = 3 * Analytics::kRecentEvents + 5;
  for (bool keepAll : {false, true}) {
    Analytics a;
    a.SetFile(dir / (keepAll ? "all.jsonl" : "recent.jsonl"));
    a.KeepAll(keepAll);
    for (size_t i = 0; i < sent; ++i) a.DesignEvent("event " + std::to_string(i));
    const size_t kept = keepAll ? sent : Analytics::kRecentEvents;
    EXPECT_EQ(a.sentCount(), sent);
    ASSERT_EQ(a.events().size(), kept) << keepAll;
    // With keepAll off, the oldest report in memory is number sent - kept, which is 2 *
    // kRecentEvents + 5; with it on, it is number 0.
    EXPECT_EQ(a.events().front().event, "event " + std::to_string(sent - kept));
    EXPECT_EQ(a.events().back().event, "event " + std::to_string(sent - 1));
    std::string error;
    auto text = ReadTextFile(dir / (keepAll ? "all.jsonl" : "recent.jsonl"), &error);
    ASSERT_TRUE(text);
    // One newline per report: the file is complete in both modes.
    EXPECT_EQ(static_cast<size_t>(std::count(text->begin(), text->end(), '\n')), sent);
  }
}

TEST(FilesTest, TheAnalyticsFileIsRotatedAtItsCapKeepingOneOldFile) {
  namespace fs = std::filesystem;
  const auto dir = test::MakeTempDir("analytics-cap");
  Analytics a;
  a.SetFile(dir / "analytics.jsonl");
  // Long reports reach the cap with fewer writes.
  const std::string padding(200, 'p');
  size_t written = 0;
  int sent = 0;
  // Two and a half times the cap makes the file rotate more than once. The first old file must
  // then be replaced, since only one is kept, and the current file is left partly filled.
  while (written < 5 * Analytics::kMaxFileBytes / 2) {
    const std::string text = "event " + std::to_string(sent++) + " " + padding;
    a.DesignEvent(text);
    // Counts what a report takes in the file: its JSON and the newline.
    written += Analytics::ToJson(a.events().back()).size() + 1;
  }
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.1"}));
  for (const char* name : {"analytics.jsonl", "analytics.jsonl.1"}) {
    EXPECT_LE(fs::file_size(dir / name), Analytics::kMaxFileBytes) << name;
    EXPECT_GT(fs::file_size(dir / name), Analytics::kMaxFileBytes / 4) << name;
  }
  std::string error;
  const std::string text = ReadTextFile(dir / "analytics.jsonl", &error).value_or("");
  // The space after the number keeps a report such as 12 from matching 123.
  const std::string last = "event " + std::to_string(sent - 1) + " ";
  EXPECT_NE(text.find(last), std::string::npos) << "the newest report is in the current file";
  EXPECT_EQ(text.back(), '\n');
  fs::remove_all(dir);
}

// Past a file-size limit, or with a FIFO in the file's place, reports stay
// in memory and the game goes on (the limit's SIGXFSZ would have ended it);
// the file holds whole lines only.
TEST(FilesTest, AnalyticsThatCannotBeWrittenStayInMemory) {
  namespace fs = std::filesystem;
  test::TestEngine engine;  // the engine ignores SIGXFSZ
  const auto dir = test::MakeTempDir("analytics-limit");
  Analytics a;
  a.SetFile(dir / "analytics.jsonl");
  a.DesignEvent("first");
  const auto size = fs::file_size(dir / "analytics.jsonl");
  {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Ten bytes are less than one report line, so the system may accept the start of a line and
    // refuse the rest. The size check below demands that no such piece remains.
    small.rlim_cur = size + 10;  // part of one more line
    ::setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 5; ++i) a.DesignEvent("later report " + std::to_string(i));
    ::setrlimit(RLIMIT_FSIZE, &old);
  }
  EXPECT_EQ(a.sentCount(), 6u);
  EXPECT_EQ(a.events().back().event, "later report 4");
  EXPECT_EQ(fs::file_size(dir / "analytics.jsonl"), size) << "no half line";

  // Opening a FIFO for writing normally waits for a reader, and there is none here. The report
  // must be counted all the same, and the FIFO must be left in place.
  ASSERT_EQ(::mkfifo((dir / "fifo.jsonl").c_str(), 0644), 0);
  Analytics b;
  b.SetFile(dir / "fifo.jsonl");
  b.DesignEvent("into a FIFO");  // must not block
  EXPECT_EQ(b.sentCount(), 1u);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.jsonl"));
  fs::remove_all(dir);
}

TEST(FilesTest, ReadingAFolderOrAMissingFileSaysWhichAndWhy) {
  auto dir = test::MakeTempDir("read");
  // A folder under the name of a file, so that opening it and reading it can fail in different
  // ways from a missing file.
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
  // WritePng takes the top row first and ReadPng returns the bottom row first, so the expected
  // bytes begin with the blue texel. The half-transparent white keeps its 255s: colour is not
  // multiplied by alpha.
  ASSERT_TRUE(WritePng(dir / "icon.png", 2, 2, topDown, &error)) << error;
  auto img = ReadPng(dir / "icon.png", &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->rgba, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255}));

  // Begins like a PNG and then breaks off, so the reader gets past the first bytes before it has
  // to fail.
  ASSERT_TRUE(WriteFileAtomic(dir / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3}, &error));
  for (const char* name : {"broken.png", "missing.png"}) {
    // Emptied so that the name found below comes from this call's message.
    error.clear();
    EXPECT_FALSE(ReadPng(dir / name, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sb::platform
