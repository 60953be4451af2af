#pragma once
// The headless runner: the game without a window, driven by a script, with a
// virtual clock of exactly 1/60 s per frame.

#include "cli/args.h"

namespace sb::tools {

/// Runs `sandblobs-cli run`; returns the process exit status (0 success,
/// 2 bad input, 1 other failure).
int RunGame(const CliArgs& args);

}  // namespace sb::tools
