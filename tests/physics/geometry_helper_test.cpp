/*
 * Checks the plane-geometry helpers against tables of results worked out by hand. A test loops
 * over its rows, calls one helper per row and streams the row's name into the message, so a
 * failure points at the case. The rows lean on the awkward inputs: points exactly on a side,
 * zero-length segments, parallel lines and gradients with no direction. Expected signs follow
 * counter-clockwise rings, whose edge normals point outward.
 */
#include "geometry/geometry_helper.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace sb::physics {
namespace {

namespace G = geometry::GeometryHelper;

const std::vector<vec2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

struct InsideCase {
  const char* name;
  vec2 point;
  bool inside;
};

// Sides are half-open: the left and bottom ones belong to the square, the right and top ones do
// not. (0, 0.5) is inside while (1, 0.5) is outside, so of two squares sharing a side only one
// claims a point on it.
TEST(PointInPolygon, UnitSquareSidesAndCorners) {
  const InsideCase cases[] = {
      {"centre", {0.5f, 0.5f}, true},           {"right of square", {1.5f, 0.5f}, false},
      {"left side", {0.0f, 0.5f}, true},        {"bottom side", {0.5f, 0.0f}, true},
      {"right side", {1.0f, 0.5f}, false},      {"top side", {0.5f, 1.0f}, false},
      {"below", {0.5f, -0.01f}, false},         {"above", {0.5f, 1.01f}, false},
      {"left of square", {-0.5f, 0.5f}, false}, {"near top-left corner inside", {0.01f, 0.99f}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(G::PointInPolygon(c.point, kSquare), c.inside) << c.name;
  }
}

// Fewer than three vertices enclose no area. The last row asks about (0.5, 0.5), which lies
// exactly on the two-point segment, and still expects false.
TEST(PointInPolygon, DegeneratePolygonsContainNothing) {
  EXPECT_FALSE(G::PointInPolygon({0, 0}, std::vector<vec2>{}));
  EXPECT_FALSE(G::PointInPolygon({0, 0}, std::vector<vec2>{{0, 0}}));
  EXPECT_FALSE(G::PointInPolygon({0, 0}, std::vector<vec2>{{0, 0}, {0, 0}}));
  EXPECT_FALSE(G::PointInPolygon({0.5f, 0.5f}, std::vector<vec2>{{0, 0}, {1, 1}}));
}

TEST(PointInPolygon, WindingDoesNotMatterAndConcaveShapesWork) {
  const std::vector<vec2> clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  EXPECT_TRUE(G::PointInPolygon({0.5f, 0.5f}, clockwise));
  // A "U": the notch between the arms is outside.
  const std::vector<vec2> u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  EXPECT_TRUE(G::PointInPolygon({0.5f, 2.0f}, u));
  EXPECT_FALSE(G::PointInPolygon({1.5f, 2.0f}, u));
  EXPECT_TRUE(G::PointInPolygon({2.5f, 2.0f}, u));
  EXPECT_TRUE(G::PointInPolygon({1.5f, 0.5f}, u));
}

struct ClosestCase {
  const char* name;
  vec2 p, p1, p2, expected;
};

// The projection is clamped to the ends: (-1, 1) projects to -0.5 of the edge's length and must
// give p1. For the slanted row the fraction is (0*2 + 2*2) / 8 = 0.5, hence (1, 1). A zero-length
// edge has no fraction at all, and the answer is its single point.
TEST(GetClosestPointOnEdge, EndsAndInterior) {
  const ClosestCase cases[] = {
      {"behind p1", {-1, 1}, {0, 0}, {2, 0}, {0, 0}},     {"beyond p2", {3, -1}, {0, 0}, {2, 0}, {2, 0}},
      {"interior", {0.5f, 1}, {0, 0}, {2, 0}, {0.5f, 0}}, {"zero-length edge", {5, 5}, {1, 1}, {1, 1}, {1, 1}},
      {"slanted", {0, 2}, {0, 0}, {2, 2}, {1, 1}},
  };
  for (const auto& c : cases) {
    vec2 r = G::GetClosestPointOnEdge(c.p, c.p1, c.p2);
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
  }
}

struct NormalCase {
  const char* name;
  vec2 p;
  vec2 expected;
};

// The edge under test runs from the third argument to the fourth; the second and fifth are its
// neighbours in the ring. Where the closest point is a corner, the normals of the two edges
// meeting there are blended: (0, -1) and (1, 0) add up to (1, -1), which has unit length as (h,
// -h).
TEST(GetNormalAtClosestPointOnEdge, SquareRightEdgeAndItsCorners) {
  const float h = 1.0f / std::sqrt(2.0f);
  // Edge (1,0) -> (1,1) of the counter-clockwise unit square.
  const NormalCase cases[] = {
      {"middle of edge", {2, 0.5f}, {1, 0}},
      {"lower corner", {2, -1}, {h, -h}},
      {"upper corner", {2, 2}, {h, h}},
  };
  for (const auto& c : cases) {
    vec2 n = G::GetNormalAtClosestPointOnEdge(c.p, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    EXPECT_NEAR(n.x, c.expected.x, 1e-6f) << c.name;
    EXPECT_NEAR(n.y, c.expected.y, 1e-6f) << c.name;
  }
}

// The point is closest to (0, 0), where the normals are (0, 1) and (0, -1). Their sum has no
// direction, and normalising it would give NaN, which would fail the exact comparison with zero.
TEST(GetNormalAtClosestPointOnEdge, FoldedBackEdgesGiveZero) {
  // p0 -> p1 runs back along p1 -> p2: the two unit normals cancel.
  vec2 n = G::GetNormalAtClosestPointOnEdge({-1, 0}, {2, 0}, {0, 0}, {2, 0}, {3, 0});
  EXPECT_EQ(n, vec2(0.0f));
}

TEST(GetSegmentsIntersectionPointAndNormal, CrossingTouchingAndParallel) {
  // Values that no hit in the table produces. They are loaded before each call, so a miss that
  // writes to its outputs shows up as a changed q or n.
  const vec2 sentinelQ{7, 7}, sentinelN{8, 8};
  struct Case {
    const char* name;
    vec2 p0, p1, p2, p3;
    bool hit;
    vec2 q, n;
  };
  // The normal comes from p2 -> p3 alone: (1, 1) -> (0, 1) gives (0, 1) whether the path arrives
  // from above or below. Touching an end counts as a hit, while collinear segments count as a miss
  // even when they overlap.
  const Case cases[] = {
      {"cross", {0.5f, 2}, {0.5f, 0.5f}, {1, 1}, {0, 1}, true, {0.5f, 1}, {0, 1}},
      {"touch at path end", {0.5f, 2}, {0.5f, 1}, {1, 1}, {0, 1}, true, {0.5f, 1}, {0, 1}},
      {"touch at edge end", {1, 2}, {1, 0}, {1, 1}, {0, 1}, true, {1, 1}, {0, 1}},
      {"normal of second segment whatever the path direction",
       {0.5f, 0},
       {0.5f, 2},
       {1, 1},
       {0, 1},
       true,
       {0.5f, 1},
       {0, 1}},
      {"miss", {2, 2}, {3, 3}, {1, 1}, {0, 1}, false, sentinelQ, sentinelN},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, sentinelQ, sentinelN},
      {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, sentinelQ, sentinelN},
  };
  for (const auto& c : cases) {
    vec2 q = sentinelQ, n = sentinelN;
    EXPECT_EQ(G::GetSegmentsIntersectionPointAndNormal(c.p0, c.p1, c.p2, c.p3, q, n), c.hit) << c.name;
    EXPECT_NEAR(q.x, c.q.x, 1e-6f) << c.name;
    EXPECT_NEAR(q.y, c.q.y, 1e-6f) << c.name;
    EXPECT_NEAR(n.x, c.n.x, 1e-6f) << c.name;
    EXPECT_NEAR(n.y, c.n.y, 1e-6f) << c.name;
  }
}

// The crossing row cannot be answered from end points alone: each end is about 0.71 away from the
// other segment, yet the distance is 0. The point rows have zero squared length, where an
// unguarded projection would divide 0 by 0; the NaN check names that failure directly.
TEST(GetDistanceBetweenSegments, Table) {
  struct Case {
    const char* name;
    vec2 a0, a1, b0, b1;
    float expected;
  };
  const Case cases[] = {
      {"parallel, one apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 1.0f},
      {"crossing", {0, 0}, {1, 1}, {0, 1}, {1, 0}, 0.0f},
      {"end to end", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 1.0f},
      {"perpendicular, apart", {0, 0}, {1, 0}, {0.5f, 2}, {0.5f, 3}, 2.0f},
      {"T shape touching", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0.0f},
      {"first is a point", {0.5f, 1}, {0.5f, 1}, {0, 0}, {1, 0}, 1.0f},
      {"second is a point", {0, 0}, {1, 0}, {2, 0}, {2, 0}, 1.0f},
      {"both are points", {0, 0}, {0, 0}, {3, 4}, {3, 4}, 5.0f},
      {"point beyond the segment's end", {3, 4}, {3, 4}, {0, 0}, {0, -1}, 5.0f},
  };
  for (const auto& c : cases) {
    float d = G::GetDistanceBetweenSegments(c.a0, c.a1, c.b0, c.b1);
    EXPECT_FALSE(std::isnan(d)) << c.name;
    EXPECT_NEAR(d, c.expected, 1e-5f) << c.name;
  }
}

// The result is (distance to the segment minus r, gradient x, gradient y). At (1, -0.25) the
// distance is 0.25 - 0.5 = -0.25 and the gradient still points away from the segment, here down.
// On the segment itself no direction exists, so the gradient is zero.
TEST(SdgSegment, DistanceAndGradient) {
  struct Case {
    const char* name;
    vec2 p, a, b;
    float r;
    vec3 expected;
  };
  const Case cases[] = {
      {"above the middle", {1, 2}, {0, 0}, {2, 0}, 0.5f, {1.5f, 0, 1}},
      {"beyond an end", {3, 0}, {0, 0}, {2, 0}, 0.5f, {0.5f, 1, 0}},
      {"inside the capsule", {1, -0.25f}, {0, 0}, {2, 0}, 0.5f, {-0.25f, 0, -1}},
      {"on the segment", {1, 0}, {0, 0}, {2, 0}, 0.5f, {-0.5f, 0, 0}},
      {"zero-length segment, off it", {0, 3}, {0, 1}, {0, 1}, 1.0f, {1.0f, 0, 1}},
      {"zero-length segment, on it", {0, 1}, {0, 1}, {0, 1}, 1.0f, {-1.0f, 0, 0}},
  };
  for (const auto& c : cases) {
    vec3 s = G::sdgSegment(c.p, c.a, c.b, c.r);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FALSE(std::isnan(s[k])) << c.name;
      EXPECT_NEAR(s[k], c.expected[k], 1e-6f) << c.name << " component " << k;
    }
  }
}

// Point (3, 4) has length 5, giving 5 - 1 = 4 and the unit direction (0.6, 0.8). At the centre the
// distance is -r with a zero gradient.
TEST(SdgCircle, DistanceAndGradient) {
  struct Case {
    const char* name;
    vec2 p;
    float r;
    vec3 expected;
  };
  const Case cases[] = {
      {"outside", {3, 4}, 1.0f, {4.0f, 0.6f, 0.8f}},
      {"inside", {0, -0.5f}, 1.0f, {-0.5f, 0, -1}},
      {"on the circle", {-2, 0}, 2.0f, {0.0f, -1, 0}},
      {"at the centre", {0, 0}, 1.5f, {-1.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    vec3 s = G::sdgCircle(c.p, c.r);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FALSE(std::isnan(s[k])) << c.name;
      EXPECT_NEAR(s[k], c.expected[k], 1e-6f) << c.name << " component " << k;
    }
  }
}

}  // namespace
}  // namespace sb::physics
