// Packing of a level's "Sand" and "Rock" blocks into the shape lists, and the
// parameters an init pass receives (InitRTWithMat without a GPU).

#include <gtest/gtest.h>

#include "terrain/shape_lists.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using test::AddBlock;
using Cat = level::BuildingBlock::Category;
using Geo = level::BuildingBlock::Geometry;
using Op = level::BuildingBlock::Operation;

// Level trees are built in code, packed by BuildShapeLists and compared slot by slot with the
// expected arrays. Blocks hang under the "Sand" group of a shared root, and their operation sends
// them to the plus or the minus lists. Later tests follow such lists into material parameters,
// first through SetMinusParameters and then through the store's InitRTWithMat, which builds them
// from the tree itself.
class ShapeListsTest : public ::testing::Test {
 protected:
  ShapeListsTest() {
    root.name = "test level";
    sand = root.AddChild("Sand");
  }
  ShapeLists Build(Cat cat = Cat::Sand, const char* group = "Sand") { return BuildShapeLists(&root, group, cat); }

  level::LevelNode root;
  level::LevelNode* sand;
};

TEST_F(ShapeListsTest, BoxIsCentreAndHalfScaleWhateverItsRotation) {
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(1, 2), vec2(3, 4));
  // This block differs from the first only by its rotation, and both must give the same entry: a
  // box is stored as centre and half size, with no room for an angle.
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(1, 2), vec2(3, 4))->localRotation = RotationZ(45.0f);
  ShapeLists lists = Build();
  EXPECT_EQ(lists.plus.nbBox, 2);
  EXPECT_EQ(lists.plus.boxes[0], vec4(1, 2, 1.5f, 2));
  EXPECT_EQ(lists.plus.boxes[1], vec4(1, 2, 1.5f, 2));
  // Slots past the count stay zero.
  EXPECT_EQ(lists.plus.boxes[2], vec4(0.0f));
  EXPECT_EQ(lists.minus.nbBox, 0);
  EXPECT_TRUE(lists.problems.empty());
}

TEST_F(ShapeListsTest, PositionsComposeTheTreeButSizesAreTheBlocksOwn) {
  root.localPosition = vec3(10, 0, 0);
  sand->localScale = vec3(2.0f);
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(1, 1), vec2(2, 3));
  ShapeLists lists = Build();
  ASSERT_EQ(lists.minus.nbCircle, 1);
  // The centre goes through both parents: x = 10 + 2 * 1 = 12 and y = 2 * 1 = 2. The radii are
  // half the block's own scale, 2 / 2 = 1 and 3 / 2 = 1.5; the group's scale of 2 is not applied
  // to them.
  EXPECT_EQ(lists.minus.circles[0], vec4(12, 2, 1, 1.5f));
}

TEST_F(ShapeListsTest, PolygonsFollowEachOtherWithoutGaps) {
  level::LevelNode* tri = AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Minus, vec2(0, 0));
  tri->polygon = std::vector<vec2>{{0, 0}, {1, 0}, {0, 1}};
  level::LevelNode* pent = AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Minus, vec2(5, 0), vec2(2, 2));
  pent->polygon = std::vector<vec2>{{0, 0}, {1, 0}, {1, 1}, {0.5f, 1.5f}, {0, 1}};
  pent->localRotation = RotationZ(90.0f);
  ShapeLists lists = Build();
  EXPECT_EQ(lists.minus.nbPoly, 2);
  EXPECT_EQ(lists.minus.polyLengths[0], 3.0f);
  EXPECT_EQ(lists.minus.polyLengths[1], 5.0f);
  EXPECT_EQ(lists.minus.polyLengths[2], 0.0f);
  EXPECT_EQ(lists.minus.polyPoints[1], vec4(1, 0, 0, 0));
  // Point 3 of the pentagon (0.5, 1.5): scaled by 2, turned a quarter turn,
  // moved to (5, 0).
  vec4 p = lists.minus.polyPoints[3 + 3];
  // Scaling gives (1, 3), the quarter turn (-3, 1), and the move by 5 in x ends at (2, 1). The
  // index skips the triangle's three points. The rotation is computed in floats, hence the
  // tolerance.
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_EQ(p.w, 0.0f);
  // The two outlines take 3 + 5 = 8 slots, so slot 8 is the first unused one.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(lists.minus.polyPoints[static_cast<size_t>(k)].w, 0.0f);
  EXPECT_EQ(lists.minus.polyPoints[8], vec4(0.0f));
  EXPECT_EQ(lists.plus.nbPoly, 0);
}

TEST_F(ShapeListsTest, CompositeTakesItsFirstPathOnly) {
  level::LevelNode* c = AddBlock(sand, Cat::Sand, Geo::Composite, Op::Plus, vec2(0, 0));
  c->composite = std::vector<std::vector<vec2>>{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{5, 5}, {6, 5}, {6, 6}}, {{7, 7}}};
  AddBlock(sand, Cat::Sand, Geo::Composite, Op::Plus, vec2(0, 0));  // no outline: skipped
  ShapeLists lists = Build();
  EXPECT_EQ(lists.plus.nbPoly, 1);
  EXPECT_EQ(lists.plus.polyLengths[0], 4.0f);
  EXPECT_EQ(lists.plus.polyPoints[2], vec4(2, 2, 0, 0));
  // The first path has four points. A zero in slot 4 shows that the second path, which starts at
  // (5, 5), was not appended.
  EXPECT_EQ(lists.plus.polyPoints[4], vec4(0.0f));
}

TEST_F(ShapeListsTest, OnlyActiveBlocksOfTheRightCategoryAndGeometry) {
  root.activeSelf = false;  // the tree itself is inactive: its blocks still count
  sand->activeSelf = false;
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(1, 0));
  // A block's own inactive flag does exclude it, unlike the flags of the root and the group above.
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(2, 0))->activeSelf = false;
  AddBlock(sand, Cat::Rock, Geo::Box, Op::Plus, vec2(3, 0));
  AddBlock(sand, Cat::Sand, Geo::Line, Op::Plus, vec2(4, 0));
  sand->AddChild("no block");
  // The block at x = 5 counts, but its child must not add an entry: only direct children of the
  // group are packed.
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(5, 0))->AddChild("grandchild")->buildingBlock =
      level::BuildingBlock{};
  ShapeLists lists = Build();
  ASSERT_EQ(lists.plus.nbBox, 2);
  EXPECT_EQ(lists.plus.boxes[0].x, 1.0f);
  EXPECT_EQ(lists.plus.boxes[1].x, 5.0f);
}

TEST_F(ShapeListsTest, MissingGroupOrTreeGivesEmptyLists) {
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(1, 0));
  // The two cases are a tree without a "Rock" group and no tree at all.
  for (const ShapeLists& lists : {Build(Cat::Rock, "Rock"), BuildShapeLists(nullptr, "Sand", Cat::Sand)}) {
    EXPECT_EQ(lists.plus.nbBox + lists.plus.nbCircle + lists.plus.nbPoly, 0);
    EXPECT_EQ(lists.minus.nbBox + lists.minus.nbCircle + lists.minus.nbPoly, 0);
    // The arrays keep their full capacity even when nothing is packed; the counts alone tell how
    // many entries are in use.
    EXPECT_EQ(lists.plus.boxes.size(), 20u);
    EXPECT_EQ(lists.plus.polyPoints.size(), 500u);
  }
}

TEST_F(ShapeListsTest, OverCapacityElementsAreLeftOutAndNamed) {
  // There are 20 circle slots, so the circle with k = 20 is the one left out.
  for (int k = 0; k < 21; ++k) AddBlock(sand, Cat::Sand, Geo::Circle, Op::Plus, vec2(static_cast<float>(k), 0));
  level::LevelNode* big = AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Minus, vec2(0, 0));
  big->polygon = std::vector<vec2>(499, vec2(1, 1));
  level::LevelNode* over = AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Minus, vec2(0, 0));
  over->polygon = std::vector<vec2>(2, vec2(2, 2));  // 501 points in all
  level::LevelNode* fits = AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Minus, vec2(0, 0));
  // After the 499 points of the first polygon one slot is free. The two-point polygon is skipped
  // without using it, so this single point still fits and lands in slot 499.
  fits->polygon = std::vector<vec2>(1, vec2(3, 3));
  AddBlock(sand, Cat::Sand, Geo::Polygon, Op::Plus, vec2(0, 0));  // no outline
  // Problems are written to stderr as well as returned, so the stream is captured around the call
  // that builds the lists.
  testing::internal::CaptureStderr();
  ShapeLists lists = Build();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lists.plus.nbCircle, 20);
  EXPECT_EQ(lists.plus.circles[19].x, 19.0f);
  EXPECT_EQ(lists.minus.nbPoly, 2) << "the polygon that does not fit is left out whole";
  EXPECT_EQ(lists.minus.polyLengths[1], 1.0f);
  EXPECT_EQ(lists.minus.polyPoints[499], vec4(3, 3, 0, 0));
  EXPECT_EQ(lists.plus.nbPoly, 0);
  // One problem each for the 21st circle, the polygon that does not fit and the polygon without an
  // outline.
  ASSERT_EQ(lists.problems.size(), 3u);
  // Elements are numbered from zero, so the 21st is named 20.
  EXPECT_NE(lists.problems[0].find("\"Sand\" element 20"), std::string::npos) << lists.problems[0];
  EXPECT_NE(lists.problems[0].find("test level"), std::string::npos);
  EXPECT_NE(log.find(lists.problems[2]), std::string::npos);
}

TEST(ShapeListTest, IrisHolesGoThroughTheMinusParameters) {
  ShapeList holes;
  EXPECT_TRUE(holes.AddCircle(vec4(1, 2, 1, 1)));
  EXPECT_TRUE(holes.AddCircle(vec4(1.5f, 2, 1, 1)));
  platform::Material mat(nullptr, "iris");
  // Only the minus parameters are written. The arrays go over at full capacity, 20 entries or 500
  // points, although just two circles are in use.
  SetMinusParameters(mat, holes);
  EXPECT_EQ(mat.GetInt("_nbCircleMinus"), 2);
  EXPECT_EQ(mat.GetInt("_nbBoxMinus"), 0);
  EXPECT_EQ(mat.GetInt("_nbPolyMinus"), 0);
  ASSERT_NE(mat.GetVectorArray("_circleMinusTrans"), nullptr);
  EXPECT_EQ(mat.GetVectorArray("_circleMinusTrans")->size(), 20u);
  EXPECT_EQ((*mat.GetVectorArray("_circleMinusTrans"))[1], vec4(1.5f, 2, 1, 1));
  EXPECT_EQ(mat.GetFloatArray("_polyMinusLength")->size(), 20u);
  EXPECT_EQ(mat.GetVectorArray("_polyMinusPoints")->size(), 500u);
  EXPECT_FALSE(mat.Has("_nbBoxPlus")) << "the Plus lists keep the material's own values";
}

// The parameters an init pass receives.
TEST(InitParametersTest, InitMaterialReceivesPositionRangeAndBothLists) {
  TerrainConfig config;
  config.sandTargets = config.rockTargets = {{{16, 32}, {16, 128}}};
  test::TerrainWorld world(true, config);
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* rock = root->AddChild("Rock");
  AddBlock(rock, Cat::Rock, Geo::Box, Op::Minus, vec2(1, 2), vec2(3, 4));
  SDF_ReadWrite& store = world.store();
  // The store's fields are set by hand in place of a manager reset. They must be in place before
  // InitRTWithMat, which reads the tree, the quad's size and its position.
  store.elementsParentTrans = root.get();
  store.quadScale = vec2(8, 64);
  store.quadTrans->SetWorldPosition(vec3(0, -24, 0.01f));
  // A copy of the material takes the parameters, so the store's own one stays as it was.
  platform::Material mat(*store.initMat_Rock);
  platform::RenderTarget rt(16, 128, "rock");
  store.InitRTWithMat(rt, mat, Cat::Rock);
  // The centre comes from the quad's node, without its z, and the size from quadScale.
  EXPECT_EQ(mat.GetVector("_posScale"), vec4(0, -24, 8, 64));
  EXPECT_EQ(mat.GetFloat("_range"), 0.5f);
  EXPECT_EQ(mat.GetInt("_nbBoxMinus"), 1);
  EXPECT_EQ((*mat.GetVectorArray("_boxMinusTrans"))[0], vec4(1, 2, 1.5f, 2));
  EXPECT_EQ(mat.GetInt("_nbBoxPlus"), 0);

  // A fresh copy is needed: the first one already holds the shape counts, which would hide whether
  // this pass wrote them.
  platform::Material other(*store.initMat_Rock);
  store.InitRTWithMat(rt, other, Cat::Zone);
  EXPECT_TRUE(other.Has("_posScale"));
  EXPECT_FALSE(other.Has("_nbBoxPlus")) << "other categories draw nothing";
}

}  // namespace
}  // namespace sb::terrain
