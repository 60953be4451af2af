#pragma once
// The play scene: every manager, template and screen of the game, built from
// content/scene.json and wired together (the work a scene editor does in
// other engines). All three targets build the same scene.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace sb::app {

/// What the headless runner and the tests reach in a built play scene.
struct PlayScene {
  // The controls of the screens, pressed as a player would.
  std::function<void()> play, hint, reset, skip, next;
  /// Adds the game's part of the runner's state object.
  std::function<void(nlohmann::json& state)> writeState;
  /// Wins seen since the scene was built.
  std::function<int()> wins;
};

/// Builds the play scene into `engine`'s scene. Content that cannot be read
/// (a missing or malformed scene.json, shader or level) gives nullopt and a
/// message naming the file and place in *error.
std::optional<PlayScene> BuildPlayScene(platform::Engine& engine, std::string* error);

}  // namespace sb::app
