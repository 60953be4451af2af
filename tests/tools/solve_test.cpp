// The level validator and the catalogue listing, in-process on the headless
// GPU: content folders whose catalogue entries are small fixture levels (one
// that a player wins, one walled off, one that wins itself, a Descent level
// dug by its solution, one whose hint stroke cannot be finished), and the
// JSON lines the commands print.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "cli/args.h"
#include "cli/levels.h"
#include "cli/runner.h"
#include "cli/solve.h"
#include "cli/solve_difficulty.h"
#include "game/game_fixture.h"
#include "level/level_file.h"

namespace sb::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Content links to these files by path, and a symlink keeps its target exactly as given, so
// SB_TEST_FIXTURES has to be an absolute path: a relative one would be resolved from the link's
// own folder.
const fs::path kFixtures = fs::path(SB_TEST_FIXTURES) / "levels";

// A catalogue content folder (fixture stand-ins for the levels not written
// yet) in which the entries of `replaced` are the given fixture files;
// entries of `without` are left out.
fs::path Content(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& replaced,
                 const std::vector<std::string>& without = {}) {
  // The replaced entries are left out as well, because create_symlink throws when something
  // already exists under the link's name. Leaving them out keeps each place free for its fixture.
  std::vector<std::string> leftOut = without;
  for (const auto& r : replaced) leftOut.push_back(r.first);
  const fs::path dir = game::testing::MakeCatalogueContent(tag, leftOut);
  for (const auto& [name, fixture] : replaced) {
    fs::create_symlink(kFixtures / fixture, dir / "levels" / (name + ".json"));
  }
  return dir;
}

// One parsed value for each line of text. A malformed line gives a discarded value instead of an
// exception, so the number of lines stays right and can be checked first. The newline after the
// last line adds no empty element, but a blank line in the middle would count as one.
std::vector<json> Lines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
  return out;
}

// The entry has to be the one that the level number plays, since the fixture is linked under the
// entry's name and the printed name is compared with it. The field passes sets both the expected
// exit status and the expected "won". The text in what becomes the test's name, so it must differ
// between cases by more than punctuation.
struct SolveCase {
  const char* what;
  const char* fixture;  // stands in for the catalogue entry; "": content/levels' own; null: missing
  const char* entry;
  int level;
  bool passes;
  bool wonWithoutInput;
  int unfinishedStroke = -1;         // the hint stroke the finger could not finish
  const char* checks = "hint,idle";  // "": every check
  const char* reason = "";           // a part of the first failure's text
};

class SolveTest : public ::testing::TestWithParam<SolveCase> {};

// Runs the solver in-process on a folder built for the case and compares its single JSON line with
// the expected verdict. When the line carries a script, the script goes through RunGame as well,
// which ties the solver's verdict to what the runner does with the same input.
TEST_P(SolveTest, JudgesTheLevel) {
  const SolveCase& c = GetParam();
  // The null test has to come first, because the second test reads the first character of the
  // string.
  const fs::path content = !c.fixture        ? Content("solve", {}, {c.entry})
                           : *c.fixture == 0 ? Content("solve", {})
                                             : Content("solve", {{c.entry, c.fixture}});
  CliArgs args;
  args.command = CliArgs::Command::Solve;
  args.level = c.level;
  args.contentDir = content.string();
  // Splits the list at its commas. Both min calls matter for the last name: for "idle", find gives
  // npos, which is cut to 4, and the prefix to remove is cut from 5 to 4, as removing more than
  // the view holds is undefined. An empty list never enters the loop, so args.checks stays empty,
  // which asks for every check.
  for (std::string_view rest = c.checks; !rest.empty();) {
    const size_t comma = std::min(rest.find(','), rest.size());
    args.checks.emplace_back(rest.substr(0, comma));
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  std::ostringstream out;
  const int status = SolveLevels(args, out);

  // Status 0 means that the level passed and 1 that it failed a check. The printed text is
  // attached so that a failure shows the solver's own reason.
  EXPECT_EQ(status, c.passes ? 0 : 1) << out.str();
  const std::vector<json> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u) << out.str();
  const json& l = lines[0];
  EXPECT_EQ(l["level"], c.level);
  EXPECT_EQ(l["name"], c.entry);
  // Here "won" means that the level passed the checks asked for, not that some run reached a win.
  // With reach_twist.json under "naive" the straight digs do win, and the expected value is false.
  EXPECT_EQ(l["won"], c.passes);
  EXPECT_EQ(l.contains("reason"), !c.passes) << l;
  // The solver may leave this field and unfinishedStroke out, so an absent field is read as false
  // or -1, the same values the cases use for "did not happen".
  EXPECT_EQ(l.value("wonWithoutInput", false), c.wonWithoutInput) << l;
  EXPECT_EQ(l.value("unfinishedStroke", -1), c.unfinishedStroke) << l;
  const std::string checks = c.checks;
  // A time to win is expected only when the hint check ran, either by name or through the empty
  // list. A case that passes on "naive" or "twist" alone makes no demand on "seconds".
  if (c.passes && (checks.empty() || checks.find("hint") != std::string::npos)) {
    ASSERT_TRUE(l["seconds"].is_number()) << l;
    EXPECT_GT(l["seconds"].get<double>(), 0.0);
    EXPECT_LE(l["seconds"].get<double>(), kSolveSeconds);
  }
  // A level that wins itself has to do so inside the idle check's window, so the reported time
  // must lie below kNoInputSeconds.
  if (c.wonWithoutInput) {
    EXPECT_LT(l["noInputSeconds"].get<double>(), kNoInputSeconds) << l;
  }
  if (*c.reason) {
    EXPECT_NE(l.value("reason", "").find(c.reason), std::string::npos) << l;
  }
  // A run that won but should not have is reported with its script, and the
  // runner plays the script to the same win.
  if (l.contains("scripts")) {
    // Only the first of the reported scripts is replayed, however many the line holds.
    const json& script = l["scripts"].begin().value();
    // The process id keeps test processes that run at the same time from writing to each other's
    // script and state files.
    const fs::path file = fs::temp_directory_path() / ("solve-script-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before RunGame opens it.
    std::ofstream(file) << script.dump();
    CliArgs run;
    run.command = CliArgs::Command::Run;
    run.level = c.level;
    run.contentDir = content.string();
    run.scriptFile = file.string();
    // The extra second leaves room for a win that comes right at the solver's limit.
    run.seconds = kSolveSeconds + 1.0;
    run.untilWon = true;
    run.stateFile = (file.string() + ".state");
    EXPECT_EQ(RunGame(run), 0);
    std::ifstream stateIn(run.stateFile);
    const json state = json::parse(stateIn, nullptr, false);
    EXPECT_GT(state.value("wins", 0), 0) << "the reported script did not win: " << script;
    fs::remove(file);
    fs::remove(run.stateFile);
  }
  // The fixtures survive this, because remove_all deletes the symlinks themselves and does not
  // follow them.
  fs::remove_all(content);
}

// The verdict depends on the level and the checks as well as on the file, so some fixtures appear
// more than once. reach_twist.json fails "naive" as level 4 but passes "twist" as level 1. Levels
// 4 and 24 share one entry, as do 5 and 25, yet descent_dug.json is measured against 1 pairing at
// level 5 and 10 at level 25.
INSTANTIATE_TEST_SUITE_P(
    Levels, SolveTest,
    ::testing::Values(
        SolveCase{"the first level of the game", "", "Level_0_R", 1, true, false, -1, ""},
        SolveCase{"a rock wall between the blobs", "reach_walled_off.json", "Level_0_R", 1, false, false},
        SolveCase{"blobs that meet without a dig", "reach_falls_alone.json", "Level_0_R", 1, false, true},
        SolveCase{"a hint stroke that cannot be finished", "reach_stroke_stuck.json", "Level_0_R", 1, false, false, 0},
        SolveCase{"a Descent level dug by its solution", "descent_dug.json", "Level_AAS_D", 5, true, false},
        SolveCase{"a Descent level without a solution", "descent_shaft.json", "Level_AAS_D", 5, false, false},
        SolveCase{"a Descent dig deeper than the screen, in stages", "descent_deep.json", "Level_AAS_D", 5, true,
                  false},
        SolveCase{"a Descent dig past the side of the screen", "descent_off_side.json", "Level_AAS_D", 5, false, false},
        SolveCase{"a missing level file", nullptr, "Level_AAO_R", 2, false, false},
        SolveCase{"level 24 plays catalogue entry 3 again", "reach_walled_off.json", "Level_AAF_F", 24, false, false},
        SolveCase{"straight digs that win after the intro", "reach_twist.json", "Level_AAF_F", 4, false, false, -1,
                  "naive", "naive digs win"},
        SolveCase{"straight digs in the intro are not tried", "reach_basic.json", "Level_0_R", 1, true, false, -1,
                  "naive"},
        SolveCase{"random scribbles that win", "reach_falls_alone.json", "Level_AAF_F", 4, false, false, -1,
                  "scribbles", "2 random scribbles won"},
        SolveCase{"a twist that holds", "reach_twist.json", "Level_0_R", 1, true, false, -1, "twist"},
        SolveCase{"a twist that is skipped", "reach_twist_skipped.json", "Level_0_R", 1, false, false, -1, "twist",
                  "the twist is skipped"},
        SolveCase{"a Descent level without blue blobs to spare", "descent_dug.json", "Level_AAS_D", 5, false, false, -1,
                  "spare", "1 blue blobs for 1 pairings"},
        SolveCase{"the second pass needs ten pairings", "descent_dug.json", "Level_AAS_D", 25, false, false, -1,
                  "spare", "1 blue blobs for 10 pairings"},
        SolveCase{"blobs near the side edges", "reach_basic.json", "Level_0_R", 1, false, false, -1, "layout",
                  "from the left edge"},
        SolveCase{"a blob drawn over rock", "reach_over_rock.json", "Level_0_R", 1, false, false, -1, "layout",
                  "over rock"},
        SolveCase{"a blob that starts half inside sand", "reach_in_sand.json", "Level_0_R", 1, false, false, -1,
                  "layout", "blob 1 (Pink) starts inside sand"}),
    [](const ::testing::TestParamInfo<SolveCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here and wants each name once, so
      // "a twist that holds" becomes "a_twist_that_holds". The cast is needed because isalnum is
      // undefined for negative char values.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// solve --level A-B checks the levels of the range in one process, a line
// each in order; a range past the levels to check is refused whole.
TEST(SolveRangeTest, ChecksEveryLevelOfTheRangeInOrder) {
  const fs::path content = Content("solve-range", {});
  CliArgs args;
  args.command = CliArgs::Command::Solve;
  args.contentDir = content.string();
  args.checks = {"hint"};
  args.level = 1;
  args.lastLevel = 2;
  std::ostringstream out;
  EXPECT_EQ(SolveLevels(args, out), 0) << out.str();
  const std::vector<json> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[1]["level"], 2);
  EXPECT_EQ(lines[1]["won"], true) << lines[1];

  // The same arguments are used again with only the range changed. Status 2 tells a refused
  // request from a level that failed, which gives 1, and the fresh stream shows that no level's
  // line was printed before the refusal.
  args.level = 40;
  args.lastLevel = 400;
  std::ostringstream past;
  EXPECT_EQ(SolveLevels(args, past), 2);
  EXPECT_TRUE(past.str().empty()) << past.str();
  fs::remove_all(content);
}

// Malformed "Solution" groups of a Descent level are refused by name; the
// hint group needs no such check here (the level loader refuses bad hints).
TEST(TracedStrokesTest, RefusesMalformedSolutions) {
  // The stroke count is compared for refused cases too, where it is 0: a refusal must return no
  // strokes at all, not those read before the bad one.
  struct Case {
    const char* what;
    const char* solution;  // the children of "Solution"
    size_t strokes;        // expected when accepted
    bool refused;
  };
  const Case cases[] = {
      {"two strokes out of order", R"([
         {"line": [[0, 0], [0, -2]], "stroke": {"strokeIndex": 1, "timeBeforeStroke": 0}},
         {"line": [[1, 0], [1, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0.5}}])",
       2, false},
      {"an index repeated", R"([
         {"line": [[0, 0], [0, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}},
         {"line": [[1, 0], [1, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}}])",
       0, true},
      {"an index missing", R"([
         {"line": [[0, 0], [0, -2]], "stroke": {"strokeIndex": 1, "timeBeforeStroke": 0}}])",
       0, true},
      {"one point", R"([{"line": [[0, 0]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}}])", 0, true},
      {"no stroke record", R"([{"line": [[0, 0], [0, -1]]}])", 0, true},
      {"an inactive stroke takes no index", R"([
         {"active": false, "line": [[0, 0], [0, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}},
         {"line": [[1, 0], [1, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}}])",
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's array becomes the children of the "Solution" group, and the closing text ends
    // that group, the tree's child list, the tree and the record, in that order.
    const std::string text = std::string(R"({"gameType": "Descent", "nbBlobsNeeded": 1, "cameraYMin": -10,
        "tree": {"children": [{"name": "Solution", "children": )") +
                             c.solution + "}]}}";
    // The loader must accept every one of these records, so that a refusal seen below can only
    // come from TracedStrokes.
    const level::LevelResult record = level::ParseLevel(text, "solution.json");
    ASSERT_TRUE(record.ok()) << record.error;
    // Declared inside the loop so that one case's message cannot make the next one look refused.
    std::string error;
    const std::vector<TracedStroke> strokes = TracedStrokes(*record.level, &error);
    EXPECT_EQ(!error.empty(), c.refused) << error;
    EXPECT_EQ(strokes.size(), c.strokes);
  }
}

// The file lists the strokes in reverse of their play order and gives them different point counts
// and delays, so a result in file order, or a delay attached to the wrong stroke, fails. The small
// whole coordinates are exact as floats, which is why the points can be compared with plain
// equality.
TEST(TracedStrokesTest, TakesStrokesInPlayOrderWithTheirDelays) {
  const level::LevelResult record = level::ParseLevel(R"({"gameType": "Descent", "nbBlobsNeeded": 1,
      "cameraYMin": -10, "tree": {"children": [{"name": "Solution", "children": [
        {"line": [[2, 0], [2, -3]], "stroke": {"strokeIndex": 1, "timeBeforeStroke": 1.5}},
        {"line": [[1, 0], [1, -2], [0, -2]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0.25}}]}]}})",
                                                      "order.json");
  ASSERT_TRUE(record.ok()) << record.error;
  std::string error;
  const std::vector<TracedStroke> s = TracedStrokes(*record.level, &error);
  ASSERT_EQ(s.size(), 2u) << error;
  EXPECT_EQ(s[0].points, (std::vector<vec2>{{1, 0}, {1, -2}, {0, -2}}));
  EXPECT_FLOAT_EQ(s[0].delay, 0.25f);
  EXPECT_EQ(s[1].points, (std::vector<vec2>{{2, 0}, {2, -3}}));
  EXPECT_FLOAT_EQ(s[1].delay, 1.5f);
}

// The difficulty figure's parts: what the file combines, the runs' parts.
TEST(DifficultyTest, CountsStrokesBendsIdeasAndTheRuns) {
  const char* rock = R"({"block": {"category": "Rock", "geometry": "Box", "operation": "Plus"}, "scale": 1})";
  const char* frozen = R"({"block": {"category": "Blob", "geometry": "Circle", "color": "FrozenBlue"}})";
  const char* crate = R"({"block": {"category": "Rigid", "geometry": "Box"}, "scale": [0.8, 0.8]})";
  // Builds a Descent level around a fixed solution. Its first stroke turns at (0, -2) and at (1,
  // -3), and its second is straight, which makes 2 strokes and 2 bends in every level parsed here.
  // The text in extra is pasted after the Rock group, so it has to begin with a comma.
  auto parse = [&](const std::string& rocks, const std::string& extra) {
    return level::ParseLevel(R"({"gameType": "Descent", "nbBlobsNeeded": 5, "cameraYMin": -10,
        "tree": {"children": [{"name": "Rock", "children": [)" +
                                 rocks + R"(]})" + extra + R"(, {"name": "Solution", "children": [
        {"line": [[0, 0], [0, -2], [1, -3], [1, -5]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}},
        {"line": [[1, -5], [1, -9]], "stroke": {"strokeIndex": 1, "timeBeforeStroke": 0}}]}]}})",
                             "difficulty.json");
  };
  // The floor alone is no idea in Descent; a shelf, a frozen blob and a
  // crate are three.
  const level::LevelResult plain = parse(rock, "");
  ASSERT_TRUE(plain.ok()) << plain.error;
  std::string error;
  Difficulty d = LevelDifficulty(*plain.level, TracedStrokes(*plain.level, &error), 5);
  EXPECT_EQ(d.strokes, 2);
  EXPECT_EQ(d.bends, 2);
  EXPECT_TRUE(d.ideas.empty());
  // The total is 2 + 1 + 1 = 4. No run has been added yet, so tightness and luck contribute
  // nothing.
  EXPECT_DOUBLE_EQ(d.Figure(), 2 + 0.5 * 2 + 1.0);  // 5 pairings weigh 1

  // The second rock is what makes "rock" an idea, as the first one counts as the floor.
  const level::LevelResult mixed =
      parse(std::string(rock) + ", " + rock, std::string(R"(, {"name": "Blobs", "children": [)") + frozen +
                                                 R"(]}, {"name": "Rigids", "children": [)" + crate + "]}");
  ASSERT_TRUE(mixed.ok()) << mixed.error;
  d = LevelDifficulty(*mixed.level, TracedStrokes(*mixed.level, &error), 10);
  // The order is part of the expectation: rock comes first although the file lists the frozen blob
  // before the crate.
  EXPECT_EQ(d.ideas, (std::vector<std::string>{"rock", "loose bodies", "frozen blobs"}));
  EXPECT_DOUBLE_EQ(d.pairings, 2.0);
  // The runs: the slowest real-time win over 30 s, doubled, 2 when one was
  // lost; minus 3 per share of scribbles won.
  EXPECT_DOUBLE_EQ(Tightness({12.0, 15.0, 9.0}, 30.0), 1.0);
  // One lost run decides the result, whatever the others took: the 12 s win alone would give 12 /
  // 30 * 2 = 0.8.
  EXPECT_DOUBLE_EQ(Tightness({12.0, std::nullopt}, 30.0), 2.0);
  d.tightness = Tightness({15.0}, 30.0);
  d.luck = -3.0 * 1 / 5;
  // 2 strokes, 1 for the bends, 3 ideas, 2 for pairings, 1 for tightness and -0.6 for one scribble
  // won in five make 8.4. The figure is rounded to one decimal, so the expected value is rounded
  // the same way.
  EXPECT_DOUBLE_EQ(d.Figure(), std::round((2 + 1 + 3 + 2.0 + 1.0 - 0.6) * 10.0) / 10.0);
}

// `levels`: one line per catalogue entry with the readers' counts; a missing
// entry gets an error line and the status 1.
TEST(LevelsTest, ListsEveryEntryWithItsCounts) {
  const fs::path content = Content(
      "levels",
      {{"Level_0_R", "reach_basic.json"}, {"Level_AAO_R", "fit_zones.json"}, {"Level_AAH_F", "descent_dug.json"}},
      {"Level_AAF_F"});
  CliArgs args;
  args.command = CliArgs::Command::Levels;
  args.contentDir = content.string();
  std::ostringstream out;
  const int status = ListLevels(args, out);
  // The listing is already in the string stream, so the folder can go before the checks, and an
  // ASSERT that returns early leaves nothing behind.
  fs::remove_all(content);

  EXPECT_EQ(status, 1);
  const std::vector<json> lines = Lines(out.str());
  const std::vector<std::string> names = CatalogueNames();
  // The absent entry still has to take up a line, otherwise the later indexes would no longer
  // match the catalogue's order.
  ASSERT_EQ(lines.size(), names.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // The index counts from 0, while level numbers count from 1.
    EXPECT_EQ(lines[i]["index"], i);
    EXPECT_EQ(lines[i]["name"], names[i]);
  }
  // reach_basic: the violet blob makes no blob.
  EXPECT_EQ(lines[0], json::parse(R"({"index": 0, "name": "Level_0_R", "type": "Reach", "blobs": 4, "rigids": 1,
                                      "obstacles": 1, "zones": 0, "strokes": 2})"));
  // Whole objects are compared, so an extra or absent field fails the test while the order of the
  // keys does not matter.
  EXPECT_EQ(lines[1], json::parse(R"({"index": 1, "name": "Level_AAO_R", "type": "Fit", "blobs": 3, "rigids": 0,
                                      "obstacles": 0, "zones": 2, "strokes": 2})"));
  // A Descent level counts its solution strokes.
  EXPECT_EQ(lines[2], json::parse(R"({"index": 2, "name": "Level_AAH_F", "type": "Descent", "blobs": 2,
                                      "rigids": 0, "obstacles": 0, "zones": 0, "strokes": 1})"));
  EXPECT_TRUE(lines[3].contains("error")) << lines[3];
  EXPECT_FALSE(lines[3].contains("type")) << lines[3];
}

// The type is ordered_json because plain json sorts its keys and would put "seconds" before "won".
// The result is compared as text, since parsing it would hide both the order and the spaces after
// colons and commas, which a plain dump() does not write.
TEST(JsonLineTest, KeepsTheKeyOrderOnOneLine) {
  nlohmann::ordered_json o;
  o["level"] = 3;
  o["name"] = "a \"b\"";
  o["won"] = true;
  o["seconds"] = nullptr;
  EXPECT_EQ(JsonLine(o), R"({"level": 3, "name": "a \"b\"", "won": true, "seconds": null})");
}

}  // namespace
}  // namespace sb::tools
