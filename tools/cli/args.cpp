/*
 * Turns the command line's words into one CliArgs, or into a message saying what was wrong. The
 * first word picks the command, and that choice decides which options the loop over the remaining
 * words accepts. Option values go through small parsers that report failure by returning false,
 * and the loop turns this into a message naming the option. Rules that involve several options are
 * checked after the loop, so options can come in any order. Parsing stops at the first error, and
 * no partly filled result is returned.
 */
#include "cli/args.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/io/echo.h"

namespace sb::tools {
namespace {

// Accepts a whole decimal number and leaves *out alone on failure. errno is cleared first because
// strtol sets it on overflow but never resets it. Testing *end refuses trailing text such as
// "12a". The bounds of a billion either way make the cast to int lossless where long is wider.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L) return false;
  *out = static_cast<int>(v);
  return true;
}

// Works like ParseInt for fractions. strtod also reads "inf" and "nan" without setting errno, so
// isfinite has to refuse them.
bool ParseDouble(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Splits at the first 'x': "135x240" gives 135 and 240. The sizes are written before the range of
// 16 to 8192 is checked, so the caller must not use them when this returns false.
bool ParseScreen(const std::string& s, int* w, int* h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  if (!ParseInt(s.substr(0, x), w) || !ParseInt(s.substr(x + 1), h)) return false;
  return *w >= 16 && *h >= 16 && *w <= 8192 && *h <= 8192;
}

// "hint,idle": each a known check, none twice.
bool ParseChecks(const std::string& text, std::vector<std::string>* out) {
  // The commas around the list and around the name make the search match whole names only; without
  // them a fragment such as "int" would be found inside "hint".
  const std::string known = std::string(",") + kCheckNames + ",";
  size_t start = 0;
  // The loop also runs when start equals the size, so that an empty text or a trailing comma
  // yields an empty name and is refused. In "hint,idle" the second name ends at 9, start becomes
  // 10 and the loop ends.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, comma - start);
    if (name.empty() || known.find("," + name + ",") == std::string::npos) return false;
    // Names are added to what *out already holds, so a check repeated in a second --checks option
    // is refused too.
    if (std::find(out->begin(), out->end(), name) != out->end()) return false;
    out->push_back(name);
    start = comma + 1;
  }
  return true;
}

}  // namespace

// Nothing ties this text to ParseArgs, so a new or changed option has to be edited in both places.
const char* Usage() {
  return "usage: sandblobs-cli run [--data-dir DIR] [--level N] [--screen WxH] [--script FILE]\n"
         "                         [--seconds S] [--until-won] [--state FILE|-] [--screenshot FILE.png]\n"
         "                         [--audio FILE.wav]\n"
         "       sandblobs-cli solve (--level N | --level A-B | --all) [--data-dir DIR] [--checks LIST]\n"
         "                         [--scribbles N]\n"
         "       sandblobs-cli levels\n"
         "       sandblobs-cli sheet --out FILE.png [--columns N] [--tile WxH] PICTURE.png ...\n"
         "       sandblobs-cli share (--level N | --file F.json) [--name NAME] [--data-dir DIR]\n"
         "       sandblobs-cli import (--code CODE | --code-file F) [--data-dir DIR]\n"
         "       sandblobs-cli --version\n";
}

// Expects the command itself in args[0], without the program's name before it. The error pointer
// may be null, in which case the caller learns only that parsing failed.
std::optional<CliArgs> ParseArgs(const std::vector<std::string>& args, std::string* error) {
  auto fail = [error](const std::string& msg) -> std::optional<CliArgs> {
    if (error) *error = msg;
    return std::nullopt;
  };
  if (args.empty()) return fail("missing command (run, solve, levels, share or import)");
  CliArgs out;
  const std::string& cmd = args[0];
  if (cmd == "run")
    out.command = CliArgs::Command::Run;
  else if (cmd == "solve")
    out.command = CliArgs::Command::Solve;
  else if (cmd == "levels")
    out.command = CliArgs::Command::Levels;
  else if (cmd == "sheet") {
    // A sheet has no fields of its own for the tile size and the output file: it uses the screen
    // size, set here to a default that --tile can replace, and screenshotFile.
    out.command = CliArgs::Command::Sheet;
    out.screenWidth = 135;
    out.screenHeight = 240;
  } else if (cmd == "share")
    out.command = CliArgs::Command::Share;
  else if (cmd == "import")
    out.command = CliArgs::Command::Import;
  else if (cmd == "--version")
    return args.size() == 1 ? std::optional<CliArgs>(CliArgs{.command = CliArgs::Command::Version})
                            : fail("--version takes no other arguments");
  else
    return fail("unknown command '" + platform::Echo(cmd) + "'");

  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word as the option's value and moves i past it, so the loop does not read it
    // again as an option or a picture. The word is taken whatever it looks like, which is what
    // lets "--state -" work.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    bool isRun = out.command == CliArgs::Command::Run;
    bool isSolve = out.command == CliArgs::Command::Solve;
    bool isSheet = out.command == CliArgs::Command::Sheet;
    bool isShare = out.command == CliArgs::Command::Share;
    bool isImport = out.command == CliArgs::Command::Import;
    if (a == "--data-dir" && (isRun || isSolve || isShare || isImport)) {
      if (!value(&out.dataDir) || out.dataDir.empty()) return fail("--data-dir needs a folder");
    } else if (a == "--file" && isShare) {
      if (!value(&out.levelFile) || out.levelFile.empty()) return fail("--file needs a level file");
    } else if (a == "--name" && isShare) {
      if (!value(&out.levelName) || out.levelName.empty()) return fail("--name needs a name");
    } else if (a == "--code" && isImport) {
      if (!value(&out.code) || out.code.empty()) return fail("--code needs a share code or link");
    } else if (a == "--code-file" && isImport) {
      if (!value(&out.codeFile) || out.codeFile.empty()) return fail("--code-file needs a file");
    } else if (a == "--level" && (isRun || isSolve || isShare)) {
      // solve also takes a range, A-B: levels A to B in one process.
      const char* help = isSolve ? "--level needs a level number of 1 or more, or a range A-B with 1 <= A <= B"
                                 : "--level needs a level number of 1 or more";
      int n = 0, last = 0;
      if (!value(&v)) return fail(help);
      // Only solve looks for a dash. "3-7" gives n = 3 and last = 7, and "5-5" is allowed. For
      // "-3" the part before the dash is empty, which ParseInt refuses; for the other commands the
      // same text parses as -3 and fails the test for 1 or more.
      const size_t dash = isSolve ? v.find('-') : std::string::npos;
      if (dash == std::string::npos) {
        if (!ParseInt(v, &n) || n < 1) return fail(help);
      } else {
        if (!ParseInt(v.substr(0, dash), &n) || !ParseInt(v.substr(dash + 1), &last) || n < 1 || last < n) {
          return fail(help);
        }
        out.lastLevel = last;
      }
      out.level = n;
    } else if (a == "--all" && isSolve) {
      out.all = true;
    } else if (a == "--checks" && isSolve) {
      if (!value(&v) || !ParseChecks(v, &out.checks)) {
        return fail("--checks needs a list of checks separated by commas, from " + std::string(kCheckNames));
      }
    } else if (a == "--scribbles" && isSolve) {
      if (!value(&v) || !ParseInt(v, &out.scribbles) || out.scribbles < 1 || out.scribbles > 20) {
        return fail("--scribbles needs a number from 1 to 20");
      }
    } else if (a == "--out" && isSheet) {
      if (!value(&out.screenshotFile) || out.screenshotFile.empty()) return fail("--out needs a file");
    } else if (a == "--columns" && isSheet) {
      if (!value(&v) || !ParseInt(v, &out.columns) || out.columns < 1 || out.columns > 64) {
        return fail("--columns needs a number from 1 to 64");
      }
    } else if (a == "--tile" && isSheet) {
      if (!value(&v) || !ParseScreen(v, &out.screenWidth, &out.screenHeight)) {
        return fail("--tile needs WxH, for example 135x240");
      }
    } else if (isSheet && !a.empty() && a[0] != '-') {
      out.inputs.push_back(a);
    } else if (a == "--screen" && isRun) {
      if (!value(&v) || !ParseScreen(v, &out.screenWidth, &out.screenHeight)) {
        return fail("--screen needs WxH, for example 1080x1920");
      }
    } else if (a == "--script" && isRun) {
      if (!value(&out.scriptFile) || out.scriptFile.empty()) return fail("--script needs a file");
    } else if (a == "--seconds" && isRun) {
      // The upper limit of 36000 game seconds is ten hours.
      if (!value(&v) || !ParseDouble(v, &out.seconds) || out.seconds < 0 || out.seconds > 36000) {
        return fail("--seconds needs a number of game seconds (0 to 36000)");
      }
    } else if (a == "--until-won" && isRun) {
      out.untilWon = true;
    } else if (a == "--state" && isRun) {
      if (!value(&out.stateFile) || out.stateFile.empty()) return fail("--state needs a file or -");
    } else if (a == "--audio" && isRun) {
      if (!value(&out.audioFile) || out.audioFile.empty()) return fail("--audio needs a file");
    } else if (a == "--screenshot" && isRun) {
      if (!value(&out.screenshotFile) || out.screenshotFile.empty()) return fail("--screenshot needs a file");
    } else {
      // The option's name comes from the user and goes through Echo, while cmd is printed as it is
      // because it has already matched one of the known commands.
      return fail("unknown option '" + platform::Echo(a) + "' for " + cmd);
    }
  }
  if (out.command == CliArgs::Command::Sheet && (out.screenshotFile.empty() || out.inputs.empty())) {
    return fail("sheet needs --out FILE.png and at least one picture");
  }
  // The two sides are equal when both options are given or when neither is, so one comparison
  // refuses both cases. A range counts as --level, since it sets out.level too.
  if (out.command == CliArgs::Command::Solve && out.all == out.level.has_value()) {
    return fail("solve needs exactly one of --level N or --all");
  }
  // The negation lines the two tests up: both sides are true when neither option is given and both
  // are false when both are, and either way the command is refused.
  if (out.command == CliArgs::Command::Share && out.levelFile.empty() == !out.level.has_value()) {
    return fail("share needs exactly one of --level N or --file F.json");
  }
  if (out.command == CliArgs::Command::Import && out.code.empty() == out.codeFile.empty()) {
    return fail("import needs exactly one of --code CODE or --code-file F");
  }
  return out;
}

}  // namespace sb::tools
