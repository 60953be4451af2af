#pragma once
// Opening a shared level: a share code (from a link "#level=CODE", or
// pasted) becomes one of the player's own levels once its proof has won it
// again. In order:
//   1. the code is decoded (editor/share_code.h); a refused code ends the
//      opening at once, with its reason;
//   2. the proof is replayed (app/proof_replay.h) on an engine of the
//      opening's own, made from ReplayConfig: the proof's screen size and a
//      scratch data folder, so that the replay's win never touches the
//      player's saved progress; frame by frame (Step), so that a page can
//      spread it over its animation frames;
//   3. Finish keeps the level in the player's data folder (levels/), unless
//      a file of the same name, proof and level is already there, and gives
//      the one line to tell the player.
// A refused code or a proof that does not win keeps nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/proof_replay.h"
#include "editor/level_store.h"
#include "editor/share_code.h"
#include "platform/engine.h"

namespace sb::app {

class SharedLevelOpening {
 public:
  /// Decodes the code in `link` (editor::CodeFromLink).
  explicit SharedLevelOpening(std::string_view link);

  /// The code was refused; error() says why.
  bool refused() const { return !shared_.has_value(); }
  /// The decoder's one-line reason for a refused code ("" otherwise).
  const std::string& error() const { return error_; }
  /// The decoded level (null when refused).
  const editor::SharedLevel* shared() const { return shared_ ? &*shared_ : nullptr; }

  /// The engine the replay needs: the proof's screen, `scratch` (an empty
  /// folder of the replay's own) as its data folder, `content` as its
  /// content, no analytics file.
  platform::EngineConfig ReplayConfig(const std::filesystem::path& scratch, const std::filesystem::path& content) const;
  /// Starts the replay on `engine` (made from ReplayConfig, its GPU
  /// attached). False when the code was refused or the scene not built.
  bool Start(platform::Engine& engine);
  /// Plays one frame of the replay; true once it is over.
  bool Step() { return replayer_.Step(); }
  const ProofReplay& replay() const { return replayer_.result(); }

  /// After the replay (its engine may be gone): keeps the level in
  /// `dataDir`/levels when its proof won. The line to tell the player:
  /// "<name> is in My levels", or why nothing was kept.
  std::string Finish(const std::filesystem::path& dataDir);
  /// The level as kept (after a Finish that kept it, or found it kept).
  const std::optional<editor::OwnLevel>& kept() const { return kept_; }

 private:
  std::optional<editor::SharedLevel> shared_;
  std::string error_;
  ProofReplayer replayer_;
  std::optional<editor::OwnLevel> kept_;
};

}  // namespace sb::app
