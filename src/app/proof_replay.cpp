/*
 * Plays recorded input into a scene without drawing: Start builds the scene and hands it the
 * level, then each Step feeds one frame's input, advances the engine by 1/60 s and looks for a
 * win.
 */
#include "app/proof_replay.h"

#include "level/level_manager.h"

namespace sb::app {

bool ProofReplayer::Start(platform::Engine& engine, std::shared_ptr<const level::LevelData> level,
                          const editor::Proof& proof) {
  // Only addresses are kept, so the engine and the proof must outlive the last Step.
  engine_ = &engine;
  proof_ = &proof;
  engine.SetDrawing(false);
  scene_ = BuildPlayScene(engine, &result_.error);
  if (!scene_) {
    finished_ = true;
    return false;
  }
  scene_->refs.levelManager->customLevel = std::move(level);
  engine.input().SetWholePixels(true);
  return true;
}

bool ProofReplayer::Step() {
  if (finished_) return true;
  next_ = editor::ReplayProofFrame(*proof_, frame_, next_, engine_->input());
  engine_->Frame(1.0 / 60.0);
  result_.frame = frame_;
  if (scene_->wins() > 0) {
    result_.won = true;
    finished_ = true;
  } else if (++frame_ > proof_->wonFrame + kProofGraceFrames) {
    // With wonFrame 100 and a grace of 720, frame 820 is the last one played.
    finished_ = true;
  }
  return finished_;
}

ProofReplay ReplayProof(platform::Engine& engine, std::shared_ptr<const level::LevelData> level,
                        const editor::Proof& proof) {
  ProofReplayer replayer;
  if (replayer.Start(engine, std::move(level), proof)) {
    while (!replayer.Step()) {
    }
  }
  return replayer.result();
}

}  // namespace sb::app
