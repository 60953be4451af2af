// The static contact pass of one body (walls, obstacles, sand, rock) and the
// terrain samples it reads.

#include <memory>

#include <gtest/gtest.h>

#include "physics/physical_object.h"
#include "physics/physics_manager.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using testing::EncodeTexel;
using testing::TerrainField;

class ContactBody : public platform::ComponentOf<ContactBody, PhysicalObject> {
 public:
  void Place(std::vector<vec2> last, std::vector<vec2> next) {
    lastPos = std::move(last);
    newPos = std::move(next);
    nbPoints = static_cast<int32_t>(lastPos.size());
    collisionConstraints.clear();
    collidingIndex.clear();
  }
};

class StaticContactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>();
    world->boundaryWidth = 2.94f;
  }
  ContactBody* MakeBody() {
    auto* b = engine->scene().CreateRoot("body")->AddComponent<ContactBody>();
    b->Init();
    return b;
  }
  void SetObstacles(Polygons polys) { world->obstacles = std::make_shared<const Polygons>(std::move(polys)); }

  test::TestEngine engine;
  TerrainField terrain{engine->scene()};
  PhysicsManager* world = nullptr;
};

TEST_F(StaticContactsTest, SandSampleAtTexelCentreHalfwayAndBeforeTheCopy) {
  const float range = 0.5f;
  auto& tex = terrain.sand->texels();
  const int w = terrain.sand->width();
  // Texel (100, 200) holds distance 0.25, gradient (0.2, -0.6); its right
  // neighbour R = 0, the one above R = 255.
  tex[100 + 200 * w] = EncodeTexel(vec3(0.25f, 0.2f, -0.6f), range);
  tex[101 + 200 * w] = platform::Pack({0, 128, 128, 255});
  tex[100 + 201 * w] = platform::Pack({255, 128, 128, 255});
  tex[101 + 201 * w] = platform::Pack({0, 128, 128, 255});

  const vec2 centre = terrain.TexelCentre(100, 200);
  const vec3 atCentre = terrain.store->GetSandSDFValuesAtPoint(centre);
  const platform::Rgba8 c = platform::Unpack(tex[100 + 200 * w]);
  EXPECT_FLOAT_EQ(atCentre.x, (c.r / 255.0f - 0.5f) * 2.0f * range);
  EXPECT_FLOAT_EQ(atCentre.y, (c.g - 127.0f) / 127.0f);
  EXPECT_FLOAT_EQ(atCentre.z, (c.b - 127.0f) / 127.0f);

  // Halfway between (100, 201) with R = 255 and (101, 201) with R = 0: the
  // raw bytes blend to 127.5, which decodes to exactly 0.
  const vec2 upper = terrain.TexelCentre(100, 201);
  const vec2 halfway = (upper + terrain.TexelCentre(101, 201)) * 0.5f;
  EXPECT_EQ(terrain.store->GetSandSDFValuesAtPoint(halfway).x, 0.0f);
  // Gradient bytes: G = B = 128 is one step (1/127) above zero, which is 127.
  EXPECT_NEAR(terrain.store->GetSandSDFValuesAtPoint(terrain.TexelCentre(101, 200)).y, 1.0f / 127.0f, 1e-6f);

  terrain.store->initialized = false;
  EXPECT_EQ(terrain.store->GetSandSDFValuesAtPoint(centre), vec3(0.0f));
  EXPECT_EQ(terrain.store->GetRockSDFValuesAtPoint(centre), vec3(0.0f));
}

TEST_F(StaticContactsTest, SandContactPointsAlongTheReversedGradient) {
  terrain.FillSand([](vec2 p) { return testing::GroundBelow(0.0f, p); });
  ContactBody* body = MakeBody();
  body->Place({{0.3f, -0.1f}}, {{0.3f, -0.2f}});
  body->GetStaticCollisions();
  ASSERT_EQ(body->collisionConstraints.size(), 1u);
  const CollisionConstraint& c = body->collisionConstraints[0];
  // Quantised to the encoding's steps (2 * range / 255).
  EXPECT_NEAR(c.contactPoint.y, 0.0f, 0.004f);
  EXPECT_NEAR(c.contactPoint.x, 0.3f, 0.004f);
  EXPECT_NEAR(c.contactNormal.x, 0.0f, 0.005f);
  EXPECT_NEAR(c.contactNormal.y, 1.0f, 0.005f);
  EXPECT_EQ(c.type, kContactStatic);
}

TEST_F(StaticContactsTest, TerrainIsSampledOnlyStrictlyInsideTheWindow) {
  terrain.FillSand([](vec2) { return vec3(0.5f, 0.0f, -1.0f); });
  ContactBody* body = MakeBody();
  struct Case {
    vec2 p;
    bool contact;
  };
  // The window is x in (-3.5, 3.5), y in (-7.5, 7.5); walls at +-2.94 are
  // avoided by keeping x inside them, except for the last case.
  const Case cases[] = {{{0, 7.49f}, true}, {{0, 7.5f}, false}, {{0, -7.6f}, false}, {{0, 0}, true}};
  for (const auto& c : cases) {
    body->Place({c.p}, {c.p});
    body->GetStaticCollisions();
    EXPECT_EQ(body->collisionConstraints.size(), c.contact ? 1u : 0u) << c.p.x << ", " << c.p.y;
  }
  // x = 3.6 is beyond the wall and outside the window: only the wall.
  body->Place({{3.6f, 0}}, {{3.6f, 0}});
  body->GetStaticCollisions();
  ASSERT_EQ(body->collisionConstraints.size(), 1u);
  EXPECT_EQ(body->collisionConstraints[0].contactNormal, vec2(-1, 0));
}

TEST_F(StaticContactsTest, ZeroDistanceGivesNoContact) {
  // R bytes 127 and 128 blended halfway decode to exactly 0.
  const uint32_t below = platform::Pack({128, 128, 0, 255});
  const uint32_t above = platform::Pack({127, 128, 0, 255});
  auto& tex = terrain.sand->texels();
  const int w = terrain.sand->width();
  for (int i = 0; i < w; ++i) {
    tex[i + 255 * w] = below;
    tex[i + 256 * w] = above;
  }
  ContactBody* body = MakeBody();
  const vec2 p = (terrain.TexelCentre(128, 255) + terrain.TexelCentre(128, 256)) * 0.5f;
  ASSERT_EQ(terrain.store->GetSandSDFValuesAtPoint(p).x, 0.0f);
  body->Place({p}, {p});
  body->GetStaticCollisions();
  EXPECT_TRUE(body->collisionConstraints.empty());
}

TEST_F(StaticContactsTest, RecordOrderIsWallsObstaclesSandRock) {
  terrain.FillSand([](vec2 p) { return testing::GroundBelow(0.0f, p); });
  terrain.FillRock([](vec2 p) { return testing::GroundBelow(-0.05f, p); });
  // Two overlapping obstacles around the particle.
  SetObstacles({{{2.0f, -1.0f}, {3.5f, -1.0f}, {3.5f, 1.0f}, {2.0f, 1.0f}},
                {{2.5f, -2.0f}, {3.6f, -2.0f}, {3.6f, 2.0f}, {2.5f, 2.0f}}});
  ContactBody* body = MakeBody();
  // Particle 0 beyond the right wall, inside both obstacles, sand and rock;
  // particle 1 in free space.
  body->Place({{3.0f, -0.3f}, {0.0f, 3.0f}}, {{3.0f, -0.3f}, {0.0f, 3.0f}});
  body->GetStaticCollisions();
  ASSERT_EQ(body->collisionConstraints.size(), 5u);
  const auto& r = body->collisionConstraints;
  EXPECT_EQ(r[0].contactNormal, vec2(-1, 0));        // right wall
  EXPECT_FLOAT_EQ(r[1].contactPoint.x, 3.5f);        // first obstacle: nearest side x = 3.5
  EXPECT_FLOAT_EQ(r[2].contactPoint.x, 2.5f);        // second obstacle: nearest side x = 2.5
  EXPECT_NEAR(r[3].contactPoint.y, 0.0f, 0.004f);    // sand surface
  EXPECT_NEAR(r[4].contactPoint.y, -0.05f, 0.004f);  // rock surface
  for (size_t k = 0; k < r.size(); ++k) {
    EXPECT_EQ(r[k].particleIndex, 0);
    EXPECT_EQ(body->collidingIndex[k], 0);
  }
}

TEST_F(StaticContactsTest, ObstacleFormsByWhereThePathStartsAndEnds) {
  SetObstacles({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  ContactBody* body = MakeBody();
  struct Case {
    const char* name;
    vec2 last, next;
    size_t records;
    vec2 point;
  };
  const Case cases[] = {
      {"inside at both ends: resting", {0.5f, 0.95f}, {0.5f, 0.9f}, 1, {0.5f, 1.0f}},
      {"entering: swept", {0.2f, 1.5f}, {0.2f, 0.5f}, 1, {0.2f, 1.0f}},
      {"leaving: none", {0.5f, 0.9f}, {0.5f, 1.2f}, 0, {}},
      {"outside: none", {2, 2}, {2, 1.5f}, 0, {}},
  };
  for (const auto& c : cases) {
    body->Place({c.last}, {c.next});
    body->GetStaticCollisions();
    ASSERT_EQ(body->collisionConstraints.size(), c.records) << c.name;
    if (c.records == 0) continue;
    EXPECT_NEAR(body->collisionConstraints[0].contactPoint.x, c.point.x, 1e-6f) << c.name;
    EXPECT_NEAR(body->collisionConstraints[0].contactPoint.y, c.point.y, 1e-6f) << c.name;
    EXPECT_EQ(body->collisionConstraints[0].contactNormal, vec2(0, 1)) << c.name;
  }
}

TEST_F(StaticContactsTest, AThinStripCrossedWithinOneStepIsNotSeen) {
  // Sand only in 0 < y < 0.1; the particle jumps from 0.5 to -0.5.
  terrain.FillSand([](vec2 p) { return testing::SolidBox({-4, 0}, {4, 0.1f}, p); });
  ContactBody* body = MakeBody();
  body->Place({{0, 0.5f}}, {{0, -0.5f}});
  body->GetStaticCollisions();
  EXPECT_TRUE(body->collisionConstraints.empty());
}

}  // namespace
}  // namespace sb::physics
