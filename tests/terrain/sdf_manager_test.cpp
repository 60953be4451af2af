// SDF_Manager: quad placement, target choice and foreground parameters per
// game type; the camera in Descent levels; the digging switch.

#include <gtest/gtest.h>

#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

// Each test publishes a level record, lets SDF_Manager::Reset read it, and then checks what
// reached the quad, the foreground material and the store. The record is static state shared with
// the manager, so ResetInto sets it before the reset; TerrainWorld clears it when the fixture is
// destroyed. Frames are run only where a per-frame update or the delayed CPU copy matters.
class ManagerTest : public ::testing::Test {
 protected:
  static TerrainConfig Config() {
    TerrainConfig c;
    // Entry 0 serves Reach and entry 1 Descent. Sand and rock sizes differ so that swapped targets
    // would show.
    c.sandTargets = {{{16, 32}, {16, 128}}};
    c.rockTargets = {{{24, 48}, {24, 192}}};
    return c;
  }
  void ResetInto(GameType type) {
    test::SetCurrentLevel(test::FullSandLevel(), type);
    world.manager().Reset();
  }
  platform::Material& mainMat() { return *world.manager().mainMat; }

  test::TerrainWorld world{true, Config()};
};

TEST_F(ManagerTest, DescentThenReachPutsEverythingBack) {
  SDF_Manager& m = world.manager();
  ResetInto(GameType::Descent);
  EXPECT_EQ(m.quadTrans->WorldPosition(), vec3(0, -24, 0.01f));
  EXPECT_EQ(m.quadTrans->localScale, vec3(8, 64, 1));
  EXPECT_EQ(m.rT_Sand, m.sand_RTs[1]);
  EXPECT_EQ(m.rT_Rock, m.rock_RTs[1]);
  // Repeats grow with quad height: 64 is four times the Reach height of 16, so 4 becomes 16 for
  // sand and 3 becomes 12 for rock.
  EXPECT_EQ(mainMat().GetTextureScale("_SandTex"), vec2(2, 16));
  EXPECT_EQ(mainMat().GetTextureScale("_RockTex"), vec2(3, 12));
  // The first two values are the lower-left corner, centre minus half the size: 0 - 4 = -4 and -24
  // - 32 = -56.
  EXPECT_EQ(mainMat().GetVector("_quadOriginScale"), vec4(-4, -56, 8, 64));
  EXPECT_EQ(world.store().quadCenter, vec2(0, -24));
  EXPECT_EQ(world.store().quadScale, vec2(8, 64));

  ResetInto(GameType::Reach);
  EXPECT_EQ(m.quadTrans->WorldPosition(), vec3(0, 0, 0.01f));
  EXPECT_EQ(m.quadTrans->localScale, vec3(8, 16, 1));
  EXPECT_EQ(m.rT_Sand, m.sand_RTs[0]);
  EXPECT_EQ(m.rT_Rock, m.rock_RTs[0]);
  EXPECT_EQ(mainMat().GetTextureScale("_SandTex"), vec2(2, 4));
  EXPECT_EQ(mainMat().GetTextureScale("_RockTex"), vec2(3, 3));
  EXPECT_EQ(mainMat().GetVector("_quadOriginScale"), vec4(-4, -8, 8, 16));
  EXPECT_EQ(mainMat().GetTexture("_SandCRT"), m.sand_RTs[0]);
  EXPECT_EQ(mainMat().GetTexture("_RockCRT"), m.rock_RTs[0]);
  EXPECT_EQ(mainMat().GetFloat("_range"), 0.5f);
  // The store took the targets and sized its copies after them.
  EXPECT_EQ(world.store().rT_Sand, m.sand_RTs[0]);
  EXPECT_EQ(world.store().texRockSizeX, 24);
  EXPECT_EQ(world.store().texSandSizeY, 32);
  EXPECT_EQ(world.store().updateMats[1]->GetTexture("_Tex"), m.sand_RTs[0]);
  // Unlike _quadOriginScale, this vector starts with the quad's centre, not its corner.
  EXPECT_EQ(world.store().updateMats[0]->GetVector("_posScale"), vec4(0, 0, 8, 16));
}

TEST_F(ManagerTest, CameraPositionFollowsOnlyInDescent) {
  platform::Node& cam = world.camera->node();
  ResetInto(GameType::Fit);
  EXPECT_EQ(mainMat().GetVector("_camPos"), vec4(0, 0, -10, 0));
  cam.localPosition = vec3(0, -3, -10);
  world.Frames(2);
  EXPECT_EQ(mainMat().GetVector("_camPos"), vec4(0, 0, -10, 0)) << "kept from the reset";

  ResetInto(GameType::Descent);
  // No frame has run since this reset, so the reset itself must have written the position.
  EXPECT_EQ(mainMat().GetVector("_camPos"), vec4(0, -3, -10, 0));
  cam.localPosition = vec3(0, -20, -10);
  world.Frames(1);
  EXPECT_EQ(mainMat().GetVector("_camPos"), vec4(0, -20, -10, 0));
}

TEST_F(ManagerTest, ResetLeavesTheDiggingSwitch) {
  SDF_Manager& m = world.manager();
  m.WritingOn();
  ResetInto(GameType::Reach);
  EXPECT_TRUE(m.diggingOn);
  m.WritingOff();
  ResetInto(GameType::Descent);
  EXPECT_FALSE(m.diggingOn);
}

// No reset happens here, so these values come from building the terrain alone.
TEST_F(ManagerTest, StoreCopiesTheManagersValuesAtCreation) {
  EXPECT_EQ(world.store().quadTrans, world.manager().quadTrans);
  EXPECT_EQ(world.store().range, 0.5f);
  EXPECT_EQ(world.store().digRadius, 0.6f);
  EXPECT_EQ(world.store().mainCamera, world.camera);
  EXPECT_EQ(world.store().cameraZPos, -10.0f);
  EXPECT_EQ(world.engine().scene().Find("SDF_ReadWrite")->GetComponent<SDF_ReadWrite>(), &world.store());
}

TEST_F(ManagerTest, LevelWithoutTreeDrawsEmptyFields) {
  auto data = std::make_shared<level::LevelData>();
  level::LevelManager::data = data;  // no initTemplate
  world.manager().Reset();
  // The CPU copy is taken in the second frame; before that, sampling returns zero instead of -0.5,
  // the lowest distance for a range of 0.5.
  world.Frames(2);
  ASSERT_TRUE(world.store().initialized);
  EXPECT_FLOAT_EQ(world.store().GetSandSDFValuesAtPoint(vec2(0, 0)).x, -0.5f);
  EXPECT_FLOAT_EQ(world.store().GetRockSDFValuesAtPoint(vec2(0, 0)).x, -0.5f);
}

}  // namespace
}  // namespace sb::terrain
