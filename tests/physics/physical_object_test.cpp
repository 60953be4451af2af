// The body base: world constants, the terrain window, side walls, Mod.

#include <gtest/gtest.h>

#include "physics/physical_object.h"
#include "physics/physics_manager.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using testing::TerrainField;

// A bare body: particles placed by the test.
class BareBody : public platform::ComponentOf<BareBody, PhysicalObject> {
 public:
  // The particle count is taken from the last positions, so both lists must have the same length.
  // Contact lists are left as they are.
  void Place(std::vector<vec2> last, std::vector<vec2> next) {
    lastPos = std::move(last);
    newPos = std::move(next);
    nbPoints = static_cast<int32_t>(lastPos.size());
  }
};

// Entry k of both lists must name the same particle. A size mismatch leaves this helper before the
// loop could index past the shorter list, but the calling test goes on.
void ExpectListsParallel(const PhysicalObject& body) {
  ASSERT_EQ(body.collidingIndex.size(), body.collisionConstraints.size());
  for (size_t k = 0; k < body.collidingIndex.size(); ++k) {
    EXPECT_EQ(body.collidingIndex[k], body.collisionConstraints[k].particleIndex) << "record " << k;
  }
}

// A height to width ratio above 1.7 selects 2.94, anything else 3.29: 1920 / 1080 is about 1.78,
// 1800 / 1080 about 1.67. A fresh engine and world per row let each width be derived from that
// row's screen.
TEST(SetConstants, BoundaryWidthFollowsScreenRatio) {
  struct Case {
    int width, height;
    float expected;
  };
  // 1000 x 1700 is exactly 1.7 in single precision: not taller than 1.7.
  const Case cases[] = {
      {1080, 1920, 2.94f}, {1080, 1800, 3.29f}, {1000, 1700, 3.29f}, {1000, 1701, 2.94f}, {1920, 1080, 3.29f}};
  for (const auto& c : cases) {
    test::TestEngine engine{{.gpu = false, .width = c.width, .height = c.height}};
    auto* world = engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>();
    EXPECT_EQ(world->boundaryWidth, c.expected) << c.width << " x " << c.height;
  }
}

// Members are built in declaration order, so the engine must stay ahead of the terrain, which
// creates its nodes in the engine's scene. Both exist before SetUp adds the world and the body.
class BodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>();
    // Pinned so that the wall tables do not depend on the engine's default screen size. It has to
    // precede the body's Init, which copies it.
    world->boundaryWidth = 3.29f;
    body = engine->scene().CreateRoot("body")->AddComponent<BareBody>();
    body->Init();
  }
  test::TestEngine engine;
  TerrainField terrain{engine->scene()};
  PhysicsManager* world = nullptr;
  BareBody* body = nullptr;
};

// The default quad spans -4 to 4 by -8 to 8, and the window is inset by 0.5 on each side.
TEST_F(BodyTest, InitCopiesWorldConstantsAndShrinksTheQuad) {
  EXPECT_EQ(body->sdfReadWrite, terrain.store);
  EXPECT_EQ(body->boundaryWidth, 3.29f);
  EXPECT_EQ(body->obstacles, world->obstacles);
  EXPECT_FLOAT_EQ(body->xMinTex, -3.5f);
  EXPECT_FLOAT_EQ(body->xMaxTex, 3.5f);
  EXPECT_FLOAT_EQ(body->yMinTex, -7.5f);
  EXPECT_FLOAT_EQ(body->yMaxTex, 7.5f);
}

// Only the node is moved, not the centre and scale held by the store, so the window must come from
// the node's transform. In x the quad spans 1 - 4 = -3 to 5, giving -2.5 to 4.5; in y it spans -56
// to 8, giving -55.5 to 7.5.
TEST_F(BodyTest, WindowFollowsAMovedAndScaledQuadAtInit) {
  terrain.quad->localPosition = vec3(1.0f, -24.0f, 0.0f);
  terrain.quad->localScale = vec3(8.0f, 64.0f, 1.0f);
  body->Init();
  EXPECT_FLOAT_EQ(body->xMinTex, -2.5f);
  EXPECT_FLOAT_EQ(body->xMaxTex, 4.5f);
  EXPECT_FLOAT_EQ(body->yMinTex, -55.5f);
  EXPECT_FLOAT_EQ(body->yMaxTex, 7.5f);
}

struct WallCase {
  const char* name;
  vec2 last, next;
  bool contact;
  vec2 point;
};

TEST_F(BodyTest, LeftWall) {
  const WallCase cases[] = {
      {"crossing", {-3.0f, 1.0f}, {-3.5f, 0.0f}, true, {-3.29f, 0.42f}},
      {"resting beyond", {-3.4f, 2.0f}, {-3.45f, 1.9f}, true, {-3.29f, 1.9f}},
      {"exactly on the wall", {-3.29f, 1.0f}, {-3.29f, 0.5f}, false, {}},
      {"leaving outward to inward", {-3.4f, 1.0f}, {-3.2f, 1.0f}, false, {}},
      {"inside", {0.0f, 0.0f}, {-1.0f, 0.0f}, false, {}},
      {"from the wall outward", {-3.29f, 0.0f}, {-3.39f, 1.0f}, true, {-3.29f, 0.0f}},
  };
  for (const auto& c : cases) {
    body->Place({c.last}, {c.next});
    // Place keeps earlier contacts, so without clearing both lists a row would also count those of
    // the rows before it.
    body->collisionConstraints.clear();
    body->collidingIndex.clear();
    body->GetLeftWallCollision(0);
    // Both walls are asked, so a size of one also shows that the opposite wall stayed silent.
    body->GetRightWallCollision(0);
    ASSERT_EQ(body->collisionConstraints.size(), c.contact ? 1u : 0u) << c.name;
    ExpectListsParallel(*body);
    // Rows without contact have no record to read and leave their point unset.
    if (!c.contact) continue;
    const CollisionConstraint& r = body->collisionConstraints[0];
    EXPECT_EQ(r.particleIndex, 0) << c.name;
    EXPECT_NEAR(r.contactPoint.x, c.point.x, 1e-6f) << c.name;
    EXPECT_NEAR(r.contactPoint.y, c.point.y, 1e-5f) << c.name;
    EXPECT_EQ(r.contactNormal, vec2(1.0f, 0.0f)) << c.name;
    EXPECT_EQ(r.type, kContactStatic) << c.name;
  }
}

// The left wall's numbers with x negated; the normal flips to (-1, 0) because it points back into
// the field.
TEST_F(BodyTest, RightWallIsTheMirrorImage) {
  const WallCase cases[] = {
      {"crossing", {3.0f, 1.0f}, {3.5f, 0.0f}, true, {3.29f, 0.42f}},
      {"resting beyond", {3.4f, 2.0f}, {3.45f, 1.9f}, true, {3.29f, 1.9f}},
      {"exactly on the wall", {3.29f, 1.0f}, {3.29f, 0.5f}, false, {}},
      {"leaving outward to inward", {3.4f, 1.0f}, {3.2f, 1.0f}, false, {}},
  };
  for (const auto& c : cases) {
    body->Place({c.last}, {c.next});
    body->collisionConstraints.clear();
    body->collidingIndex.clear();
    body->GetLeftWallCollision(0);
    body->GetRightWallCollision(0);
    ASSERT_EQ(body->collisionConstraints.size(), c.contact ? 1u : 0u) << c.name;
    if (!c.contact) continue;
    const CollisionConstraint& r = body->collisionConstraints[0];
    EXPECT_NEAR(r.contactPoint.x, c.point.x, 1e-6f) << c.name;
    EXPECT_NEAR(r.contactPoint.y, c.point.y, 1e-5f) << c.name;
    EXPECT_EQ(r.contactNormal, vec2(-1.0f, 0.0f)) << c.name;
  }
}

// The built-in remainder keeps the sign of the dividend, so -1 % 26 is -1. Here the result must
// lie in 0 to m - 1: index -1 in a ring of 26 wraps to 25, and -52 gives 0.
TEST(Mod, NonNegativeRemainder) {
  struct Case {
    int32_t x, m, expected;
  };
  const Case cases[] = {{-1, 26, 25}, {26, 26, 0}, {27, 26, 1}, {0, 26, 0}, {-27, 26, 25}, {-52, 26, 0}, {5, 3, 2}};
  for (const auto& c : cases) EXPECT_EQ(PhysicalObject::Mod(c.x, c.m), c.expected) << c.x << " mod " << c.m;
}

}  // namespace
}  // namespace sb::physics
