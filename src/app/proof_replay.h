#pragma once
// Replays a proof (editor/proof.h) into a fresh play scene playing a given
// level, frame by frame, without drawing: the level is proven when the game
// wins it by the proof's own win frame, or on another machine a little
// later (kProofGraceFrames). ReplayProof plays it through at
// once (the headless tools); ProofReplayer a few frames at a time, so that
// the web page stays responsive while it checks a shared link.
//
// The engine's data folder receives the scene's save file and reports: give
// the replay a folder of its own (a win advances the level saved there).

#include <memory>
#include <optional>
#include <string>

#include "app/play_scene.h"
#include "editor/proof.h"
#include "level/level_data.h"
#include "platform/engine.h"

namespace sb::app {

/// How long a replay plays on after the proof's own win frame. On the
/// machine that recorded it the replay wins in that very frame; another
/// machine's game is not bit for bit the same (the terrain's first fields
/// come from its GPU, its maths library rounds its own way), and the same
/// touches win a little later there: the catalogue's codes made headless
/// (Mesa llvmpipe) win in Chromium's software GPU up to 473 frames late
/// (7.9 s, level 20), most of them in the same frame.
inline constexpr int32_t kProofGraceFrames = 60 * 12;

struct ProofReplay {
  bool won = false;
  /// The frame of the win (the proof's own frames), or of the last frame
  /// played.
  int32_t frame = 0;
  /// Why the replay could not run (the scene could not be built).
  std::string error;
};

/// A replay played in steps: Start builds the scene, each Step plays one
/// frame, until finished().
class ProofReplayer {
 public:
  /// Builds the play scene into `engine` (a new engine, its GL context
  /// attached, its screen the proof's size) playing `level`, drawing off.
  /// False (and finished) when the scene cannot be built.
  bool Start(platform::Engine& engine, std::shared_ptr<const level::LevelData> level, const editor::Proof& proof);
  /// Plays the next frame; true once the replay is finished (won, or
  /// kProofGraceFrames past the proof's win frame).
  bool Step();
  bool finished() const { return finished_; }
  const ProofReplay& result() const { return result_; }

 private:
  platform::Engine* engine_ = nullptr;
  std::optional<PlayScene> scene_;
  const editor::Proof* proof_ = nullptr;
  int32_t frame_ = 0;
  size_t next_ = 0;
  bool finished_ = false;
  ProofReplay result_;
};

/// The whole replay at once (see ProofReplayer::Start).
ProofReplay ReplayProof(platform::Engine& engine, std::shared_ptr<const level::LevelData> level,
                        const editor::Proof& proof);

}  // namespace sb::app
