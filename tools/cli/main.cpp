// sandblobs-cli: the game without a window (see args.h for the commands).

#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/runner.h"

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
    case sb::tools::CliArgs::Command::Levels:
      std::fprintf(stderr, "sandblobs-cli: '%s' is not available in this build\n", args[0].c_str());
      return 1;
  }
  return 1;
}
