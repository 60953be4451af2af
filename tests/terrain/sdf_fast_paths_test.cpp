// The terrain's fast paths give the answers of the plain rules, bit for bit:
//   - SandSampleIfInside / RockSampleIfInside against the full sample;
//   - the CPU carve (UpdateDataSand) against the plain carve written here
//     from the rule: every texel of the grown bounding box, columns then
//     rows, each compared with the capsule's encoded distance.
// Fields, positions and strokes are random (fixed seeds), with texels
// gathered around the surface bytes 127 and 128 where rounding decides.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/geometry_helper.h"
#include "terrain/sdf_carve.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using test::GiveCpuSand;

// Stricter than comparing with ==: +0 and -0 differ here, while two NaNs with the same bits count
// as equal.
bool SameBits(vec3 a, vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// A random texel: bytes anywhere, or near the surface, or saturated.
uint32_t RandomTexel(std::mt19937& rng) {
  // The four kinds are equally likely, so half of the red bytes are saturated (255 or 0) and a
  // quarter fall within 124 to 131.
  std::uniform_int_distribution<int> kind(0, 3), any(0, 255), near(124, 131);
  auto byte = [&] {
    switch (kind(rng)) {
      case 0:
        return any(rng);
      case 1:
        return near(rng);
      case 2:
        return 255;
      default:
        return 0;
    }
  };
  // Red holds the distance and is the only channel shaped by byte(). Green and blue may take any
  // value, so their pair need not be a unit gradient.
  return platform::Pack(
      {static_cast<uint8_t>(byte()), static_cast<uint8_t>(any(rng)), static_cast<uint8_t>(any(rng)), 255});
}

// Blocks run in array order and wrap from one row to the next; the last is cut at the end of the
// vector. blockSize must be positive, or the outer loop never advances.
void FillRandom(std::vector<uint32_t>& texels, std::mt19937& rng, int blockSize) {
  // Blocks of equal texels (as in a real field, where most of the area is
  // saturated) mixed with noise.
  const size_t n = texels.size();
  for (size_t k = 0; k < n; k += static_cast<size_t>(blockSize)) {
    const uint32_t t = RandomTexel(rng);
    for (size_t m = k; m < std::min(n, k + static_cast<size_t>(blockSize)); ++m) {
      texels[m] = (rng() % 4 == 0) ? RandomTexel(rng) : t;
    }
  }
}

TEST(SampleIfInside, AnswersExactlyTheFullSampleWhenItsDistanceIsPositive) {
  std::mt19937 rng(7);
  constexpr int kW = 64, kH = 128;
  for (float range : {0.5f, 1.3f, 0.0f, -0.5f}) {
    SDF_ReadWrite store;
    store.range = range;
    GiveCpuSand(store, kW, kH, 0);
    std::vector<uint32_t> sand(kW * kH), rock(kW * kH);
    FillRandom(sand, rng, 7);
    FillRandom(rock, rng, 3);
    std::copy(sand.begin(), sand.end(), store.dataSand);
    std::copy(rock.begin(), rock.end(), store.dataRock);
    // Positions strictly more than 0.5 world units inside the quad, plus
    // texel centres and texel corners.
    std::uniform_real_distribution<float> x(-3.49f, 3.49f), y(-7.49f, 7.49f);
    int inside = 0;
    for (int k = 0; k < 40000; ++k) {
      vec2 p(x(rng), y(rng));
      // Columns 4 to 59 and rows 4 to 123 keep the point at least four texels from the border.
      if (k % 4 == 1)
        p = TexelCentre(static_cast<int>(rng() % 56) + 4, static_cast<int>(rng() % 120) + 4, store.quadCenter,
                        store.quadScale, kW, kH);
      // With 64 texels across 8 units a texel is 0.125 wide, so adding 1/16 in both directions
      // moves from a centre to the corner shared by four texels.
      if (k % 4 == 2)
        p = TexelCentre(static_cast<int>(rng() % 56) + 4, static_cast<int>(rng() % 120) + 4, store.quadCenter,
                        store.quadScale, kW, kH) +
            vec2(1.0f / 16.0f);
      const vec3 full = store.GetSandSDFValuesAtPoint(p);
      // The marker value shows whether a false answer wrote to the output.
      vec3 fast(-7.0f);
      const bool got = store.SandSampleIfInside(p, &fast);
      // The limit is strict: a distance of exactly zero has to answer false.
      ASSERT_EQ(got, full.x > 0.0f) << p.x << "," << p.y << " range " << range;
      if (got) {
        ASSERT_TRUE(SameBits(fast, full)) << p.x << "," << p.y;
      }
      if (!got) {
        ASSERT_TRUE(SameBits(fast, vec3(-7.0f))) << "left untouched";
      }
      inside += got ? 1 : 0;

      const vec3 fullRock = store.GetRockSDFValuesAtPoint(p);
      vec3 fastRock;
      const bool gotRock = store.RockSampleIfInside(p, &fastRock);
      ASSERT_EQ(gotRock, fullRock.x > 0.0f);
      if (gotRock) {
        ASSERT_TRUE(SameBits(fastRock, fullRock));
      }
    }
    // Without this count the loop could pass with hardly a positive sample, leaving the bit
    // comparison almost unused. At range zero only the agreement is checked.
    if (range != 0.0f) {
      EXPECT_GT(inside, 1000) << "the fields have material";
    }
  }
}

TEST(SamplesInside, ManyPointsAtOnceAnswerAsOneAtATime) {
  std::mt19937 rng(13);
  constexpr int kW = 64, kH = 128;
  for (float range : {0.5f, 0.7f, -0.5f}) {
    SDF_ReadWrite store;
    store.range = range;
    GiveCpuSand(store, kW, kH, 0);
    std::vector<uint32_t> sand(kW * kH), rock(kW * kH);
    FillRandom(sand, rng, 5);
    FillRandom(rock, rng, 11);
    std::copy(sand.begin(), sand.end(), store.dataSand);
    std::copy(rock.begin(), rock.end(), store.dataRock);
    // These bounds reach one unit past the window on each side, so the batch calls must also
    // reject points by position.
    std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(-8.5f, 8.5f);
    // The order is lowest x, highest x, lowest y, highest y, as the test on each point below reads
    // it.
    const vec4 window(-3.5f, 3.5f, -7.5f, 7.5f);  // the quad shrunk by 0.5
    int total = 0;
    for (int round = 0; round < 300; ++round) {
      // Anything from 0 to 59 points, so empty batches occur, as do counts that are no multiple of
      // a power of two.
      const int count = static_cast<int>(rng() % 60);
      std::vector<vec2> points(static_cast<size_t>(count));
      for (vec2& p : points) p = vec2(x(rng), y(rng));
      for (int field = 0; field < 2; ++field) {
        // One spare element keeps data() pointing at real storage when the batch is empty.
        std::vector<int32_t> indices(static_cast<size_t>(count) + 1);
        std::vector<vec3> samples(static_cast<size_t>(count) + 1);
        const int found = field == 0
                              ? store.SandSamplesInside(points.data(), count, window, indices.data(), samples.data())
                              : store.RockSamplesInside(points.data(), count, window, indices.data(), samples.data());
        int expected = 0;
        for (int k = 0; k < count; ++k) {
          const vec2 p = points[static_cast<size_t>(k)];
          // Both ends are excluded: a point exactly on the window's edge is not reported.
          if (!(window.x < p.x && p.x < window.y && window.z < p.y && p.y < window.w)) continue;
          vec3 s;
          const bool in = field == 0 ? store.SandSampleIfInside(p, &s) : store.RockSampleIfInside(p, &s);
          if (!in) continue;
          // Checked before indices and samples are read, since only the first found entries are
          // results. Hits must come in the order of the input points.
          ASSERT_LT(expected, found) << "round " << round;
          ASSERT_EQ(indices[static_cast<size_t>(expected)], k);
          ASSERT_TRUE(SameBits(samples[static_cast<size_t>(expected)], s));
          ++expected;
        }
        // The loop catches missing or wrong hits; this catches surplus ones.
        ASSERT_EQ(found, expected) << "round " << round;
        total += found;
      }
    }
    if (range > 0.0f) {
      EXPECT_GT(total, 1000);
    }
  }
}

TEST(SampleIfInside, NothingBeforeTheCopiesAreFilled) {
  SDF_ReadWrite store;
  vec3 s(1.0f);
  EXPECT_FALSE(store.SandSampleIfInside(vec2(0.0f), &s));
  EXPECT_FALSE(store.RockSampleIfInside(vec2(0.0f), &s));
}

// ---------------------------------------------------------------------------
// The plain carve.

int FloorIndex(float v, int lo, int hi) {
  float f = std::floor(v);
  // Written as a negated >= so that NaN also lands on lo. With both limits handled first, the cast
  // never sees a value that does not fit an int.
  if (!(f >= static_cast<float>(lo))) return lo;
  if (f > static_cast<float>(hi)) return hi;
  return static_cast<int>(f);
}

// Takes only sizes, quad, radius and range from the store and writes to data, which must hold
// width times height texels.
void PlainCarve(const SDF_ReadWrite& s, uint32_t* data, vec2 a, vec2 b) {
  const int width = s.texSandSizeX, height = s.texSandSizeY;
  const vec2 mid = (a + b) / 2.0f;
  const vec2 delta = b - a;
  // Halved below, this adds 1.1 * (digRadius + range) on each side: 1.21 units for a radius of 0.6
  // and a range of 0.5. From 1.1 units on, r is 1 and no byte can be lowered, so the rest is
  // slack.
  const float margin = (s.digRadius + s.range) * 2.0f * 1.1f;
  const float hx = (std::fabs(delta.x) + margin) * 0.5f;
  const float hy = (std::fabs(delta.y) + margin) * 0.5f;
  // The limits -1 and width let a box wholly off the quad give an empty loop: to the left iHi
  // becomes -1, to the right iLo becomes width.
  const int iLo = std::max(0, FloorIndex(TexelX(mid.x - hx, s.quadCenter.x, s.quadScale.x, width), -1, width));
  const int iHi = std::min(width - 1, FloorIndex(TexelX(mid.x + hx, s.quadCenter.x, s.quadScale.x, width), -1, width));
  const int jLo = std::max(0, FloorIndex(TexelY(mid.y - hy, s.quadCenter.y, s.quadScale.y, height), -1, height));
  const int jHi =
      std::min(height - 1, FloorIndex(TexelY(mid.y + hy, s.quadCenter.y, s.quadScale.y, height), -1, height));
  const float length = Length(delta);
  // The upper indices are excluded, so the last column and the last row are never carved, and the
  // fast carve must leave them alone too.
  for (int i = iLo; i < iHi; ++i) {
    for (int j = jLo; j < jHi; ++j) {
      const vec2 p = TexelCentre(i, j, s.quadCenter, s.quadScale, width, height);
      // A stroke of at most 0.0001 units is a disc around its midpoint, so a tap needs no
      // direction.
      const vec3 sd = length > 0.0001f ? geometry::GeometryHelper::sdgSegment(p, a, b, s.digRadius)
                                       : geometry::GeometryHelper::sdgCircle(p - mid, s.digRadius);
      // Negative inside the stroke, the distance maps to 0 at -range, 0.5 on the outline and 1 at
      // +range.
      const float r = Clamp01((sd.x / s.range + 1.0f) * 0.5f);
      const float g = (sd.y + 1.0f) * 0.5f;
      const float bl = (sd.z + 1.0f) * 0.5f;
      uint32_t& texel = data[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(width)];
      // The value is compared before rounding: on the outline 127.5 replaces a byte of 128 but
      // leaves 127. Being strict, it never touches a texel whose red is already 0.
      if (r * 255.0f < static_cast<float>(texel & 0xFFu)) {
        // The gradient is replaced together with the distance, so it belongs to whichever shape
        // set the red byte.
        texel = platform::Pack({EncodeChannel(r), EncodeGradientChannel(g), EncodeGradientChannel(bl), 255});
      }
    }
  }
}

struct CarveCase {
  int width, height;
  vec2 quadCenter, quadScale;
  float digRadius, range;
};

class CpuCarve : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetCarveLanes(GetParam()); }
  // The lane count outlives the fixture, so it is put back for the tests that follow.
  void TearDown() override { SetCarveLanes(8); }
};

TEST_P(CpuCarve, ChangesTheTexelsOfThePlainCarveToTheSameBytes) {
  const CarveCase cases[] = {
      {256, 512, vec2(0.0f), vec2(8.0f, 16.0f), 0.6f, 0.5f},           // the Reach field
      {256, 2048, vec2(0.0f, -24.0f), vec2(8.0f, 64.0f), 0.6f, 0.5f},  // the Descent field
      {64, 128, vec2(0.3f, -0.2f), vec2(8.0f, 16.0f), 0.35f, 1.2f},    // coarse, wide range
      {97, 61, vec2(1.0f, 2.0f), vec2(5.0f, 3.0f), 1.1f, 0.05f},       // odd sizes, narrow range
  };
  std::mt19937 rng(11);
  for (const CarveCase& c : cases) {
    SDF_ReadWrite store;
    store.digRadius = c.digRadius;
    store.range = c.range;
    GiveCpuSand(store, c.width, c.height, 0);
    store.quadCenter = c.quadCenter;
    store.quadScale = c.quadScale;
    const size_t n = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    std::vector<uint32_t> reference(n);
    // Both fields start equal and carry over from stroke to stroke, so later strokes cut into
    // already carved sand.
    FillRandom(reference, rng, 29);
    std::copy(reference.begin(), reference.end(), store.dataSand);
    const vec2 lo = c.quadCenter - c.quadScale * 0.6f;  // strokes reach past the quad too
    const vec2 hi = c.quadCenter + c.quadScale * 0.6f;
    std::uniform_real_distribution<float> x(lo.x, hi.x), y(lo.y, hi.y), len(-1.5f, 1.5f), tiny(-0.0001f, 0.0001f);
    int changedTotal = 0;
    for (int k = 0; k < 300; ++k) {
      const vec2 a(x(rng), y(rng));
      vec2 b = a + vec2(len(rng), len(rng));
      if (k % 5 == 1) b = a;                                // a tap
      // Each offset stays within 0.0001, but the two combined can reach about 0.00014, which gives
      // lengths on both sides of the threshold.
      if (k % 5 == 2) b = a + vec2(tiny(rng), tiny(rng));   // around the disc/capsule threshold
      if (k % 5 == 3) b = a + vec2(len(rng) * 4.0f, 0.0f);  // long and flat
      std::vector<uint32_t> before(store.dataSand, store.dataSand + n);
      PlainCarve(store, reference.data(), a, b);
      store.UpdateDataSand(a, b);
      // Comparing the whole field also catches writes outside the stroke's box.
      for (size_t t = 0; t < n; ++t) {
        ASSERT_EQ(store.dataSand[t], reference[t])
            << "texel " << t % static_cast<size_t>(c.width) << "," << t / static_cast<size_t>(c.width) << " stroke "
            << k << " from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
        changedTotal += store.dataSand[t] != before[t] ? 1 : 0;
      }
    }
    EXPECT_GT(changedTotal, 1000) << "the strokes dig";
  }
}

// The widest lanes of the processor (8 where it has AVX2), 4 and 1.
INSTANTIATE_TEST_SUITE_P(Lanes, CpuCarve, ::testing::Values(8, 4, 1));

}  // namespace
}  // namespace sb::terrain
