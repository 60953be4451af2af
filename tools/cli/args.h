#pragma once
// Command-line arguments of sandblobs-cli:
//   run [--data-dir DIR] [--level N] [--screen WxH] [--script FILE]
//       [--seconds S] [--until-won] [--state FILE|-] [--screenshot FILE.png]
//       [--audio FILE.wav]
//   solve (--level N | --level A-B | --all) [--data-dir DIR] [--checks LIST]
//         [--scribbles N]
//   levels
//   sheet --out FILE.png [--columns N] [--tile WxH] PICTURE.png ...
//   share (--level N | --file F.json) [--name NAME] [--data-dir DIR]
//   import (--code CODE | --code-file F) [--data-dir DIR]
//   --version

#include <optional>
#include <string>
#include <vector>

namespace sb::tools {

/// The level validator's checks, for `solve --checks` (solve.h).
inline constexpr const char* kCheckNames = "hint,realtime,idle,naive,scribbles,twist,spare,layout";

struct CliArgs {
  enum class Command { Run, Solve, Levels, Sheet, Share, Import, Version };
  Command command = Command::Run;
  std::string dataDir;  // empty: a fresh temporary folder for run/solve
  /// The level to start on (1 or more), written into the save file first.
  std::optional<int> level;
  /// solve --level A-B: the last level of the range (level holds A).
  std::optional<int> lastLevel;
  bool all = false;
  /// The validator's checks to run (names of kCheckNames); empty: all.
  std::vector<std::string> checks;
  /// Random scribbles the validator plays (1 to kScribbles; solve.h).
  int scribbles = 20;
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::string scriptFile;
  double seconds = 10.0;
  bool untilWon = false;
  std::string stateFile;       // "-" for standard output
  std::string screenshotFile;  // also the contact sheet's file
  /// The contact sheet: its pictures and tiles per row (the tile size is
  /// screenWidth x screenHeight).
  std::vector<std::string> inputs;
  int columns = 8;
  /// The sound of the run, as a player with these settings would hear it, in
  /// game time (32-bit float stereo WAV, 48 kHz).
  std::string audioFile;
  /// share: a level file to share instead of a catalogue level, and the
  /// name it is shared under.
  std::string levelFile;
  std::string levelName;
  /// import: the code (or a link holding it), or a file holding it.
  std::string code;
  std::string codeFile;
  /// The content folder; empty: platform::AssetStore::DefaultRoot(). Not a
  /// command-line option (tests point it at a folder of their own).
  std::string contentDir;
};

/// Parses argv (without the program name). On failure returns nullopt with a
/// one-line message in *error.
std::optional<CliArgs> ParseArgs(const std::vector<std::string>& args, std::string* error);

/// The usage text.
const char* Usage();

}  // namespace sb::tools
