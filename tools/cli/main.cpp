// sandblobs-cli: the game without a window (see args.h for the commands).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/contact_sheet.h"
#include "cli/levels.h"
#include "cli/runner.h"
#include "cli/share.h"
#include "cli/solve.h"
#include "platform/io/version_text.h"

// Turns the command line into one call of the command it names and hands that call's result back
// as the exit status. ParseArgs checks the arguments before any command starts; when it refuses
// them, the error and the usage text go to stderr and the status is 2. Commands that print results
// are given std::cout to write to.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = sb::tools::ParseArgs(args, &error);
  if (!parsed) {
    std::fprintf(stderr, "sandblobs-cli: %s\n%s", error.c_str(), sb::tools::Usage());
    return 2;
  }
  switch (parsed->command) {
    case sb::tools::CliArgs::Command::Run:
      return sb::tools::RunGame(*parsed);
    case sb::tools::CliArgs::Command::Solve:
      return sb::tools::SolveLevels(*parsed, std::cout);
    case sb::tools::CliArgs::Command::Levels:
      return sb::tools::ListLevels(*parsed, std::cout);
    case sb::tools::CliArgs::Command::Sheet:
      return sb::tools::MakeContactSheet(*parsed);
    case sb::tools::CliArgs::Command::Share:
      return sb::tools::ShareLevel(*parsed, std::cout);
    case sb::tools::CliArgs::Command::Import:
      return sb::tools::ImportLevel(*parsed, std::cout);
    case sb::tools::CliArgs::Command::Version:
      std::cout << sb::platform::VersionText("sandblobs-cli");
      return 0;
  }
  // Reached only if command holds none of the values above.
  return 1;
}
