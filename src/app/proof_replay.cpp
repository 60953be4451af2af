#include "app/proof_replay.h"

#include "app/play_scene.h"
#include "level/level_manager.h"

namespace sb::app {

ProofReplay ReplayProof(platform::Engine& engine, std::shared_ptr<const level::LevelData> level,
                        const editor::Proof& proof) {
  ProofReplay result;
  engine.SetDrawing(false);
  auto scene = BuildPlayScene(engine, &result.error);
  if (!scene) return result;
  scene->refs.levelManager->customLevel = std::move(level);
  platform::Input& input = engine.input();
  input.SetWholePixels(true);
  size_t next = 0;
  for (int32_t f = 0; f <= proof.wonFrame; ++f) {
    next = editor::ReplayProofFrame(proof, f, next, input);
    engine.Frame(1.0 / 60.0);
    result.frame = f;
    if (scene->wins() > 0) {
      result.won = true;
      break;
    }
  }
  return result;
}

}  // namespace sb::app
