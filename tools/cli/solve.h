#pragma once
// The level validator, `sandblobs-cli solve (--level N | --all)`: plays each
// level as a careful player would and checks that it cannot be won without
// input.
//
// One level, two runs, each in a fresh game (a new engine and play scene on
// the headless GPU, 1080 x 1920, frames of exactly 1/60 s, the screen not
// drawn) whose save file holds the level number:
//   solution run   tap play on the start screen; in a Reach or Fit level tap
//                  the hint on the in-game screen and trace every hint
//                  stroke: once the stroke is shown, the finger goes down on
//                  its first point, moves along its points at 4 world units
//                  per second (one move per frame) and is lifted; a Descent
//                  level (no hint) digs its authored solution strokes freely,
//                  each after its delay, and, as a player digging a shaft
//                  taller than the screen, lifts the finger where its way
//                  leaves the screen and goes on where it left off once the
//                  camera shows the next 1.5 units of it. A touch outside the
//                  screen fails the run. The level must be won within 30
//                  game seconds of the hint (of play, in Descent).
//   no-input run   tap play, then no touch for 20 game seconds: the level
//                  must not be won.
// Each level prints one JSON line: {"level", "name", "type", "won",
// "seconds"} (seconds from the hint, or from play in Descent, to the win;
// null when not won), and when it fails, "reason", plus "unfinishedStroke"
// (its index) when the finger went along a whole hint stroke and the stroke
// was still shown, and "wonWithoutInput": true and "noInputSeconds" when the
// no-input run won.
// "won" is true only when both runs pass.

#include <functional>
#include <ostream>

#include "cli/args.h"

namespace sb::platform {
class Engine;
}

namespace sb::tools {

/// Game seconds after the hint (Descent: after play) within which the level
/// must be won.
inline constexpr double kSolveSeconds = 30.0;
/// Game seconds after play that the no-input run waits.
inline constexpr double kNoInputSeconds = 20.0;
/// The finger's speed along a stroke, world units per second.
inline constexpr float kTraceSpeed = 4.0f;

/// Called for each fresh game of a level, with its engine, before the play
/// scene is built (so that what it adds to the scene comes first in the frame
/// order), and `run` "solve" or "idle". The step-time recorder watches the
/// solution runs through it.
using SolveGameHook = std::function<void(platform::Engine& engine, const char* run)>;

/// Runs `sandblobs-cli solve`; writes the JSON lines to `out`. Returns 0
/// when every level passed, 1 when one did not, 2 for bad input (a data
/// folder that cannot be made or a save file that cannot be kept).
int SolveLevels(const CliArgs& args, std::ostream& out, const SolveGameHook& onGame = {});

}  // namespace sb::tools
