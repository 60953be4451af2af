// The level file writer: every catalogue level and fixture written out reads
// back to the same record, bit for bit, in both layouts.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "level/level_file.h"
#include "level/level_writer.h"

namespace sb::level {
namespace {

namespace fs = std::filesystem;

// Compares the stored bytes, because == would call -0.0 and 0.0 equal and would call a NaN
// different from itself. Here the sign of a zero counts as a difference, and a NaN matches a NaN
// with the same bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Describes the first difference between two trees, or "" when they match.
std::string Difference(const LevelNode& a, const LevelNode& b, const std::string& at) {
  // Takes anything that can be indexed, so one lambda serves positions, scales and line points
  // with n = 3 and polygon points with n = 2. The caller must pass an n that both operands have.
  auto vec = [](auto x, auto y, int n) {
    for (int i = 0; i < n; ++i) {
      if (!SameBits(x[i], y[i])) return false;
    }
    return true;
  };
  if (a.name != b.name) return at + ": name";
  if (a.activeSelf != b.activeSelf) return at + ": active";
  if (!vec(a.localPosition, b.localPosition, 3)) return at + ": position";
  if (!SameBits(a.localRotation.w, b.localRotation.w) || !SameBits(a.localRotation.x, b.localRotation.x) ||
      !SameBits(a.localRotation.y, b.localRotation.y) || !SameBits(a.localRotation.z, b.localRotation.z)) {
    return at + ": rotation";
  }
  if (!vec(a.localScale, b.localScale, 3)) return at + ": scale";
  // Presence is compared before content. Once this line is passed, a block in a means a block in
  // b, so the next test may dereference both. The polygon, composite, line and stroke checks below
  // keep the same order.
  if (a.buildingBlock.has_value() != b.buildingBlock.has_value()) return at + ": block";
  if (a.buildingBlock &&
      (a.buildingBlock->category != b.buildingBlock->category ||
       a.buildingBlock->geometry != b.buildingBlock->geometry ||
       a.buildingBlock->operation != b.buildingBlock->operation || a.buildingBlock->color != b.buildingBlock->color)) {
    return at + ": block";
  }
  // The sizes must agree before the loop, since i runs over p and also indexes q. Point order
  // counts: the same outline started from another corner is a difference.
  auto path = [&](const std::vector<vec2>& p, const std::vector<vec2>& q) {
    if (p.size() != q.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      if (!vec(p[i], q[i], 2)) return false;
    }
    return true;
  };
  if (a.polygon.has_value() != b.polygon.has_value() || (a.polygon && !path(*a.polygon, *b.polygon))) {
    return at + ": polygon";
  }
  if (a.composite.has_value() != b.composite.has_value()) return at + ": composite";
  if (a.composite) {
    if (a.composite->size() != b.composite->size()) return at + ": composite";
    for (size_t i = 0; i < a.composite->size(); ++i) {
      if (!path((*a.composite)[i], (*b.composite)[i])) return at + ": composite";
    }
  }
  if (a.line.has_value() != b.line.has_value()) return at + ": line";
  if (a.line) {
    if (a.line->size() != b.line->size()) return at + ": line";
    for (size_t i = 0; i < a.line->size(); ++i) {
      if (!vec((*a.line)[i], (*b.line)[i], 3)) return at + ": line";
    }
  }
  if (a.stroke.has_value() != b.stroke.has_value() ||
      (a.stroke && (a.stroke->strokeIndex != b.stroke->strokeIndex ||
                    !SameBits(a.stroke->timeBeforeStroke, b.stroke->timeBeforeStroke)))) {
    return at + ": stroke";
  }
  // Equal counts make the index valid in both trees. Children are paired by position, and the
  // first differing subtree ends the search. Each level adds its index to the path, so a wrong
  // scale in the first child of the root's second child reads "tree/1/0: scale".
  if (a.ChildCount() != b.ChildCount()) return at + ": children";
  for (int i = 0; i < a.ChildCount(); ++i) {
    std::string d = Difference(*a.Child(i), *b.Child(i), at + "/" + std::to_string(i));
    if (!d.empty()) return d;
  }
  return "";
}

std::vector<fs::path> AllLevelFiles() {
  std::vector<fs::path> files;
  // Two steps up from the fixtures directory give the root, as /r/tests/fixtures gives /r. The
  // macro must have no trailing slash, because parent_path() would spend one step on removing it.
  const fs::path repo = fs::path(SB_TEST_FIXTURES).parent_path().parent_path();
  for (const fs::path& dir :
       {repo / "content/levels", repo / "tests/fixtures/levels", repo / "tests/presentation/levels"}) {
    // A directory that is absent is skipped without an error; the minimum count in the test below
    // notices when too little was found.
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() == ".json") files.push_back(e.path());
    }
  }
  // directory_iterator gives no fixed order, so sorting makes the files run in the same order on
  // every machine.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(LevelWriter, EveryLevelFileReadsBackToTheSameRecordInBothLayouts) {
  const auto files = AllLevelFiles();
  // Without this minimum, a wrong root would give an empty list, and the loop would pass having
  // compared nothing.
  ASSERT_GE(files.size(), 23u);
  for (const fs::path& file : files) {
    LevelResult original = LoadLevelFile(file);
    if (!original.ok()) continue;  // the fixtures of refused levels
    for (bool pretty : {false, true}) {
      SCOPED_TRACE(file.filename().string() + (pretty ? " (pretty)" : " (compact)"));
      // Names have to be written here because Difference compares them; without them an element's
      // name could not come back.
      const std::string text = WriteLevel(*original.level, {.pretty = pretty, .elementNames = true});
      LevelResult again = ParseLevel(text, "written");
      // Has to be an ASSERT, since the lines after it dereference again.level.
      ASSERT_TRUE(again.ok()) << again.error;
      EXPECT_EQ(again.level->gameType, original.level->gameType);
      EXPECT_EQ(again.level->nbBlobsNeeded, original.level->nbBlobsNeeded);
      EXPECT_TRUE(SameBits(again.level->cameraYMin, original.level->cameraYMin));
      // Comparing the text with "" instead of testing a bool makes a failure print the path and
      // the field that differ.
      EXPECT_EQ(Difference(*again.level->initTemplate, *original.level->initTemplate, "tree"), "");
      // Written again, the text is the same: the writer is a fixed point.
      EXPECT_EQ(WriteLevel(*again.level, {.pretty = pretty, .elementNames = true}), text);
    }
  }
}

TEST(LevelWriter, KeepsTheValuesThatShortFormsWouldLose) {
  // Negative zeros, a rotation that no round number of degrees gives, a
  // scale with a z, a line with heights, a switched-off element, an escaped
  // name: each reads back as it was.
  const std::string text = R"({"gameType":"Fit","tree":{"name":"T\"1","children":[
    {"name":"Sand","children":[{"name":"a\tb","active":false,
      "block":{"category":"Sand","geometry":"Box","operation":"Minus"},
      "position":[-0.0,0.1,-0.0],"rotation":{"x":0.1,"y":0,"z":0.3,"w":0.9},"scale":[2,3,-0.0]}]},
    {"name":"Hint","children":[{"line":[[0,1,2],[0.5,-0.25,0]],"stroke":{"strokeIndex":0,"timeBeforeStroke":0.3}}]}]}})";
  // The text is a raw literal, so \" and \t reach the parser as JSON escapes and not as characters
  // already decoded by C++.
  LevelResult original = ParseLevel(text, "t");
  ASSERT_TRUE(original.ok()) << original.error;
  // No options are passed, so this also requires the defaults to write element names: "a\tb" must
  // come back for the trees to match.
  LevelResult again = ParseLevel(WriteLevel(*original.level), "written");
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(Difference(*again.level->initTemplate, *original.level->initTemplate, "tree"), "");
}

TEST(LevelWriter, LeavesOutElementNamesWhenAskedButKeepsTheGroups) {
  LevelResult original = ParseLevel(R"({"gameType":"Reach","tree":{"name":"R","children":[{"name":"Sand","children":[
    {"name":"fill","block":{"category":"Sand","geometry":"Box","operation":"Plus"},"scale":[8,12]}]}]}})",
                                    "t");
  ASSERT_TRUE(original.ok()) << original.error;
  const std::string text = WriteLevel(*original.level, {.pretty = false, .elementNames = false});
  // The whole text is compared, which also fixes the key order, the form of whole numbers (8, not
  // 8.0) and the leaving out of fields the input did not give, such as position. The root "R" and
  // the group "Sand" keep their names; only "fill" goes.
  EXPECT_EQ(text, R"({"gameType":"Reach","tree":{"name":"R","children":[{"name":"Sand","children":[)"
                  R"({"block":{"category":"Sand","geometry":"Box","operation":"Plus"},"scale":[8,12]}]}]}})");
}

}  // namespace
}  // namespace sb::level
