#pragma once
// Share codes from the command line:
//   share (--level N | --file F.json) [--name NAME] [--data-dir DIR]
//     plays the level's own solution (its hint strokes, or a Descent level's
//     solution) as a player would, in real time with a finger, records the
//     try and, once it is won, prints the level's share code:
//     {"name", "won", "seconds", "code"}; exit status 1 when the try was not
//     won, 2 for a level that cannot be read.
//   import (--code CODE | --code-file F) [--data-dir DIR]
//     decodes a code (or a link holding one), replays its proof headless and
//     keeps the level among the player's own levels in DIR/levels (by
//     default the desktop game's data folder):
//     {"name", "won", "frame", "file"}; exit status 2 for a code that is
//     refused, 1 when its proof does not win the level.

#include <ostream>

#include "cli/args.h"

namespace sb::tools {

int ShareLevel(const CliArgs& args, std::ostream& out);
int ImportLevel(const CliArgs& args, std::ostream& out);

}  // namespace sb::tools
