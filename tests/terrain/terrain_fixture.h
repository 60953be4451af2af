#pragma once
// Small fixtures for the terrain tests: level trees built in code, a scene
// with a main camera and the terrain built as the play scene builds it, and
// CPU fields filled by hand.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "level/level_data.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/level_tree.h"
#include "platform/gpu/cpu_texture.h"
#include "platform/render/camera.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"
#include "terrain/terrain_scene.h"
#include "terrain/texel_encoding.h"

namespace sb::terrain::test {

using level::BuildingBlock;
using level::LevelNode;

/// Adds a terrain block under `group`.
inline level::LevelNode* AddBlock(level::LevelNode* group, level::BuildingBlock::Category category,
                                  level::BuildingBlock::Geometry geometry, level::BuildingBlock::Operation op,
                                  vec2 position, vec2 scale = vec2(1.0f)) {
  level::LevelNode* n = group->AddChild("block" + std::to_string(group->ChildCount()));
  n->buildingBlock = level::BuildingBlock{category, geometry, op, ElementColor::Blue};
  n->localPosition = vec3(position, 0.0f);
  n->localScale = vec3(scale, 1.0f);
  return n;
}

/// A level record of `type` around `root`, published as the current level.
inline void SetCurrentLevel(std::shared_ptr<level::LevelNode> root, GameType type = GameType::Reach) {
  auto data = std::make_shared<level::LevelData>();
  data->gameType = type;
  data->initTemplate = std::move(root);
  level::LevelManager::data = data;
}

/// A showcase level of the presentation tests
/// (tests/presentation/levels/NAME.json), published as the current level.
/// Call it inside ASSERT_NO_FATAL_FAILURE: a file that does not load fails
/// the test.
inline void SetShowcaseLevel(const std::string& name) {
  const auto file = std::filesystem::path(SB_TESTS_DIR_FOR_TESTS) / "presentation" / "levels" / (name + ".json");
  auto loaded = level::LoadLevelFile(file);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  SetCurrentLevel(std::const_pointer_cast<level::LevelNode>(loaded.level->initTemplate), loaded.level->gameType);
}

/// A level whose sand fills the whole Reach quad (and a margin), no rock.
inline std::shared_ptr<level::LevelNode> FullSandLevel() {
  auto root = std::make_shared<level::LevelNode>();
  root->name = "full sand";
  level::LevelNode* sand = root->AddChild("Sand");
  AddBlock(sand, level::BuildingBlock::Category::Sand, level::BuildingBlock::Geometry::Box,
           level::BuildingBlock::Operation::Plus, vec2(0.0f), vec2(12.0f, 20.0f));
  return root;
}

/// An engine with the main camera at (0, 0, -10) and the terrain built from
/// `config`; the current level record is cleared at the end.
class TerrainWorld {
 public:
  explicit TerrainWorld(bool gpu, TerrainConfig config = {}, int width = 270, int height = 480)
      : engine_({.gpu = gpu, .width = width, .height = height}) {
    platform::Node* camNode = engine_->scene().CreateRoot("Main Camera");
    camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
    camera = camNode->AddComponent<platform::Camera>();
    std::string error;
    auto built = BuildTerrain(*engine_, config, &error);
    if (!built) ADD_FAILURE() << error;
    if (built) terrain = *built;
  }
  ~TerrainWorld() { level::LevelManager::data.reset(); }

  platform::Engine& engine() { return *engine_; }
  sb::test::TestEngine& test() { return engine_; }
  SDF_ReadWrite& store() { return *terrain.store; }
  SDF_Manager& manager() { return *terrain.manager; }
  void Frames(int n) { engine_.Frames(n); }

  /// The screen pixel that shows world point (x, y, 0).
  vec2 Screen(vec2 world) const {
    vec3 s = camera->WorldToScreenPoint(vec3(world, 0.0f));
    return vec2(s.x, s.y);
  }
  void Down(int finger, vec2 world) { engine_->input().FingerDown(finger, Screen(world)); }
  void Move(int finger, vec2 world) { engine_->input().FingerMove(finger, Screen(world)); }
  void Up(int finger, vec2 world) { engine_->input().FingerUp(finger, Screen(world)); }

  platform::Camera* camera = nullptr;
  TerrainScene terrain;

 private:
  sb::test::TestEngine engine_;
};

/// Gives the store a filled CPU sand copy over the Reach quad without a GPU:
/// every texel `texel`, `initialized` on.
inline void GiveCpuSand(SDF_ReadWrite& store, int width, int height, uint32_t texel) {
  store.quadCenter = vec2(0.0f);
  store.quadScale = vec2(8.0f, 16.0f);
  store.texSandSizeX = width;
  store.texSandSizeY = height;
  store.texCopySand = std::make_shared<platform::CpuTexture>(width, height);
  std::fill(store.texCopySand->texels().begin(), store.texCopySand->texels().end(), texel);
  store.dataSand = store.texCopySand->texels().data();
  store.texRockSizeX = width;
  store.texRockSizeY = height;
  store.texCopyRock = std::make_shared<platform::CpuTexture>(width, height);
  store.dataRock = store.texCopyRock->texels().data();
  store.initialized = true;
}

/// A texel of solid material (deep inside: R = 255, zero gradient).
inline constexpr uint32_t kSolid = 0xFF8080FFu;

}  // namespace sb::terrain::test
