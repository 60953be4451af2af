// The inside test and the resting polygon contact, which work on several
// edges at once, answer exactly as the plain edge-by-edge rules written
// here: on random outlines (blob-like rings, boxes with many collinear
// points, random star shapes, tiny and huge coordinates) and points placed
// anywhere, on vertices, on edges and at vertex heights; and the outline
// bounds never call a point outside that the inside test finds inside.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/geometry_helper.h"
#include "physics/physical_object.h"
#include "physics/polygon_bounds.h"

namespace sb::physics {
namespace {

bool PlainPointInPolygon(vec2 test, const std::vector<vec2>& vert) {
  const size_t n = vert.size();
  if (n < 1) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vec2 vi = vert[i];
    const vec2 vj = vert[j];
    if ((vi.y > test.y) != (vj.y > test.y)) {
      const float cx = ((vj.x - vi.x) * (test.y - vi.y)) / (vj.y - vi.y) + vi.x;
      if (test.x < cx) inside = !inside;
    }
  }
  return inside;
}

CollisionConstraint PlainResting(int32_t particle, vec2 point, const std::vector<vec2>& poly) {
  const int32_t n = static_cast<int32_t>(poly.size());
  float bestDist = 3.4028235e38f;
  int32_t bestEdge = 0;
  vec2 bestPoint(0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const vec2 c = geometry::GeometryHelper::GetClosestPointOnEdge(point, poly[static_cast<size_t>(i)],
                                                                   poly[static_cast<size_t>((i + 1) % n)]);
    const vec2 diff = point - c;
    const float d = diff.x * diff.x + diff.y * diff.y;
    if (d < bestDist) {
      bestDist = d;
      bestEdge = i;
      bestPoint = c;
    }
  }
  auto at = [&](int32_t k) { return poly[static_cast<size_t>(((k % n) + n) % n)]; };
  const vec2 normal = geometry::GeometryHelper::GetNormalAtClosestPointOnEdge(point, at(bestEdge - 1), at(bestEdge),
                                                                              at(bestEdge + 1), at(bestEdge + 2));
  return CollisionConstraint(particle, bestPoint, normal, kContactStatic);
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::vector<vec2> RandomOutline(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<vec2> out;
  const vec2 c(unit(rng) * 6.0f - 3.0f, unit(rng) * 6.0f - 3.0f);
  const float scale = kind == 3 ? 1e-3f : (kind == 4 ? 300.0f : 0.5f + unit(rng));
  if (kind == 1) {
    // A box outline of 24 points, turned: many collinear points.
    const float a = unit(rng) * 6.28f, w = 0.3f + unit(rng), h = 0.3f + unit(rng);
    const vec2 corners[4] = {{w, h}, {-w, h}, {-w, -h}, {w, -h}};
    for (int s = 0; s < 4; ++s) {
      for (int k = 0; k < 6; ++k) {
        const vec2 p = corners[s] + (corners[(s + 1) % 4] - corners[s]) * (static_cast<float>(k) / 6.0f);
        out.push_back(c + vec2(std::cos(a) * p.x - std::sin(a) * p.y, std::sin(a) * p.x + std::cos(a) * p.y));
      }
    }
    return out;
  }
  const int n = 3 + static_cast<int>(rng() % 60);
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float r = kind == 2 ? scale * (0.3f + unit(rng)) : scale * (1.0f + 0.1f * (unit(rng) - 0.5f));
    out.push_back(c * (kind == 4 ? 100.0f : 1.0f) + vec2(r * std::cos(a), r * std::sin(a)));
  }
  return out;
}

vec2 RandomPointNear(std::mt19937& rng, const std::vector<vec2>& poly) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const vec2 a = poly[rng() % poly.size()];
  const vec2 b = poly[rng() % poly.size()];
  switch (rng() % 5) {
    case 0:
      return a;  // on a vertex
    case 1:
      return a + (b - a) * unit(rng);  // on a chord (often an edge)
    case 2:
      return vec2(a.x + (unit(rng) - 0.5f), b.y);  // at a vertex's height
    default: {
      const vec2 lo = a - vec2(1.0f), hi = b + vec2(1.0f);
      return vec2(lo.x + (hi.x - lo.x) * unit(rng), lo.y + (hi.y - lo.y) * unit(rng));
    }
  }
}

TEST(PolygonFastPaths, InsideTestAndRestingContactAnswerAsTheEdgeByEdgeRules) {
  std::mt19937 rng(3);
  int inside = 0, tested = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::vector<vec2> poly = RandomOutline(rng, round % 5);
    const PolygonBounds bounds(poly);
    for (int k = 0; k < 40; ++k) {
      const vec2 p = RandomPointNear(rng, poly);
      const bool expected = PlainPointInPolygon(p, poly);
      ASSERT_EQ(geometry::GeometryHelper::PointInPolygon(p, poly), expected) << "round " << round << " point " << k;
      if (expected) {
        ASSERT_FALSE(bounds.CertainlyOutside(p)) << "round " << round;
        const CollisionConstraint fast = PhysicalObject::GetStaticCollisionConstraintOnPolygon(7, p, poly);
        const CollisionConstraint plain = PlainResting(7, p, poly);
        ASSERT_TRUE(SameBits(fast.contactPoint, plain.contactPoint)) << "round " << round;
        ASSERT_TRUE(SameBits(fast.contactNormal, plain.contactNormal)) << "round " << round;
        ASSERT_EQ(fast.particleIndex, 7);
        ++inside;
      } else {
        // Points outside too: the contact only reads the outline.
        const CollisionConstraint fast = PhysicalObject::GetStaticCollisionConstraintOnPolygon(1, p, poly);
        const CollisionConstraint plain = PlainResting(1, p, poly);
        ASSERT_TRUE(SameBits(fast.contactPoint, plain.contactPoint)) << "round " << round;
        ASSERT_TRUE(SameBits(fast.contactNormal, plain.contactNormal)) << "round " << round;
      }
      ++tested;
    }
  }
  EXPECT_GT(inside, tested / 10);
}

}  // namespace
}  // namespace sb::physics
