/*
 * Checks two parsers through their results and messages: the command line's ParseArgs and the JSON
 * script reader's ParseScript. Both take a pointer to an error string and return something that
 * tests false on refusal, so the tests assert success before reading a result's fields. Accepted
 * input is compared field by field. Refused input must leave a message, and some tests also check
 * what it says. No game is run here; the parsers are called directly.
 */
#include <gtest/gtest.h>

#include "cli/args.h"
#include "cli/script.h"

namespace sb::tools {
namespace {

// Cuts a command line at spaces, with no quoting, so an argument written this way cannot hold a
// space. Runs of spaces give no empty arguments, and an empty string gives an empty list.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    // The last word has no space after it, so it ends at the string's end. For "solve --all", j is
    // 5 and then 11; i becomes 12, past the size, and the loop stops.
    if (j == std::string::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

TEST(CliArgsTest, RunOptionsAreRead) {
  std::string error;
  // The list starts with the command itself; no program name comes before it.
  auto a = ParseArgs(Split("run --data-dir /tmp/x --level 7 --screen 540x960 --script s.json --seconds 2.5 "
                           "--until-won --state - --screenshot a.png"),
                     &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->command, CliArgs::Command::Run);
  EXPECT_EQ(a->dataDir, "/tmp/x");
  EXPECT_EQ(a->level, 7);
  EXPECT_EQ(a->screenWidth, 540);
  EXPECT_EQ(a->screenHeight, 960);
  EXPECT_EQ(a->scriptFile, "s.json");
  EXPECT_DOUBLE_EQ(a->seconds, 2.5);
  EXPECT_TRUE(a->untilWon);
  // A lone dash is accepted as a value and kept as written, although it begins like an option.
  EXPECT_EQ(a->stateFile, "-");
  EXPECT_EQ(a->screenshotFile, "a.png");
}

TEST(CliArgsTest, SolveChecksAreRead) {
  std::string error;
  auto a = ParseArgs(Split("solve --all --checks layout,hint"), &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->checks, (std::vector<std::string>{"layout", "hint"}));
  EXPECT_TRUE(ParseArgs(Split("solve --all"), &error)->checks.empty());
  // Without the option the count is 20, which is also the highest accepted: the refused cases
  // below include 0 and 21.
  EXPECT_EQ(ParseArgs(Split("solve --all"), &error)->scribbles, 20);
  EXPECT_EQ(ParseArgs(Split("solve --all --scribbles 5"), &error)->scribbles, 5);
  auto one = ParseArgs(Split("solve --level 7"), &error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->level, 7);
  // A single level leaves lastLevel testing false, whereas "5-5" fills it in, so equal ends still
  // count as a range.
  EXPECT_FALSE(one->lastLevel);
  auto range = ParseArgs(Split("solve --level 3-23 --checks hint"), &error);
  ASSERT_TRUE(range) << error;
  EXPECT_EQ(range->level, 3);
  EXPECT_EQ(range->lastLevel, 23);
  EXPECT_EQ(ParseArgs(Split("solve --level 5-5"), &error)->lastLevel, 5);
}

TEST(CliArgsTest, VersionStandsAlone) {
  std::string error;
  auto a = ParseArgs(Split("--version"), &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->command, CliArgs::Command::Version);
}

TEST(CliArgsTest, BadArgumentsAreRefused) {
  // The empty string splits into no arguments, so it stands for a call without a command. Several
  // other cases are valid options given to the wrong command, such as a level range for run or
  // share.
  const char* cases[] = {
      "",
      "fly",
      "run --level",
      "run --level seven",
      "run --screen 540",
      "run --screen 0x0",
      "run --seconds -1",
      "run --seconds nan",
      "run --all",
      "solve",
      "solve --level 1 --all",
      "solve --level 1-23 --all",
      "solve --level 5-3",
      "solve --level 0-3",
      "solve --level -3",
      "solve --level 3-",
      "solve --level 1--5",
      "solve --level 1-2-3",
      "run --level 1-3",
      "share --level 1-3",
      "solve --level 1 --checks",
      "solve --level 1 --checks hint,bogus",
      "solve --level 1 --checks hint,hint",
      "solve --level 1 --checks hint,",
      "run --checks hint",
      "solve --all --scribbles 0",
      "solve --all --scribbles 21",
      "levels --level 3",
      "run --frobnicate",
      "--version run",
      "run --version",
  };
  for (const char* c : cases) {
    // Declared anew for each case, so that a message left by an earlier one cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(ParseArgs(Split(c), &error)) << c;
    EXPECT_FALSE(error.empty()) << c;
  }
}

TEST(CliArgsTest, MessagesQuoteArgumentsEscapedAndCut) {
  // Holds the raw ESC and BEL bytes of a terminal title sequence, then 5000 letters to force a
  // cut.
  const std::string hostile = "\x1b]0;owned\x07" + std::string(5000, 'x');
  // The same text is tried as the command and as an argument after a valid command. The lists are
  // built directly, without Split.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{hostile}, std::vector<std::string>{"run", hostile}}) {
    std::string error;
    EXPECT_FALSE(ParseArgs(args, &error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    EXPECT_EQ(error.find('\x07'), std::string::npos) << error;
    // The doubled backslashes look for the escape spelled out as visible characters. The cut must
    // also keep the argument's beginning.
    EXPECT_NE(error.find("\\x1b]0;owned\\x07"), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << error;
  }
}

TEST(CliScriptTest, ActionsAreRead) {
  std::string error;
  auto s = ParseScript(R"([
    {"t": 0.5, "do": "play"},
    {"do": "touch", "phase": "began", "x": 0, "y": 2},
    {"do": "drag", "to": [[1, 2], [1, 0]], "speed": 3},
    {"do": "touch2", "phase": "moved", "x": -1, "y": 1.5},
    {"t": 4, "do": "hint"},
    {"do": "settings"},
    {"do": "setting", "name": "sound"},
    {"do": "back"}
  ])",
                       &error);
  ASSERT_TRUE(s) << error;
  // Stops the test on a wrong count, since the indexing below is unchecked.
  ASSERT_EQ(s->size(), 8u);
  EXPECT_EQ((*s)[0].kind, ScriptAction::Kind::Play);
  EXPECT_DOUBLE_EQ(*(*s)[0].t, 0.5);
  // An action without "t" keeps its time unset rather than getting 0.
  EXPECT_FALSE((*s)[1].t.has_value());
  EXPECT_EQ((*s)[1].point, vec2(0, 2));
  EXPECT_EQ((*s)[2].to.size(), 2u);
  EXPECT_FLOAT_EQ((*s)[2].speed, 3.0f);
  // "touch2" is told from "touch" by its finger index, 1.
  EXPECT_EQ((*s)[3].finger, 1);
  EXPECT_EQ((*s)[3].phase, ScriptAction::Phase::Moved);
  EXPECT_EQ((*s)[5].kind, ScriptAction::Kind::Settings);
  EXPECT_EQ((*s)[6].kind, ScriptAction::Kind::Setting);
  EXPECT_EQ((*s)[6].name, "sound");
  EXPECT_EQ((*s)[7].kind, ScriptAction::Kind::Back);
}

TEST(CliScriptTest, MalformedScriptsNameTheAction) {
  struct Case {
    const char* text;
    // Text that the message must contain, not the whole message. Actions are counted from 0: in
    // the play and dance script the second one is at fault, hence "action 1".
    const char* where;
  } cases[] = {
      {"{}", "array"},
      {"[1]", "action 0"},
      {R"([{"do": "play"}, {"do": "dance"}])", "action 1"},
      {R"([{"do": "touch", "x": 0, "y": 0}])", "phase"},
      {R"([{"do": "touch", "phase": "began", "x": "a", "y": 0}])", "\"x\""},
      {R"([{"do": "drag", "to": []}])", "\"to\""},
      {R"([{"do": "drag", "to": [[1]]}])", "[x, y]"},
      {R"([{"do": "drag", "to": [[1, 2]], "speed": 0}])", "speed"},
      {R"([{"t": -1, "do": "play"}])", "negative"},
      {R"([{"do": "setting"}])", "\"name\""},
      {R"([{"do": "setting", "name": 3}])", "\"name\""},
      {"[{\"do\": ", "JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
}  // namespace sb::tools
