// Filling the world from the level tree: which elements make bodies and
// obstacles, with which initial values, under which runtime nodes.

#include <cmath>

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using testing::World;

// Each test shapes the level tree through w first and then calls w.Reset(), after which the
// manager's lists and runtime nodes are checked. Changes to a level node, such as its active flag,
// category or outline, therefore have to come before Reset.
class PopulationTest : public ::testing::Test {
 protected:
  // The tests compare bodies with their starting values, so the simulation is switched off before
  // a world is filled.
  void SetUp() override { w.manager->SimulationOff(); }
  // Must stay declared above w: members are constructed in declaration order and w's initialiser
  // takes the engine. Destruction runs in reverse, so w goes first.
  test::TestEngine engine;
  World w{engine};
};

// With no element added there is no group to read, so the three parent nodes stay null. The
// obstacle list still exists, only empty, and can be dereferenced.
TEST_F(PopulationTest, MissingGroupsGiveEmptyListsAndNoRuntimeNodes) {
  w.Reset();
  EXPECT_TRUE(PhysicsManager::blobs.empty());
  EXPECT_TRUE(PhysicsManager::rigids.empty());
  ASSERT_NE(w.manager->obstacles, nullptr);
  EXPECT_TRUE(w.manager->obstacles->empty());
  EXPECT_EQ(w.manager->blobParentTrans, nullptr);
  EXPECT_EQ(w.manager->rigidParentTrans, nullptr);
  EXPECT_EQ(w.manager->obstacleParentTrans, nullptr);
  EXPECT_EQ(w.worldNode->ChildCount(), 0);
}

// Eight blobs are added and three survive. Violet, Green and Red have no template slot, Grey is
// inactive and Orange sits in the wrong category. The survivors are numbered 0, 1, 2 in the order
// they were added, not by their place in the level.
TEST_F(PopulationTest, BlobsByColourWithIndicesWithoutGaps) {
  w.AddBlob(ElementColor::Blue, {-1.0f, 2.0f});
  w.AddBlob(ElementColor::Violet, {0.0f, 2.0f});
  w.AddBlob(ElementColor::Pink, {1.0f, 2.0f}, 3.0f);
  w.AddBlob(ElementColor::Green, {1.0f, 2.0f});
  w.AddBlob(ElementColor::Red, {1.0f, 2.0f});
  w.AddBlob(ElementColor::FrozenBlue, {2.0f, -1.0f});
  // Grey and Orange both have template slots, so only the flag and the category set below can keep
  // them out.
  level::LevelNode* off = w.AddBlob(ElementColor::Grey, {0.0f, 0.0f});
  off->activeSelf = false;
  level::LevelNode* wrongCategory = w.AddBlob(ElementColor::Orange, {0.0f, 0.0f});
  wrongCategory->buildingBlock->category = level::BuildingBlock::Category::Rigid;
  w.Reset();
  // Fatal on purpose: the loop below indexes three blobs and would run past a shorter list.
  ASSERT_EQ(PhysicsManager::blobs.size(), 3u);
  const ElementColor colours[] = {ElementColor::Blue, ElementColor::Pink, ElementColor::FrozenBlue};
  const vec2 centres[] = {{-1, 2}, {1, 2}, {2, -1}};
  for (int k = 0; k < 3; ++k) {
    const Blob& b = w.blob(k);
    EXPECT_EQ(b.index, k);
    EXPECT_EQ(b.color, colours[k]);
    EXPECT_NEAR(b.centerMass.x, centres[k].x, 1e-5f);
    EXPECT_NEAR(b.centerMass.y, centres[k].y, 1e-5f);
    EXPECT_EQ(b.initialVelocity, vec2(0.0f));
    EXPECT_EQ(b.node().parent(), w.manager->blobParentTrans);
    EXPECT_EQ(w.blobView(k).inits, 1);
  }
  // Pink was added with size 3, and the radius is half of that.
  EXPECT_FLOAT_EQ(w.blob(1).radius, 1.5f);
  EXPECT_EQ(w.blob(1).nbPoints, 52);
  EXPECT_TRUE(w.blob(0).simulated);
  EXPECT_FALSE(w.blob(2).simulated) << "the frozen template starts unsimulated";
  EXPECT_EQ(w.manager->blobParentTrans->name, "Blobs");
}

TEST_F(PopulationTest, BlobTemplateSlotsByColour) {
  const std::pair<ElementColor, std::optional<int>> table[] = {{ElementColor::Blue, 0},
                                                               {ElementColor::Pink, 1},
                                                               {ElementColor::Grey, 2},
                                                               {ElementColor::Orange, 3},
                                                               {ElementColor::Violet, std::nullopt},
                                                               {ElementColor::Green, std::nullopt},
                                                               {ElementColor::Red, std::nullopt},
                                                               {ElementColor::FrozenBlue, 4}};
  for (const auto& [colour, slot] : table)
    EXPECT_EQ(PhysicsManager::BlobTemplateSlot(colour), slot) << ToString(colour);
}

// Polygon and Line elements are skipped, so the circle, added third, becomes rigid 1.
TEST_F(PopulationTest, RigidsTakeBoxesAndCirclesWithTheirLevelAngle) {
  w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 1.0f}, {2.0f, 1.0f}, -30.0f);
  w.AddRigid(level::BuildingBlock::Geometry::Polygon, {0.0f, 1.0f}, {1.0f, 1.0f});
  w.AddRigid(level::BuildingBlock::Geometry::Circle, {1.0f, -1.0f}, {1.0f, 1.0f}, 90.0f);
  w.AddRigid(level::BuildingBlock::Geometry::Line, {1.0f, -1.0f}, {1.0f, 1.0f});
  w.Reset();
  ASSERT_EQ(PhysicsManager::rigids.size(), 2u);
  const Rigid& box = w.rigid(0);
  const Rigid& circle = w.rigid(1);
  EXPECT_EQ(box.index, 0);
  EXPECT_EQ(circle.index, 1) << "the polygon did not consume an index";
  // The level's -30 degrees comes back as the equal turn 330, so a check against -30 would fail.
  EXPECT_NEAR(box.initialAngle, 330.0f, 1e-3f);
  EXPECT_NEAR(circle.initialAngle, 90.0f, 1e-3f);
  EXPECT_EQ(box.type, 0);
  EXPECT_EQ(circle.type, 1);
  EXPECT_EQ(box.size, vec2(2.0f, 1.0f));
  EXPECT_EQ(box.nbPoints, 24);
  // The circle's outline is the template's own point list, so its count follows that list instead
  // of a fixed number.
  EXPECT_EQ(circle.nbPoints, static_cast<int32_t>(w.tuning.rigidTemplates[1].objSpPos.size()));
  EXPECT_EQ(circle.objSpPos, w.tuning.rigidTemplates[1].objSpPos);
  EXPECT_NEAR(box.lastPosCM.y, 1.0f, 1e-6f);
  // initialAngle is in degrees while lastAngle is in radians: 330 degrees is about 5.76.
  EXPECT_NEAR(box.lastAngle, 330.0f * 0.017453292f, 1e-5f);
  EXPECT_EQ(box.node().parent(), w.manager->rigidParentTrans);
  EXPECT_EQ(w.manager->rigidParentTrans->name, "Rigids");
}

// Of five elements only the plain box and the circle are taken. The others each differ in one
// respect that rules them out: the Obstacle category, a missing outline, or Polygon geometry.
TEST_F(PopulationTest, ObstaclesFromOutlinesWithTheirDisplayCopies) {
  level::LevelNode* box = w.AddBoxObstacle({1.0f, 2.0f}, {2.0f, 1.0f}, 90.0f);
  level::LevelNode* circle = w.AddBoxObstacle({-1.0f, 0.0f}, {1.0f, 1.0f});
  circle->buildingBlock->geometry = level::BuildingBlock::Geometry::Circle;
  circle->polygon = std::vector<vec2>{{0.5f, 0.0f}, {0.0f, 0.5f}, {-0.5f, 0.0f}, {0.0f, -0.5f}};
  level::LevelNode* markedObstacle = w.AddBoxObstacle({0.0f, 0.0f}, {1.0f, 1.0f});
  markedObstacle->buildingBlock->category = level::BuildingBlock::Category::Obstacle;
  level::LevelNode* noOutline = w.AddBoxObstacle({0.0f, 0.0f}, {1.0f, 1.0f});
  noOutline->polygon.reset();
  level::LevelNode* polygonGeometry = w.AddBoxObstacle({0.0f, 0.0f}, {1.0f, 1.0f});
  polygonGeometry->buildingBlock->geometry = level::BuildingBlock::Geometry::Polygon;
  w.Reset();

  const Polygons& polys = *w.manager->obstacles;
  ASSERT_EQ(polys.size(), 2u);
  // The box outline in level coordinates: the unit square scaled (2, 1),
  // turned a quarter and moved to (1, 2). Its first corner (-0.5, -0.5)
  // lands at (1.5, 1).
  ASSERT_EQ(polys[0].size(), 4u);
  // Step by step: (-0.5, -0.5) scales to (-1, -0.5), the quarter turn makes it (0.5, -1), and
  // adding (1, 2) gives (1.5, 1).
  EXPECT_NEAR(polys[0][0].x, 1.5f, 1e-5f);
  EXPECT_NEAR(polys[0][0].y, 1.0f, 1e-5f);
  EXPECT_GT(testing::RingArea(polys[0]), 0.0f) << "still counter-clockwise";
  EXPECT_EQ(polys[1].size(), 4u);
  // The circle's first outline point (0.5, 0) moved by its centre (-1, 0).
  EXPECT_NEAR(polys[1][0].x, -0.5f, 1e-6f);

  platform::Node* parent = w.manager->obstacleParentTrans;
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->name, "Obstacles");
  // One display per accepted outline, in the same order as the polygons; rejected elements leave
  // no node behind.
  ASSERT_EQ(parent->ChildCount(), 2);
  EXPECT_EQ(parent->Child(0)->name, w.manager->obstacleTemplate[0]->name);
  EXPECT_EQ(parent->Child(1)->name, w.manager->obstacleTemplate[1]->name) << "circle display for a circle";
  const platform::Node& display = *parent->Child(0);
  EXPECT_NEAR(display.WorldPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(display.WorldPosition().y, 2.0f, 1e-5f);
  EXPECT_NEAR(AngleZDegrees(display.WorldRotation()), 90.0f, 1e-3f);
  EXPECT_EQ(display.localScale, box->localScale);
}

// The parent node depends on the group being present, not on an element being accepted, unlike the
// case with no group at all, where it stays null.
TEST_F(PopulationTest, AnObstacleGroupWithNothingTakenStillGetsItsNode) {
  level::LevelNode* e = w.AddBoxObstacle({0.0f, 0.0f}, {1.0f, 1.0f});
  e->buildingBlock->category = level::BuildingBlock::Category::Obstacle;
  w.Reset();
  EXPECT_NE(w.manager->obstacleParentTrans, nullptr);
  EXPECT_TRUE(w.manager->obstacles->empty());
}

// The root's offset (0.5, -1) is added to the blob's (1, 1), giving (1.5, 0). The nested node has
// the same building block as its accepted parent, so only its depth excludes it.
TEST_F(PopulationTest, TheRootTransformCountsAndOnlyDirectChildrenAreTaken) {
  w.root->localPosition = vec3(0.5f, -1.0f, 0.0f);
  level::LevelNode* e = w.AddBlob(ElementColor::Blue, {1.0f, 1.0f});
  level::LevelNode* nested = e->AddChild("nested");
  nested->buildingBlock = e->buildingBlock;
  w.Reset();
  ASSERT_EQ(PhysicsManager::blobs.size(), 1u);
  EXPECT_NEAR(w.blob(0).initialPos.x, 1.5f, 1e-6f);
  EXPECT_NEAR(w.blob(0).initialPos.y, 0.0f, 1e-6f);
}

// Obstacles must be filled in before the bodies, because a body that copied the list earlier would
// hold none of them.
TEST_F(PopulationTest, BodiesCopyTheObstaclesMadeBeforeThem) {
  w.AddBoxObstacle({0.0f, -2.0f}, {4.0f, 1.0f});
  w.AddBlob(ElementColor::Blue, {0.0f, 0.0f});
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.0f, 0.0f}, {1.0f, 1.0f});
  w.Reset();
  EXPECT_EQ(w.blob(0).obstacles->size(), 1u);
  EXPECT_EQ(w.rigid(0).obstacles->size(), 1u);
  EXPECT_EQ(w.blob(0).boundaryWidth, w.manager->boundaryWidth);
}

}  // namespace
}  // namespace sb::physics
