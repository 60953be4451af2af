#pragma once
// The level validator, `sandblobs-cli solve (--level N | --all)`: plays each
// level as players would, careful ones and careless ones, and checks that
// its answer is needed and that it sits well on the screen.
//
// Every run is a fresh game (a new engine and play scene on the headless
// GPU, 1080 x 1920, frames of exactly 1/60 s, the screen not drawn) whose
// save file holds the level number. The checks (`--checks` picks some):
//   hint       tap play; in a Reach or Fit level tap the hint and trace every
//              hint stroke once it is shown (the finger goes down on its
//              first point, moves along its points at 4 world units per
//              second, one move per frame, and is lifted); a Descent level
//              (no hint) digs its authored solution strokes freely, each
//              after its delay. Won within 30 game seconds of the hint (of
//              play, in Descent).
//   realtime   the same strokes drawn freely, without the hint, at 3, 4 and
//              6 units per second, each with gaps of 0.3 and of 1.5 s before
//              every stroke (a stroke whose own delay is longer than 1.5 s
//              waits that long); all six won within 30 s of play.
//   idle       tap play, then no touch for 20 game seconds: not won.
//   naive      after the intro: one straight dig from each blue blob towards
//              the nearest pink one (Fit: from each blob towards its zone;
//              Descent: one straight shaft from the blue blobs to the pink
//              ones), in the file's order and reversed: not won in 30 s.
//   scribbles  after the intro: 20 seeded random scribbles of 10 strokes: at
//              most 1 won in 30 s (`--scribbles N` plays the first N).
//   twist      where the level declares a twist: its solution drawn freely
//              without the twist's elements or with only its strokes: not
//              won in 30 s.
//   spare      Descent: at least 2 more blue blobs than the pairings needed.
//   layout     at 1080 x 1920 and 1080 x 2376, see solve_layout.h.
// Freely drawn strokes are placed as a player digging a shaft taller than
// the screen does: the finger lifts where its way leaves the screen and goes
// on where it left off once the camera shows the next 1.5 units of it. A
// touch outside the screen fails the run.
//
// Each level prints one JSON line: {"level", "name", "type", "won" (every
// check passed), "seconds" (the hint run's, from the hint, or from play in
// Descent, to the win; null when not won), "realTime" (each run's speed,
// gap and seconds), "idle", "naive", "scribbles", "twist", "spare",
// "layout"}, and when it fails, "reason" (the first failure), "failures"
// (all, when more than one), "unfinishedStroke" (a hint stroke the finger
// went along to its end while it stayed shown), "wonWithoutInput" and
// "noInputSeconds", and "scripts": the runner script of each run that won
// but should not have.
// `--all` checks levels 1 to 43: the intro and the looping levels twice
// (from level 23 on, Descent levels need 10 pairings).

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
/// A player's speeds and gaps between strokes (seconds) in the real-time runs.
inline constexpr float kRealTimeSpeeds[] = {3.0f, 4.0f, 6.0f};
inline constexpr float kHumanGapMin = 0.3f;
inline constexpr float kHumanGapMax = 1.5f;
/// Random scribbles: how many, strokes each, gap and speed, and how many may win.
inline constexpr int kScribbles = 20;
inline constexpr int kScribbleStrokes = 10;
inline constexpr float kScribbleGap = 0.5f;
inline constexpr float kScribbleSpeed = 5.0f;
inline constexpr int kScribblesAllowed = 1;
/// Blue blobs a Descent level holds beyond the pairings it needs.
inline constexpr int kSpareBlobs = 2;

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
