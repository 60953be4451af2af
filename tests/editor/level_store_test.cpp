// The player's own levels: kept one file each, named after the level,
// listed by name with the files that do not read reported and left alone,
// and an identical level found again by its file's bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/level_store.h"
#include "level/level_file.h"
#include "level/level_writer.h"

namespace sb::editor {
namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& tag) {
  const fs::path dir = fs::temp_directory_path() / ("sandblobs-store-test-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string CatalogueText(const char* file) {
  const fs::path path = fs::path(SB_TEST_FIXTURES).parent_path().parent_path() / "content/levels" / file;
  level::LevelResult r = level::LoadLevelFile(path);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? level::WriteLevel(*r.level) : "";
}

Proof TapProof() {
  Proof p;
  p.screenWidth = 1080;
  p.screenHeight = 1920;
  p.events = {{1, 0, ProofEvent::Kind::Down, {540.0f, 960.0f}}, {2, 0, ProofEvent::Kind::Up, {540.0f, 960.0f}}};
  p.wonFrame = 90;
  return p;
}

TEST(LevelStore, KeepsListsAndFindsTheSameLevelAgain) {
  const fs::path dir = Folder("keep");
  const std::string text = CatalogueText("Level_0_R.json");
  OwnLevel a{"Deep pit!", text, TapProof(), {}};
  std::string error;
  ASSERT_TRUE(SaveOwnLevel(dir, a, &error)) << error;
  EXPECT_EQ(a.file, OwnLevelsFolder(dir) / "deep-pit.json");
  // The same name again is a second file; a level without a proof is kept.
  OwnLevel b{"Deep pit!", text, std::nullopt, {}};
  ASSERT_TRUE(SaveOwnLevel(dir, b, &error)) << error;
  EXPECT_EQ(b.file, OwnLevelsFolder(dir) / "deep-pit-2.json");
  // A file that does not read is reported and left where it is.
  const fs::path broken = OwnLevelsFolder(dir) / "broken.json";
  std::ofstream(broken) << "{\"name\": \"x\"";
  std::vector<std::string> problems;
  const std::vector<OwnLevel> listed = ListOwnLevels(dir, &problems);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].levelText, text);
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_TRUE(fs::exists(broken));

  // Found again only when name, proof and level are all the same.
  OwnLevel same{"Deep pit!", text, TapProof(), {}};
  EXPECT_EQ(FindSameOwnLevel(dir, same), a.file);
  OwnLevel noProof{"Deep pit!", text, std::nullopt, {}};
  EXPECT_EQ(FindSameOwnLevel(dir, noProof), b.file);
  Proof later = TapProof();
  later.wonFrame = 91;
  const OwnLevel others[] = {{"Deep pit?", text, TapProof(), {}},
                             {"Deep pit!", text, later, {}},
                             {"Deep pit!", CatalogueText("Level_AAA_R.json"), TapProof(), {}}};
  for (const OwnLevel& other : others) EXPECT_FALSE(FindSameOwnLevel(dir, other)) << other.name;
  EXPECT_FALSE(FindSameOwnLevel(Folder("empty"), same)) << "no levels folder";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sb::editor
