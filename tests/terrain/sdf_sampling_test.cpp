// Texel encoding, the world <-> texel mapping and bilinear sampling of the
// CPU copies; the two-frame wait before the copies are filled.

#include <gtest/gtest.h>

#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using platform::Pack;
using platform::Rgba8;
using test::GiveCpuSand;

constexpr float kRange = 0.5f;

// A store over the Reach quad with a 16 x 32 field (two texels per unit).
class SamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.range = kRange;
    GiveCpuSand(store, 16, 32, Pack({128, 128, 128, 255}));
    // The rock copy holds a distinct value, so a mix-up of the two fields shows.
    std::fill(store.texCopyRock->texels().begin(), store.texCopyRock->texels().end(), Pack({200, 40, 220, 255}));
  }
  void SetSand(int i, int j, Rgba8 c) { store.dataSand[i + j * 16] = Pack(c); }
  vec2 Centre(int i, int j) const { return TexelCentre(i, j, store.quadCenter, store.quadScale, 16, 32); }

  SDF_ReadWrite store;
};

TEST_F(SamplingTest, TexelCentreReturnsThatTexelOnly) {
  SetSand(5, 7, {0, 255, 64, 255});
  SetSand(6, 7, {255, 0, 0, 255});
  SetSand(5, 8, {255, 0, 0, 255});
  vec3 s = store.GetSandSDFValuesAtPoint(Centre(5, 7));
  EXPECT_FLOAT_EQ(s.x, -kRange);
  EXPECT_FLOAT_EQ(s.y, 128.0f / 127.0f);
  EXPECT_FLOAT_EQ(s.z, (64.0f - 127.0f) / 127.0f);
}

struct DecodeCase {
  Rgba8 texel;
  vec3 expected;
};

class DecodeTest : public SamplingTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, DecodesTheStoredBytes) {
  SetSand(3, 3, GetParam().texel);
  vec3 s = store.GetSandSDFValuesAtPoint(Centre(3, 3));
  EXPECT_NEAR(s.x, GetParam().expected.x, 1e-6f);
  EXPECT_NEAR(s.y, GetParam().expected.y, 1e-6f);
  EXPECT_NEAR(s.z, GetParam().expected.z, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Encoding, DecodeTest,
                         ::testing::Values(DecodeCase{{0, 0, 254, 0}, {-kRange, -1.0f, 1.0f}},
                                           DecodeCase{{255, 254, 0, 0}, {kRange, 1.0f, -1.0f}},
                                           // A distance of 128 is one step above the middle; a
                                           // gradient byte of 127 is exactly zero, 128 one step.
                                           DecodeCase{{128, 128, 128, 0}, {kRange / 255.0f, 1 / 127.0f, 1 / 127.0f}},
                                           DecodeCase{{127, 127, 127, 0}, {-kRange / 255.0f, 0.0f, 0.0f}},
                                           // 255 is never stored as a gradient byte.
                                           DecodeCase{{0, 255, 255, 0}, {-kRange, 128 / 127.0f, 128 / 127.0f}}));

// A flat field: every blend of four texels with a zero gradient component
// gives exactly zero, wherever the point lies between them.
TEST_F(SamplingTest, ZeroGradientComponentBlendsToExactlyZero) {
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) SetSand(i, j, {static_cast<uint8_t>(100 + 10 * j), 127, 0, 255});
  }
  for (float fx : {0.0f, 0.1f, 0.37f, 0.5f, 0.83f}) {
    for (float fy : {0.0f, 0.21f, 0.5f, 0.66f, 0.99f}) {
      vec3 s = store.GetSandSDFValuesAtPoint(Centre(2, 2) + vec2(fx, fy) * 0.5f);
      EXPECT_EQ(s.y, 0.0f) << fx << ", " << fy;
      EXPECT_FLOAT_EQ(s.z, -1.0f) << fx << ", " << fy;
    }
  }
}

TEST_F(SamplingTest, HalfwayBetweenFreeAndFullIsExactlyTheSurface) {
  SetSand(4, 10, {0, 0, 0, 255});
  SetSand(5, 10, {255, 254, 255, 255});
  SetSand(4, 11, {0, 0, 0, 255});
  SetSand(5, 11, {255, 254, 255, 255});
  vec2 p = (Centre(4, 10) + Centre(5, 10)) * 0.5f;
  vec3 s = store.GetSandSDFValuesAtPoint(p);
  EXPECT_EQ(s.x, 0.0f);  // the bytes are blended (127.5) before decoding
  EXPECT_FLOAT_EQ(s.y, 0.0f);
  EXPECT_FLOAT_EQ(s.z, 0.5f / 127.0f);
}

TEST_F(SamplingTest, BlendsAlongYThenX) {
  SetSand(2, 2, {0, 128, 128, 255});
  SetSand(3, 2, {100, 128, 128, 255});
  SetSand(2, 3, {40, 128, 128, 255});
  SetSand(3, 3, {200, 128, 128, 255});
  vec2 c = Centre(2, 2);
  // A quarter texel right and three quarters up (texels are 0.5 units).
  vec3 s = store.GetSandSDFValuesAtPoint(c + vec2(0.125f, 0.375f));
  float a = 0.25f * 0 + 0.75f * 40;
  float b = 0.25f * 100 + 0.75f * 200;
  float v = 0.75f * a + 0.25f * b;
  EXPECT_NEAR(s.x, (v / 255.0f - 0.5f) * 2.0f * kRange, 1e-6f);
}

TEST_F(SamplingTest, RockReadsItsOwnCopy) {
  vec3 s = store.GetRockSDFValuesAtPoint(Centre(8, 8));
  EXPECT_FLOAT_EQ(s.x, (200.0f / 255.0f - 0.5f) * 2.0f * kRange);
  EXPECT_FLOAT_EQ(s.y, (40.0f - 127.0f) / 127.0f);
}

TEST_F(SamplingTest, NothingBeforeTheCopy) {
  store.initialized = false;
  for (vec2 p : {vec2(0.0f), vec2(1.3f, -2.7f), vec2(3.0f, 7.0f)}) {
    EXPECT_EQ(store.GetSandSDFValuesAtPoint(p), vec3(0.0f));
    EXPECT_EQ(store.GetRockSDFValuesAtPoint(p), vec3(0.0f));
  }
}

TEST(TexelMappingTest, CentresSitAtIntegerTexelCoordinates) {
  vec2 centre(0.5f, -24.0f), scale(8.0f, 64.0f);
  for (auto [i, j] : {std::pair{0, 0}, std::pair{255, 2047}, std::pair{17, 1000}}) {
    vec2 p = TexelCentre(i, j, centre, scale, 256, 2048);
    EXPECT_NEAR(TexelX(p.x, centre.x, scale.x, 256), static_cast<float>(i), 1e-3f);
    EXPECT_NEAR(TexelY(p.y, centre.y, scale.y, 2048), static_cast<float>(j), 1e-2f);
  }
  // The quad's lower-left corner is half a texel before texel (0, 0).
  EXPECT_FLOAT_EQ(TexelX(-3.5f, 0.5f, 8.0f, 256), -0.5f);
}

TEST(TexelEncodingTest, RoundsHalvesToEvenAndSaturates) {
  // (d / range + 1) * 0.5 * 255 = 127.5 at d = 0: halves go to the even 128.
  EXPECT_EQ(platform::Unpack(EncodeTexel(0.0f, 0.0f, 0.0f, kRange)).r, 128);
  EXPECT_EQ(platform::Unpack(EncodeTexel(5.0f, 2.0f, -2.0f, kRange)).r, 255);
  EXPECT_EQ(platform::Unpack(EncodeTexel(-5.0f, 2.0f, -2.0f, kRange)).r, 0);
  // Gradient components saturate at 254 and 0; zero is stored as 127 and
  // a component and its opposite store bytes mirrored about it.
  EXPECT_EQ(platform::Unpack(EncodeTexel(-5.0f, 2.0f, -2.0f, kRange)).g, 254);
  EXPECT_EQ(platform::Unpack(EncodeTexel(-5.0f, 2.0f, -2.0f, kRange)).b, 0);
  EXPECT_EQ(platform::Unpack(EncodeTexel(0.0f, 0.0f, 0.0f, kRange)).g, 127);
  EXPECT_EQ(platform::Unpack(EncodeTexel(0.0f, 0.0f, -1.0f, kRange)).b, 0);
  EXPECT_EQ(platform::Unpack(EncodeTexel(0.0f, 0.0f, 1.0f, kRange)).b, 254);
  for (float g : {0.1f, 0.3f, 0.5f, 0.77f, 0.9f}) {
    const Rgba8 plus = platform::Unpack(EncodeTexel(0.0f, g, -g, kRange));
    const Rgba8 minus = platform::Unpack(EncodeTexel(0.0f, -g, g, kRange));
    EXPECT_EQ(plus.g + minus.g, 254) << g;
    EXPECT_EQ(plus.b + minus.b, 254) << g;
  }
  // Every gradient byte decodes back to its own byte.
  for (int b = 0; b <= 254; ++b) {
    const float g = DecodeGradient(static_cast<float>(b));
    EXPECT_EQ(EncodeGradientChannel((g + 1.0f) * 0.5f), b) << b;
  }
  EXPECT_EQ(DecodeGradient(127.0f), 0.0f);
  EXPECT_EQ(platform::Unpack(EncodeTexel(0.0f, 0.0f, 0.0f, kRange)).a, 255);
  // 2.5 -> 2 and 3.5 -> 4 (ties to even): (x + 1) * 0.5 * 255 = 2.5.
  EXPECT_EQ(EncodeChannel(2.5f / 255.0f), 2);
  EXPECT_EQ(EncodeChannel(3.5f / 255.0f), 4);
  EXPECT_EQ(EncodeChannel(std::nanf("")), 128);
  EXPECT_EQ(EncodeGradientChannel(2.5f / 254.0f), 2);
  EXPECT_EQ(EncodeGradientChannel(3.5f / 254.0f), 4);
  EXPECT_EQ(EncodeGradientChannel(std::nanf("")), 127);
}

// The copy is taken in the second frame after the reset's frame: a probe that
// samples each frame after the reset (in its per-frame step, which runs
// before the routines) first sees the sand three frames later.
class ResetDriver : public platform::ComponentOf<ResetDriver> {
 public:
  SDF_Manager* manager = nullptr;
  uint64_t resetFrame = 0;
  void Update() override {
    if (engine().time().frameCount == resetFrame) manager->Reset();
  }
};
class Probe : public platform::ComponentOf<Probe> {
 public:
  SDF_ReadWrite* store = nullptr;
  std::vector<float> fixedSamples, frameSamples;
  void FixedUpdate() override { fixedSamples.push_back(store->GetSandSDFValuesAtPoint(vec2(0.0f)).x); }
  void Update() override { frameSamples.push_back(store->GetSandSDFValuesAtPoint(vec2(0.0f)).x); }
};

TEST(CopyTimingTest, CopiesTwoFramesAfterTheReset) {
  TerrainConfig config;
  config.sandTargets = config.rockTargets = {{{32, 64}, {32, 256}}};
  test::TerrainWorld world(true, config);
  test::SetCurrentLevel(test::FullSandLevel());
  world.Frames(1);  // frame 1
  auto* driver = world.engine().scene().CreateRoot("driver")->AddComponent<ResetDriver>();
  driver->manager = &world.manager();
  driver->resetFrame = 3;
  auto* probe = world.engine().scene().CreateRoot("probe")->AddComponent<Probe>();
  probe->store = &world.store();
  world.Frames(5);  // frames 2 to 6; the reset in frame 3, the copy in frame 5
  ASSERT_EQ(probe->frameSamples.size(), 5u);
  EXPECT_EQ(probe->frameSamples[0], 0.0f);  // frame 2
  EXPECT_EQ(probe->frameSamples[1], 0.0f);  // frame 3: the reset's frame
  EXPECT_EQ(probe->frameSamples[2], 0.0f);  // frame 4
  EXPECT_EQ(probe->frameSamples[3], 0.0f);  // frame 5: sampled before the copy
  EXPECT_FLOAT_EQ(probe->frameSamples[4], kRange);
  ASSERT_EQ(probe->fixedSamples.size(), 5u);
  EXPECT_EQ(probe->fixedSamples[3], 0.0f);
  EXPECT_FLOAT_EQ(probe->fixedSamples[4], kRange);
  EXPECT_TRUE(world.store().initialized);
}

TEST(CopyTimingTest, SecondResetBeforeTheCopyStillEndsWithTheCurrentFields) {
  TerrainConfig config;
  config.sandTargets = config.rockTargets = {{{32, 64}, {32, 256}}};
  test::TerrainWorld world(true, config);
  test::SetCurrentLevel(test::FullSandLevel());
  world.Frames(1);
  world.manager().Reset();
  world.Frames(1);
  // A Descent level now: other targets, other sizes.
  test::SetCurrentLevel(test::FullSandLevel(), GameType::Descent);
  world.manager().Reset();
  world.Frames(1);  // the first routine copies the current (Descent) fields
  EXPECT_TRUE(world.store().initialized);
  EXPECT_EQ(world.store().texSandSizeY, 256);
  world.Frames(2);
  EXPECT_TRUE(world.store().initialized);
  // Sand of the box (12 x 20 at the origin) reaches y = 10 only.
  EXPECT_FLOAT_EQ(world.store().GetSandSDFValuesAtPoint(vec2(0.0f, 5.0f)).x, kRange);
  EXPECT_FLOAT_EQ(world.store().GetSandSDFValuesAtPoint(vec2(0.0f, -30.0f)).x, -kRange);
}

}  // namespace
}  // namespace sb::terrain
