// The CPU carve (UpdateDataSand) and digging by touch (UpdateTouch), on CPU
// copies filled by hand (no GPU needed).

#include <gtest/gtest.h>

#include "geometry/geometry_helper.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using platform::Pack;
using platform::Rgba8;
using platform::Unpack;
using test::GiveCpuSand;
using test::kSolid;

constexpr int kW = 64;  // 8 texels per world unit over the 8 x 16 quad
constexpr int kH = 128;

class CpuCarveTest : public ::testing::Test {
 protected:
  // With range 0.5 a red byte r stands for the distance r / 255 - 0.5, so 153 is 0.1, and
  // distances of 0.5 or more saturate at 255. The expected values below rest on this range and the
  // 0.6 radius.
  void SetUp() override {
    store.range = 0.5f;
    store.digRadius = 0.6f;
    GiveCpuSand(store, kW, kH, kSolid);
  }
  uint32_t& At(int i, int j) { return store.dataSand[i + j * kW]; }
  vec2 Centre(int i, int j) const { return TexelCentre(i, j, store.quadCenter, store.quadScale, kW, kH); }
  /// How many texels differ from solid sand.
  int Changed() const {
    int n = 0;
    for (uint32_t t : store.texCopySand->texels()) n += t != kSolid;
    return n;
  }

  SDF_ReadWrite store;
};

TEST_F(CpuCarveTest, TapCarvesOneDiscOfTheDigRadius) {
  vec2 c(0.3f, -1.2f);
  store.UpdateDataSand(c, c);
  for (int j = 0; j < kH; ++j) {
    for (int i = 0; i < kW; ++i) {
      vec2 p = Centre(i, j);
      vec3 s = geometry::GeometryHelper::sdgCircle(p - c, 0.6f);
      // From 0.5 on, the carve's distance saturates and cannot beat the solid texel, which must
      // then keep its old bytes, gradient included.
      uint32_t expected = s.x < 0.5f ? EncodeTexel(s.x, s.y, s.z, 0.5f) : kSolid;
      // Texels right at the saturation edge may round either way.
      if (std::abs(s.x - 0.5f) < 0.01f) continue;
      ASSERT_EQ(At(i, j), expected) << i << "," << j;
    }
  }
  // The tap falls in texel (34, 54): (0.3 + 4) * 8 = 34.4 and (-1.2 + 8) * 8 = 54.4. Red bytes
  // under 128 are negative distances.
  EXPECT_LT(Unpack(At(34, 54)).r, 128) << "the disc's centre is free";
}

TEST_F(CpuCarveTest, StrokeCarvesTheCapsuleWithItsGradient) {
  vec2 a(-1.0f, 0.0f), b(1.5f, 0.5f);
  store.UpdateDataSand(a, b);
  // Beside the stroke's middle, just inside the sand: the gradient points
  // away from the stroke (into the sand).
  vec2 mid = (a + b) * 0.5f;
  vec2 normal = Normalize(Perp(b - a));
  // The point lies 0.8 from the stroke's axis, so its distance is 0.8 - 0.6 = 0.2. Using one
  // normal for both the point and the expected gradient makes the check hold whichever way Perp
  // turns.
  vec2 p = mid + normal * 0.8f;
  vec3 s = store.GetSandSDFValuesAtPoint(p);
  EXPECT_NEAR(s.x, 0.2f, 0.03f);
  EXPECT_NEAR(s.y, normal.x, 0.03f);
  EXPECT_NEAR(s.z, normal.y, 0.03f);
  // On the axis the true distance is -0.6, stored as -0.5 where the range ends; -0.45 leaves room
  // for sampling between texels.
  EXPECT_LT(store.GetSandSDFValuesAtPoint(vec2(1.5f, 0.5f)).x, -0.45f);
  EXPECT_LT(store.GetSandSDFValuesAtPoint(vec2(-1.0f, 0.0f)).x, -0.45f);
  EXPECT_FLOAT_EQ(store.GetSandSDFValuesAtPoint(vec2(3.0f, 3.0f)).x, 0.5f) << "far from the stroke";
}

struct KeepCase {
  const char* name;
  Rgba8 stored;
  float offset;  // distance from the texel centre to the tap, world units
  bool replaced;
};

class KeepSmallerTest : public CpuCarveTest, public ::testing::WithParamInterface<KeepCase> {};

// A carve may only lower a distance, and a tie leaves the stored texel alone. Against a carved
// 153, a stored 90 stays and 154 gives way. In the tie cases the gradient bytes 10 and 240 reveal
// an overwrite that the distance alone would not show.
TEST_P(KeepSmallerTest, KeepsWhicheverDistanceIsSmaller) {
  const KeepCase& c = GetParam();
  At(20, 40) = Pack(c.stored);
  vec2 centre = Centre(20, 40) + vec2(c.offset, 0.0f);
  store.UpdateDataSand(centre, centre);
  vec3 s = geometry::GeometryHelper::sdgCircle(Centre(20, 40) - centre, 0.6f);
  if (c.replaced) {
    EXPECT_EQ(At(20, 40), EncodeTexel(s.x, s.y, s.z, 0.5f));
  } else {
    EXPECT_EQ(At(20, 40), Pack(c.stored)) << "old distance and old gradient kept";
  }
}

// At 0.7 units the disc's distance is 0.1 (r * 255 = 153); at 0 it is -0.6
// (saturated free, 0); at 1.15 it is 0.55 (saturated solid, 255).
INSTANTIATE_TEST_SUITE_P(Rule, KeepSmallerTest,
                         ::testing::Values(KeepCase{"StoredSmaller", {90, 10, 240, 255}, 0.7f, false},
                                           KeepCase{"StoredLarger", {154, 10, 240, 7}, 0.7f, true},
                                           KeepCase{"Solid", {255, 128, 128, 255}, 0.7f, true},
                                           KeepCase{"EqualFreeIsKept", {0, 10, 240, 255}, 0.0f, false},
                                           KeepCase{"EqualSolidIsKept", {255, 10, 240, 255}, 1.15f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CpuCarveTest, NeverWritesTheLastColumnOrRow) {
  // A carve on the quad's top-right corner.
  store.UpdateDataSand(vec2(4.0f, 8.0f), vec2(3.9f, 7.9f));
  // Texel (63, 127) is centred at (3.9375, 7.9375), well within 0.6 of this stroke, so only the
  // carve's own limit keeps it solid.
  for (int j = 0; j < kH; ++j) EXPECT_EQ(At(kW - 1, j), kSolid) << j;
  for (int i = 0; i < kW; ++i) EXPECT_EQ(At(i, kH - 1), kSolid) << i;
  EXPECT_NE(At(kW - 2, kH - 2), kSolid);
}

TEST_F(CpuCarveTest, CarvesOutsideTheQuadAreClipped) {
  store.UpdateDataSand(vec2(-4.3f, 0.0f), vec2(-4.3f, 2.0f));  // partly inside
  // The stroke runs 0.3 outside the left edge and so reaches 0.3 inside. Texel (0, 64) is 0.3625
  // from it and gets about -0.24.
  EXPECT_NE(At(0, 64), kSolid);
  int partly = Changed();
  EXPECT_GT(partly, 0);
  store.UpdateDataSand(vec2(30.0f, 50.0f), vec2(31.0f, 52.0f));  // wholly outside
  // A NaN end has to be turned away before it becomes a texel index, since converting NaN to an
  // integer is undefined in C++.
  store.UpdateDataSand(vec2(std::nanf(""), 0.0f), vec2(1.0f, 0.0f));
  EXPECT_EQ(Changed(), partly) << "only the first carve changed texels";
}

TEST_F(CpuCarveTest, VisitsOnlyTheGrownBoundingBox) {
  vec2 a(0.0f, 0.0f), b(1.0f, 0.0f);
  store.UpdateDataSand(a, b);
  // margin 1.1 * (0.6 + 0.5) = 1.21 on every side; nothing beyond it changes
  // (and everything changed lies within digRadius + range of the stroke).
  for (int j = 0; j < kH; ++j) {
    for (int i = 0; i < kW; ++i) {
      if (At(i, j) == kSolid) continue;
      vec2 p = Centre(i, j);
      // A texel changes only below 0.5, thus within 0.6 + 0.5 = 1.1 of the stroke; a margin of
      // 1.21 cuts off no such texel.
      EXPECT_LE(geometry::GeometryHelper::sdgSegment(p, a, b, 0.6f).x, 0.5f) << i << "," << j;
    }
  }
}

// SetUp has already supplied the CPU array, so the flag alone has to hold the carve back.
TEST_F(CpuCarveTest, NothingBeforeTheCopy) {
  store.initialized = false;
  store.UpdateDataSand(vec2(0.0f), vec2(1.0f, 1.0f));
  EXPECT_EQ(Changed(), 0);
}

// ---------------------------------------------------------------------------
// Digging by touch

class TouchDigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GiveCpuSand(world.store(), kW, kH, kSolid);
    world.manager().diggingOn = true;
  }
  /// Sand distance at a world point.
  float Sand(vec2 p) { return world.store().GetSandSDFValuesAtPoint(p).x; }
  // A material gains _pointAB when a carve uses it, so in a fresh world Has tells whether the
  // segment (index 1) or the dot (index 0) has dug.
  platform::Material& Segment() { return *world.store().updateMats[1]; }
  platform::Material& Dot() { return *world.store().updateMats[0]; }

  test::TerrainWorld world{false};
};

TEST_F(TouchDigTest, TapCarvesADiscAroundTheTouch) {
  vec2 p(1.0f, 2.0f);
  // Both events arrive before a frame runs, yet Began and Ended show up in separate frames, so a
  // tap shorter than a frame still digs.
  world.Down(0, p);
  world.Up(0, p);
  world.Frames(1);
  EXPECT_EQ(world.store().touchPhase, platform::TouchPhase::Began);
  world.Frames(2);
  EXPECT_EQ(world.store().touchPhase, platform::TouchPhase::Ended);
  vec4 ab = *Dot().GetVector("_pointAB");
  EXPECT_NEAR(ab.x, p.x, 1e-4f);
  EXPECT_NEAR(ab.y, p.y, 1e-4f);
  EXPECT_EQ(ab.x, ab.z);
  EXPECT_EQ(ab.y, ab.w);
  EXPECT_FALSE(Segment().Has("_pointAB"));
  EXPECT_LT(Sand(p), -0.45f);
  EXPECT_NEAR(Sand(p + vec2(0.6f, 0.0f)), 0.0f, 0.07f);  // the disc's edge
  EXPECT_GT(Sand(p + vec2(1.2f, 0.0f)), 0.45f);
}

TEST_F(TouchDigTest, SlowDragCarvesEveryThirdFrameFromThePreviousEnd) {
  vec2 start(-2.0f, 1.0f);
  world.Down(0, start);
  world.Frames(1);
  vec2 end = world.store().previousTouchPoint;
  // Each frame moves 0.04, so 0.08 is still too short to carve and 0.12 is enough. Between carves
  // previousTouchPoint must stay put; advancing it every frame would lose the slow movement.
  for (int k = 1; k <= 12; ++k) {
    vec2 p = start + vec2(0.04f * static_cast<float>(k), 0.0f);
    world.Move(0, p);
    world.Frames(1);
    const bool carve = k % 3 == 0;  // 0.12 units accumulated
    SCOPED_TRACE(k);
    if (carve) {
      ASSERT_TRUE(Segment().Has("_pointAB"));
      vec4 ab = *Segment().GetVector("_pointAB");
      EXPECT_EQ(vec2(ab.x, ab.y), end) << "each carve starts where the last ended";
      EXPECT_NEAR(ab.z, p.x, 1e-4f);
      EXPECT_EQ(world.store().previousTouchPoint, world.store().currentTouchPoint);
      end = vec2(ab.z, ab.w);
    } else {
      EXPECT_EQ(world.store().previousTouchPoint, end) << "slow movement accumulates";
    }
  }
  // The channel is continuous along the whole drag.
  for (float x = -2.0f; x <= -1.52f; x += 0.02f) EXPECT_LT(Sand(vec2(x, 1.0f)), -0.45f) << x;
}

TEST_F(TouchDigTest, SecondFingerDoesNotCarve) {
  vec2 first(-2.0f, -3.0f), second(2.0f, 3.0f);
  world.Down(0, first);
  world.Frames(1);
  world.Down(1, second);
  world.Frames(3);
  world.Move(1, second + vec2(0.5f, 0.0f));
  world.Frames(1);
  EXPECT_LT(Sand(first), -0.45f);
  EXPECT_GT(Sand(second), 0.45f);
  EXPECT_FALSE(Segment().Has("_pointAB"));
}

TEST_F(TouchDigTest, FingerLeftDownWhenTheFirstLiftsStartsItsOwnStroke) {
  vec2 first(-2.0f, -3.0f), second(2.0f, 3.0f);
  world.Down(0, first);
  world.Frames(1);
  world.Down(1, second);
  world.Frames(1);
  world.Up(0, first);
  world.Frames(3);  // finger 1 becomes the first touch, stationary
  EXPECT_LT(Sand(second), -0.45f) << "it carves where it rests";
  // The midpoint (0, 0) is 3.6 from either finger, beyond a tap's reach of 1.1, so only a stroke
  // drawn between them could lower it.
  EXPECT_GT(Sand((first + second) * 0.5f), 0.45f) << "no channel joins the two fingers";
  world.Move(1, second + vec2(0.3f, 0.0f));
  world.Frames(1);
  vec4 ab = *Segment().GetVector("_pointAB");
  EXPECT_NEAR(ab.x, second.x, 1e-4f);
  EXPECT_NEAR(ab.y, second.y, 1e-4f);
}

TEST_F(TouchDigTest, FingerAlreadyDownWhenDiggingStartsDoesNotJoinAnOldStroke) {
  vec2 old(-2.0f, -3.0f), now(2.0f, 3.0f);
  world.Down(0, old);
  world.Frames(1);
  world.Up(0, old);
  world.Frames(2);
  // The next finger goes down while digging is off, so its Began goes unread. When digging returns
  // the touch is already moving, and the carve has to start at that finger, not at the old
  // stroke's end.
  world.manager().diggingOn = false;
  world.Down(0, now);
  world.Frames(2);
  world.manager().diggingOn = true;
  world.Move(0, now + vec2(0.2f, 0.0f));
  world.Frames(1);
  EXPECT_GT(Sand((old + now) * 0.5f), 0.45f);
  EXPECT_LT(Sand(now + vec2(0.2f, 0.0f)), -0.45f);
}

struct MaterialCase {
  const char* name;
  vec2 delta;  // end - start, world units
  int material;
};

class CarveMaterialTest : public TouchDigTest, public ::testing::WithParamInterface<MaterialCase> {};

// The cases bracket the limit: Tiny is about 0.00007 long, JustLonger 0.00012. The start
// coordinates are small enough for such offsets to survive float addition (spacing near 0.5 is
// about 6e-8).
TEST_P(CarveMaterialTest, ShortCarvesUseTheDotMaterial) {
  vec2 a(0.5f, 0.25f);
  world.store().UpdateTEX(a, a + GetParam().delta);
  const int used = GetParam().material;
  platform::Material& chosen = *world.store().updateMats[static_cast<size_t>(used)];
  platform::Material& other = *world.store().updateMats[static_cast<size_t>(1 - used)];
  ASSERT_TRUE(chosen.Has("_pointAB"));
  EXPECT_EQ(*chosen.GetVector("_pointAB"), vec4(a, a + GetParam().delta));
  EXPECT_FALSE(other.Has("_pointAB"));
}

INSTANTIATE_TEST_SUITE_P(Length, CarveMaterialTest,
                         ::testing::Values(MaterialCase{"Tap", {0, 0}, 0},
                                           MaterialCase{"Tiny", {0.00005f, 0.00005f}, 0},
                                           MaterialCase{"JustLonger", {0, 0.00012f}, 1},
                                           MaterialCase{"Stroke", {1, -1}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchDigTest, DiggingOffReadsNoTouch) {
  world.manager().diggingOn = false;
  // Canceled serves as a marker: reading these touches would replace it, so finding it unchanged
  // shows that none was read.
  world.store().touchPhase = platform::TouchPhase::Canceled;
  vec2 p(0.5f, 0.5f);
  world.Down(0, p);
  world.Frames(1);
  world.Move(0, p + vec2(1.0f, 0.0f));
  world.Frames(1);
  EXPECT_EQ(world.store().touchPhase, platform::TouchPhase::Canceled);
  EXPECT_GT(Sand(p), 0.45f);
  EXPECT_FALSE(Dot().Has("_pointAB"));
  EXPECT_FALSE(Segment().Has("_pointAB"));
}

}  // namespace
}  // namespace sb::terrain
