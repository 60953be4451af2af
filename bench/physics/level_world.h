#pragma once
// The physics world of one catalogue level, built as the game builds it: a
// headless GL context, the terrain of content/scene.json ("terrain"), the
// physics world with the body templates ("blobTemplates", "rigidTemplates"),
// then for the level read from content/levels/<name>.json, in the game's
// order: terrain reset (the init passes draw sand and rock on the GPU), world
// reset (population), and the frames after which the fields are read back
// into the CPU copies that the physics samples.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "terrain/terrain_scene.h"

namespace sb::physics {
class PhysicsManager;
}

namespace sb::bench {

class LevelWorld {
 public:
  explicit LevelWorld(const std::filesystem::path& levelFile);
  ~LevelWorld();
  LevelWorld(const LevelWorld&) = delete;
  LevelWorld& operator=(const LevelWorld&) = delete;

  /// Empty when the world was built; otherwise why not.
  const std::string& error() const { return error_; }
  physics::PhysicsManager& manager() { return *manager_; }
  /// Runs engine frames of 1/60 s (one fixed step each).
  void Frames(int n);

 private:
  std::string error_;
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
  terrain::TerrainScene terrain_;
  physics::PhysicsManager* manager_ = nullptr;
};

/// content/levels/*.json, sorted by name.
std::vector<std::filesystem::path> CatalogueLevelFiles();

}  // namespace sb::bench
