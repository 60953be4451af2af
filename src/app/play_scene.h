#pragma once
// The play scene: every manager, template and screen of the game, built from
// content/scene.json and wired together (the work a scene editor does in
// other engines). All three targets build the same scene.
//
// Build order (each part reads what the parts before it made):
//   1. the scene file
//   2. the main camera at (0, 0, -10)
//   3. the progress store (loads or creates the save file) and the level
//      catalogue
//   4. the terrain ("terrain")
//   5. the physics world and its body templates ("blobTemplates",
//      "rigidTemplates")
//   6. the hint data and playback with the stroke template ("hints")
//   7. the goal switcher, the three goals, the Descent counter and the zone
//      outline template ("game")
//   8. the game controller
//   9. the presentation's part (presentation_scene.h)
//  10. the presentation's links into the controller and the goals
//  11. the sound (audio::AudioSystem, with content/sounds.json)
// Nothing runs before the first frame: the controller loads the stored level
// when it is first active.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/scene_refs.h"
#include "editor/level_store.h"
#include "platform/engine.h"

namespace sb::app {

/// What the headless runner and the tests reach in a built play scene.
struct PlayScene {
  // The controls of the screens, pressed as a player would: a control acts
  // only while its screen is shown (the start screen's play, the in-game
  // screen's hint, reset and skip, the end screen's next; the hint button
  // only where the screen shows it). Without screens every control acts,
  // except the hint in a Descent level, which has none.
  std::function<void()> play, hint, reset, skip, next;
  /// The start screen's Levels button (the level grid opens).
  std::function<void()> levels;
  /// A cell of the level grid, while the grid is shown: false when the grid
  /// is not shown or the level is locked.
  std::function<bool(int level)> chooseLevel;
  // The settings: the start screen's gear opens the panel (only while the
  // start screen shows and the panel is closed; while it is open the play
  // control is covered and does nothing); pressSetting taps the panel's row
  // of that name (false when the panel is closed or has none); back presses
  // the back key (Escape), which closes an open panel.
  std::function<void()> settings, back;
  std::function<bool(const std::string& name)> pressSetting;
  /// Adds the game's part of the runner's state object (everything but
  /// "time" and "frame").
  std::function<void(nlohmann::json& state)> writeState;
  /// Wins seen since the scene was built.
  std::function<int()> wins;
  /// Opens one of the player's own levels (one just opened from a link) for
  /// the player: set by the level editor's screen where the scene has one;
  /// null otherwise (the level waits in My levels).
  std::function<void(const editor::OwnLevel& level)> openOwnLevel;
  /// The managers and templates of the scene.
  SceneRefs refs;
};

/// Builds the play scene into `engine`'s scene. Content that cannot be read
/// (a missing or malformed scene.json, a missing or wrong value in it, a
/// shader that does not compile) gives nullopt and a message naming the
/// file and the key in *error.
std::optional<PlayScene> BuildPlayScene(platform::Engine& engine, std::string* error);

}  // namespace sb::app
