/*
 * Builds the world of one level on a headless GL context and steps it for the benchmarks. The
 * constructor reads the scene and level files before it creates the context, engine, terrain and
 * physics manager, then publishes the level and resets both. On failure error_ is set, and
 * manager() and Frames() may then meet null pointers, so callers check error() first. The level
 * sits in a static, so two worlds must not be alive at once.
 */
#include "level_world.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "level/level_file.h"
#include "level/level_manager.h"
#include "physics/physics_manager.h"
#include "physics/tuning.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"

namespace sb::bench {
namespace fs = std::filesystem;

namespace {
// The game's portrait screen (walls at +-2.94); the framebuffer drawn into
// is kept small, since only the fixed steps are timed.
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;
constexpr int kFramebufferSize = 64;
// Two frames for the read-back of the fields after the reset.
constexpr int kReadBackFrames = 2;
}  // namespace

LevelWorld::LevelWorld(const fs::path& levelFile) {
  const fs::path sceneFile = fs::path(SB_CONTENT_DIR) / "scene.json";
  std::ifstream in(sceneFile);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text gives a discarded value. A file that cannot be opened
  // leaves the text empty, which ends the same way.
  nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
  if (scene.is_discarded() || !scene.contains("terrain")) {
    error_ = sceneFile.string() + ": not readable";
    return;
  }
  auto terrainConfig = terrain::ParseTerrainConfig(scene["terrain"], sceneFile.string(), &error_);
  if (!terrainConfig) return;
  auto tuning = physics::ParsePhysicsTuning(scene, sceneFile.string(), &error_);
  if (!tuning) return;
  level::LevelResult level = level::LoadLevelFile(levelFile);
  if (!level.ok()) {
    error_ = level.error;
    return;
  }

  gl_ = platform::HeadlessGl::Create(kFramebufferSize, kFramebufferSize, &error_);
  if (!gl_) return;
  platform::EngineConfig config;
  config.screen = {kScreenWidth, kScreenHeight};
  config.contentDirectory = SB_CONTENT_DIR;
  config.analyticsFile = false;
  engine_ = std::make_unique<platform::Engine>(config);
  gl_->AttachTo(*engine_);

  platform::Scene& sceneGraph = engine_->scene();
  platform::Node* cam = sceneGraph.CreateRoot("Main Camera");
  cam->localPosition = vec3(0.0f, 0.0f, -10.0f);
  cam->AddComponent<platform::Camera>();
  auto built = terrain::BuildTerrain(*engine_, *terrainConfig, &error_);
  if (!built) return;
  terrain_ = *built;

  manager_ = sceneGraph.CreateRoot("PhysicsManager")->AddComponent<physics::PhysicsManager>();
  for (size_t s = 0; s < manager_->blobTemplate.size(); ++s) {
    manager_->blobTemplate[s] = physics::CreateBlobTemplate(
        sceneGraph, "Blob " + std::string(physics::kBlobTemplateNames[s]), tuning->blobTemplates[s]);
  }
  for (size_t s = 0; s < manager_->rigidTemplate.size(); ++s) {
    const std::string name(physics::kRigidTemplateNames[s]);
    manager_->rigidTemplate[s] = physics::CreateRigidTemplate(sceneGraph, "Rigid " + name, tuning->rigidTemplates[s]);
    // Obstacles share the index and name of the rigid templates but take no tuning.
    manager_->obstacleTemplate[s] = sceneGraph.CreateTemplate("Obstacle " + name);
  }

  // Set ahead of both resets, since they build from this static level.
  level::LevelManager::data = level.level;
  terrain_.manager->Reset();
  manager_->Reset();
  Frames(kReadBackFrames);
  // manager_ is already set by now, so error_ alone tells the caller that this world is unusable.
  if (!terrain_.store->initialized) error_ = "the terrain fields were not read back";
}

LevelWorld::~LevelWorld() {
  level::LevelManager::data.reset();
  // The engine goes first, while its GL context still exists.
  engine_.reset();
  gl_.reset();
}

void LevelWorld::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60.0);
}

std::vector<fs::path> CatalogueLevelFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error code makes a missing folder yield an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(fs::path(SB_CONTENT_DIR) / "levels", ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting compares text, so "10.json" comes before "2.json".
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace sb::bench
