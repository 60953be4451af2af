// Resting and swept contacts of a particle against a closed polygon.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "physics/physical_object.h"

namespace sb::physics {
namespace {

const std::vector<vec2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

struct Case {
  const char* name;
  vec2 p0, p1;  // the resting form uses p1 only
  int32_t particle;
  vec2 point, normal;
};

void ExpectRecord(const CollisionConstraint& c, const Case& k) {
  EXPECT_EQ(c.particleIndex, k.particle) << k.name;
  EXPECT_NEAR(c.contactPoint.x, k.point.x, 1e-6f) << k.name;
  EXPECT_NEAR(c.contactPoint.y, k.point.y, 1e-6f) << k.name;
  EXPECT_NEAR(c.contactNormal.x, k.normal.x, 1e-6f) << k.name;
  EXPECT_NEAR(c.contactNormal.y, k.normal.y, 1e-6f) << k.name;
  EXPECT_EQ(c.type, kContactStatic) << k.name;
}

TEST(GetStaticCollisionConstraintOnPolygon, UnitSquare) {
  const float h = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"near the right side", {}, {0.9f, 0.5f}, 3, {1, 0.5f}, {1, 0}},
      {"near the bottom", {}, {0.5f, 0.1f}, 3, {0.5f, 0}, {0, -1}},
      {"centre: the lowest edge index wins", {}, {0.5f, 0.5f}, 3, {0.5f, 0}, {0, -1}},
      {"near the top", {}, {0.4f, 0.95f}, 3, {0.4f, 1}, {0, 1}},
      // Equally near the bottom and the left: edge 0 (bottom) wins, its start
      // is the nearest point, so the corner's bisector is the normal.
      {"on the diagonal near the corner", {}, {0.1f, 0.1f}, 3, {0.1f, 0}, {0, -1}},
      {"at a corner", {}, {0.0f, 0.0f}, 3, {0, 0}, {-h, -h}},
  };
  for (const auto& c : cases) {
    ExpectRecord(PhysicalObject::GetStaticCollisionConstraintOnPolygon(c.particle, c.p1, kSquare), c);
  }
}

TEST(GetContinuousCollisionConstraintOnPolygon, UnitSquare) {
  const Case cases[] = {
      {"down through the top", {0.5f, 2}, {0.5f, 0.5f}, 5, {0.5f, 1}, {0, 1}},
      {"in through the right", {2, 0.5f}, {0.5f, 0.5f}, 5, {1, 0.5f}, {1, 0}},
      {"ending exactly on an edge", {0.5f, -1}, {0.5f, 0}, 5, {0.5f, 0}, {0, -1}},
      {"path stays outside", {2, 2}, {3, 2}, -1, {0, 0}, {0, 0}},
      {"path along an edge", {0.5f, 0}, {0.9f, 0}, -1, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    ExpectRecord(PhysicalObject::GetContinuousCollisionConstraintOnPolygon(c.particle, c.p0, c.p1, kSquare), c);
  }
}

TEST(GetContinuousCollisionConstraintOnPolygon, FirstCrossedEdgeInVertexOrderNotTheNearest) {
  // A thin horizontal strip: edge 0 is the bottom (far side for a path
  // coming from above), edge 2 the top (near side).
  const std::vector<vec2> strip{{0, 0}, {4, 0}, {4, 0.1f}, {0, 0.1f}};
  CollisionConstraint c = PhysicalObject::GetContinuousCollisionConstraintOnPolygon(0, {1, 1}, {1, -1}, strip);
  EXPECT_EQ(c.particleIndex, 0);
  EXPECT_NEAR(c.contactPoint.y, 0.0f, 1e-6f);
  EXPECT_EQ(c.contactNormal, vec2(0, -1));
}

}  // namespace
}  // namespace sb::physics
