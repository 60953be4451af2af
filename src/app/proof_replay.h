#pragma once
// Replays a proof (editor/proof.h) into a fresh play scene playing a given
// level, frame by frame, without drawing: the level is proven when the game
// wins it by the proof's own win frame. The web page runs the same replay on
// a shared link before it offers the level; the headless runner on import.

#include <memory>
#include <string>

#include "editor/proof.h"
#include "level/level_data.h"
#include "platform/engine.h"

namespace sb::app {

struct ProofReplay {
  bool won = false;
  /// The frame of the win (the proof's own frames), or of the last frame
  /// played.
  int32_t frame = 0;
  /// Why the replay could not run (the scene could not be built).
  std::string error;
};

/// Builds the play scene into `engine` (a new engine, its GL context
/// attached, its screen the proof's size), plays `level` in it and feeds it
/// the proof's events. Drawing is switched off for the replay.
ProofReplay ReplayProof(platform::Engine& engine, std::shared_ptr<const level::LevelData> level,
                        const editor::Proof& proof);

}  // namespace sb::app
