#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level/level_tree.h"

namespace sb::level {
namespace {

constexpr float kEps = 1e-4f;

// root -> group -> element, each with its own transform.
struct Chain {
  LevelNode root;
  LevelNode* group = nullptr;
  LevelNode* element = nullptr;
  Chain() {
    root.name = "root";
    group = root.AddChild("Sand");
    element = group->AddChild("e");
  }
};

TEST(LevelTreeTest, LevelPositionComposesEveryAncestorRootIncluded) {
  Chain c;
  c.root.localPosition = vec3(1.0f, 0.0f, 0.0f);
  c.root.localRotation = RotationZ(90.0f);
  c.root.localScale = vec3(2.0f);
  c.group->localPosition = vec3(0.0f, 1.0f, 0.0f);
  c.element->localPosition = vec3(1.0f, 0.0f, 5.0f);
  // (1, 0) in the group is (1, 1) in the root, scaled (2, 2), turned a
  // quarter turn (-2, 2), moved by the root (-1, 2).
  vec2 p = c.element->LevelPosition();
  EXPECT_NEAR(p.x, -1.0f, kEps);
  EXPECT_NEAR(p.y, 2.0f, kEps);
  // The element's own rotation and scale do not move its origin.
  c.element->localRotation = RotationZ(37.0f);
  c.element->localScale = vec3(3.0f, 0.5f, 1.0f);
  p = c.element->LevelPosition();
  EXPECT_NEAR(p.x, -1.0f, kEps);
  EXPECT_NEAR(p.y, 2.0f, kEps);
}

TEST(LevelTreeTest, LocalPointsTakeTheNodesScaleRotationPositionThenEachAncestors) {
  Chain c;
  c.root.localPosition = vec3(1.0f, 0.0f, 0.0f);
  c.root.localRotation = RotationZ(90.0f);
  c.root.localScale = vec3(2.0f);
  c.group->localPosition = vec3(0.0f, 1.0f, 0.0f);
  c.element->localPosition = vec3(1.0f, 0.0f, 0.0f);
  c.element->localRotation = RotationZ(90.0f);
  c.element->localScale = vec3(2.0f, 1.0f, 1.0f);
  // (1, 0): scaled (2, 0), turned (0, 2), + element (1, 2), + group (1, 3),
  // root: scaled (2, 6), turned (-6, 2), moved (-5, 2).
  vec2 p = c.element->ToLevel(vec2(1.0f, 0.0f));
  EXPECT_NEAR(p.x, -5.0f, kEps);
  EXPECT_NEAR(p.y, 2.0f, kEps);
  // The element's scale applies before its rotation: its x scale does not
  // stretch (0, 1).
  p = c.element->ToLevel(vec2(0.0f, 1.0f));
  // (0, 1) -> (0, 1) -> (-1, 0) -> (0, 0) -> (0, 1) -> (0, 2) -> (-2, 0) -> (-1, 0)
  EXPECT_NEAR(p.x, -1.0f, kEps);
  EXPECT_NEAR(p.y, 0.0f, kEps);
}

struct AngleCase {
  float root, group, element, expected;
};

class LevelAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(LevelAngleTest, ComposedZAngleInDegreesWithinZeroTo360) {
  const AngleCase& a = GetParam();
  Chain c;
  c.root.localRotation = RotationZ(a.root);
  c.group->localRotation = RotationZ(a.group);
  c.element->localRotation = RotationZ(a.element);
  float angle = c.element->LevelAngleDegrees();
  EXPECT_GE(angle, 0.0f);
  EXPECT_LT(angle, 360.0f);
  EXPECT_NEAR(angle, a.expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Angles, LevelAngleTest,
                         ::testing::Values(AngleCase{0, 0, -30, 330}, AngleCase{0, 0, 90, 90}, AngleCase{0, 0, 0, 0},
                                           AngleCase{0, 0, 360, 0}, AngleCase{0, 0, 450, 90}, AngleCase{45, 0, 30, 75},
                                           AngleCase{-90, 0, -90, 180}, AngleCase{200, 100, 100, 40},
                                           AngleCase{0, 30, -60, 330}));

TEST(LevelTreeTest, AngleJustBelowZeroNeverReaches360) {
  LevelNode n;
  n.localRotation = RotationZ(-0.00001f);
  float angle = n.LevelAngleDegrees();
  EXPECT_GE(angle, 0.0f);
  EXPECT_LT(angle, 360.0f);
}

// Names of the elements a walk visits.
std::vector<std::string> Visited(const LevelNode& root, std::string_view group,
                                 std::optional<BuildingBlock::Category> category, bool* found = nullptr) {
  std::vector<std::string> names;
  bool f = WalkGroup(root, group, category, [&](const LevelNode& e) { names.push_back(e.name); });
  if (found) *found = f;
  return names;
}

TEST(LevelTreeTest, WalkTakesActiveElementsOfTheFirstGroupInSiblingOrder) {
  using Cat = BuildingBlock::Category;
  LevelNode root;
  LevelNode* blobs = root.AddChild("Blobs");
  blobs->activeSelf = false;  // a group's own flag is never consulted
  auto add = [](LevelNode* g, const char* name, std::optional<Cat> cat, bool active = true) {
    LevelNode* e = g->AddChild(name);
    if (cat) e->buildingBlock = BuildingBlock{*cat};
    e->activeSelf = active;
    return e;
  };
  LevelNode* a = add(blobs, "a", Cat::Blob);
  add(a, "grandchild", Cat::Blob);  // below an element: never visited
  add(blobs, "off", Cat::Blob, false);
  add(blobs, "no block", std::nullopt);
  add(blobs, "rigid", Cat::Rigid);
  add(blobs, "b", Cat::Blob);
  LevelNode* second = root.AddChild("Blobs");  // only the first group of a name is read
  add(second, "other", Cat::Blob);

  bool found = false;
  EXPECT_EQ(Visited(root, "Blobs", Cat::Blob, &found), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(found);
  // Without a category ("Hint") every active child is visited.
  EXPECT_EQ(Visited(root, "Blobs", std::nullopt), (std::vector<std::string>{"a", "no block", "rigid", "b"}));
  // Names match exactly, case included; a missing group is reported.
  EXPECT_TRUE(Visited(root, "blobs", Cat::Blob, &found).empty());
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace sb::level
