// Share codes end to end: a catalogue level's own solution, played with a
// finger in real time and recorded, becomes a code; importing the code
// replays its proof headless, wins, and keeps the level among the player's
// own, the same text that was shared, and leaves the player's saved
// progress alone. A code that is refused, or whose proof does not win, keeps
// nothing.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "cli/levels.h"
#include "cli/share.h"
#include "cli/start_level.h"
#include "editor/level_store.h"
#include "editor/share_code.h"
#include "game/save_file.h"

namespace sb::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path Folder(const std::string& tag) {
  const fs::path dir = fs::temp_directory_path() / ("sandblobs-share-test-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

json Share(int level, const fs::path& dir, int* status) {
  CliArgs args;
  args.command = CliArgs::Command::Share;
  args.level = level;
  args.dataDir = dir.string();
  std::ostringstream out;
  *status = ShareLevel(args, out);
  return json::parse(out.str(), nullptr, false);
}

int Import(const std::string& code, const fs::path& dir, json* line) {
  CliArgs args;
  args.command = CliArgs::Command::Import;
  args.code = code;
  args.dataDir = dir.string();
  std::ostringstream out;
  const int status = ImportLevel(args, out);
  *line = json::parse(out.str(), nullptr, false);
  return status;
}

class ShareEveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShareEveryLevel, ItsSolutionMakesACodeThatImportsProvenAndWhole) {
  const int level = GetParam();
  const fs::path dir = Folder("level-" + std::to_string(level));
  int status = 0;
  const json shared = Share(level, dir / "share", &status);
  ASSERT_EQ(status, 0) << shared.dump();
  ASSERT_TRUE(shared["won"].get<bool>());
  const std::string code = shared["code"].get<std::string>();

  // The player is on level 3: importing (its replay wins) leaves the saved
  // progress as it was, byte for byte, and sends no reports.
  std::string error;
  fs::create_directories(dir / "player");
  ASSERT_TRUE(WriteStartLevel(dir / "player", 3, &error)) << error;
  const auto saveBytes = [&] { return ReadBytes(dir / "player" / std::string(game::kSaveFileName)); };
  const std::string saved = saveBytes();
  json imported;
  ASSERT_EQ(Import("https://example.invalid/#level=" + code, dir / "player", &imported), 0) << imported.dump();
  EXPECT_EQ(saveBytes(), saved) << "the import's replay left the saved progress alone";
  EXPECT_FALSE(fs::exists(dir / "player" / "analytics.jsonl"));
  EXPECT_TRUE(imported["won"].get<bool>());
  auto decoded = editor::DecodeShareCode(code, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(imported["frame"].get<int>(), decoded->proof.wonFrame) << "the replay wins in the frame the try did";
  std::vector<std::string> problems;
  const auto own = editor::ListOwnLevels(dir / "player", &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].name, decoded->name);
  EXPECT_EQ(own[0].levelText, decoded->levelText);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShareEveryLevel, ::testing::Range(1, 24),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(ShareImport, ACodeThatIsRefusedOrDoesNotWinKeepsNothing) {
  const fs::path dir = Folder("refused");
  int status = 0;
  const json shared = Share(1, dir / "share", &status);
  ASSERT_EQ(status, 0) << shared.dump();
  std::string error;
  auto decoded = editor::DecodeShareCode(shared["code"].get<std::string>(), &error);
  ASSERT_TRUE(decoded) << error;

  // Tampered: one character changed.
  std::string code = shared["code"].get<std::string>();
  code[code.size() / 2] = code[code.size() / 2] == 'A' ? 'B' : 'A';
  json line;
  EXPECT_EQ(Import(code, dir / "player", &line), 2);
  // Whole, but its proof lifts the finger before the level is won: the
  // replay does not win, and nothing is kept.
  editor::Proof cut = decoded->proof;
  cut.wonFrame = cut.events.empty() ? 0 : cut.events.front().frame + 1;
  cut.events.erase(std::remove_if(cut.events.begin(), cut.events.end(),
                                  [&](const editor::ProofEvent& e) { return e.frame > cut.wonFrame; }),
                   cut.events.end());
  EXPECT_EQ(Import(editor::EncodeShareCode(decoded->name, decoded->levelText, cut), dir / "player", &line), 1)
      << line.dump();
  EXPECT_FALSE(line["won"].get<bool>());
  std::vector<std::string> problems;
  EXPECT_TRUE(editor::ListOwnLevels(dir / "player", &problems).empty());

  // The same code twice: one file, named by both imports.
  json first, second;
  ASSERT_EQ(Import(shared["code"].get<std::string>(), dir / "player", &first), 0) << first.dump();
  ASSERT_EQ(Import(shared["code"].get<std::string>(), dir / "player", &second), 0) << second.dump();
  EXPECT_EQ(second["file"], first["file"]);
  EXPECT_EQ(editor::ListOwnLevels(dir / "player", &problems).size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sb::tools
