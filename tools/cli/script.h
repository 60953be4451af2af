#pragma once
// The runner's script: a JSON array of timed actions, in game seconds from
// the start of the run.
//   {"t": 0.5, "do": "play"}                      tap the start screen
//   {"do": "hint" | "reset" | "skip" | "next"}    press that control
//   {"do": "levels"}                              the start screen's Levels button
//   {"do": "choose", "level": 3}                  a cell of the level grid
//   {"do": "back"}                                the browser's or phone's Back
//   {"do": "touch", "phase": "began", "x": 0, "y": 2}   first finger at a world point
//   {"do": "drag", "to": [[x, y], ...], "speed": 4}     move it along points (world units / s)
//   {"do": "touch2", ...}                         the same for a second finger
//   {"do": "settings"}                            press the start screen's gear
//   {"do": "setting", "name": "sound"}            tap that row of the open panel
//   {"do": "back"}                                the back key (Escape)
// "t" defaults to the end of the previous action (0 for the first). Actions
// run in the order given; a "t" earlier than the previous action's end waits
// for it. One frame takes at most one control press (play, hint, reset, skip,
// next) and at most 64 actions; the rest act in the following frames, in
// order.

#include <optional>
#include <string>
#include <vector>

#include "shared/math.h"

namespace sb::tools {

struct ScriptAction {
  enum class Kind { Play, Hint, Reset, Skip, Next, Touch, Drag, Settings, Setting, Back, Levels, Choose };
  Kind kind = Kind::Play;
  std::optional<double> t;  // game seconds
  int finger = 0;           // 0 first finger, 1 second ("touch2")
  // Touch
  enum class Phase { Began, Moved, Stationary, Ended };
  Phase phase = Phase::Began;
  vec2 point{0.0f};
  // Choose
  int level = 0;
  // Drag
  std::vector<vec2> to;
  float speed = 4.0f;  // world units per second
  // Setting: the row's name
  std::string name;
};

/// Parses a script; on failure returns nullopt and a message naming the
/// action index and field in *error.
std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string* error);

}  // namespace sb::tools
