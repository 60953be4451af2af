// The GPU side of the fields: the init pass draws the distance of the shape
// lists, the update passes carve exactly what the CPU carve carves, and the
// read-back two frames after a reset fills the CPU copies.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/gpu/gpu.h"
#include "terrain/shape_lists.h"
#include "terrain_fixture.h"

namespace sb::terrain {
namespace {

using level::BuildingBlock;
using level::LevelNode;
using platform::CpuTexture;
using platform::Unpack;
using test::AddBlock;
using Cat = level::BuildingBlock::Category;
using Geo = level::BuildingBlock::Geometry;
using Op = level::BuildingBlock::Operation;

constexpr float kSdfRange = 0.5f;

// Reference distances in double precision, positive inside the material.
double BoxInside(vec2 p, vec2 c, vec2 h) {
  double qx = std::abs(double(p.x) - c.x) - h.x, qy = std::abs(double(p.y) - c.y) - h.y;
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return -(outside + std::min(std::max(qx, qy), 0.0));
}
double CircleInside(vec2 p, vec2 c, double r) { return r - std::hypot(double(p.x) - c.x, double(p.y) - c.y); }
double EllipseInside(vec2 p, vec2 c, vec2 h) {
  double x = double(p.x) - c.x, y = double(p.y) - c.y;
  auto dist = [&](double t) { return std::hypot(x - h.x * std::cos(t), y - h.y * std::sin(t)); };
  double best = 0.0, bestD = 1e30;
  for (int k = 0; k < 180; ++k) {
    double t = k * (2.0 * M_PI / 180.0);
    if (dist(t) < bestD) bestD = dist(t), best = t;
  }
  double lo = best - 2.0 * M_PI / 180.0, hi = best + 2.0 * M_PI / 180.0;
  for (int k = 0; k < 40; ++k) {
    double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
    (dist(m1) < dist(m2) ? hi : lo) = (dist(m1) < dist(m2) ? m2 : m1);
  }
  double d = dist(0.5 * (lo + hi));
  bool inside = (x * x) / (double(h.x) * h.x) + (y * y) / (double(h.y) * h.y) < 1.0;
  return inside ? d : -d;
}
double PolygonInside(vec2 p, const std::vector<vec2>& poly) {
  double best = 1e30;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    vec2 a = poly[i], b = poly[j];
    double ex = double(b.x) - a.x, ey = double(b.y) - a.y, wx = double(p.x) - a.x, wy = double(p.y) - a.y;
    double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? best : -best;
}

// A world with small-ish Reach targets (32 texels per world unit).
class FieldTest : public ::testing::Test {
 protected:
  FieldTest() : world(true, Config()) {}
  static TerrainConfig Config() {
    TerrainConfig c;
    c.sandTargets = c.rockTargets = {{{256, 512}, {256, 2048}}};
    return c;
  }
  /// Draws the level and waits for the read-back.
  void Load(std::shared_ptr<level::LevelNode> root) {
    test::SetCurrentLevel(std::move(root));
    world.manager().Reset();
    world.Frames(2);
    ASSERT_TRUE(world.store().initialized);
  }
  CpuTexture ReadBack(const platform::RenderTarget& rt) {
    CpuTexture t(rt.width(), rt.height());
    t.ReadPixels(rt, 0, 0, rt.width(), rt.height(), 0, 0);
    return t;
  }
  /// Checks the drawn field against a reference at every texel: distances
  /// within an encoding step where not saturated, saturated beyond the range,
  /// and the gradient where the reference has a clear one.
  void ExpectField(const uint32_t* data, int w, int h, const std::function<double(vec2)>& ref, int stride = 1) {
    SDF_ReadWrite& s = world.store();
    int checkedGradients = 0;
    for (int j = 0; j < h; j += stride) {
      for (int i = 0; i < w; i += stride) {
        vec2 p = TexelCentre(i, j, s.quadCenter, s.quadScale, w, h);
        double d = ref(p);
        vec3 got = DecodeTexel(data[i + j * w], kSdfRange);
        if (std::abs(d) < kSdfRange - 0.01) {
          ASSERT_NEAR(got.x, d, 0.005) << "texel " << i << "," << j << " at " << p.x << "," << p.y;
        } else if (std::abs(d) > kSdfRange + 0.01) {
          ASSERT_EQ(Unpack(data[i + j * w]).r, d > 0 ? 255 : 0) << "texel " << i << "," << j;
        }
        if (std::abs(d) > kSdfRange - 0.01 || (i + j) % 3 != 0) continue;
        const float e = 1e-3f;
        double gx = (ref(p + vec2(e, 0)) - ref(p - vec2(e, 0))) / (2 * e);
        double gy = (ref(p + vec2(0, e)) - ref(p - vec2(0, e))) / (2 * e);
        if (std::abs(std::hypot(gx, gy) - 1.0) > 1e-3) continue;  // near a ridge or corner
        ASSERT_NEAR(got.y, gx, 0.012) << "gradient x at " << i << "," << j;
        ASSERT_NEAR(got.z, gy, 0.012) << "gradient y at " << i << "," << j;
        ++checkedGradients;
      }
    }
    EXPECT_GT(checkedGradients, 100);
  }

  test::TerrainWorld world;
};

TEST_F(FieldTest, BoxIsPositiveInsideNegativeOutsideAndSaturates) {
  auto root = std::make_shared<level::LevelNode>();
  AddBlock(root->AddChild("Sand"), Cat::Sand, Geo::Box, Op::Plus, vec2(1, 2), vec2(3, 4));
  Load(root);
  SDF_ReadWrite& s = world.store();
  ExpectField(s.dataSand, s.texSandSizeX, s.texSandSizeY, [](vec2 p) { return BoxInside(p, {1, 2}, {1.5f, 2}); });
  EXPECT_GT(s.GetSandSDFValuesAtPoint(vec2(1, 2)).x, 0.49f);
  EXPECT_LT(s.GetSandSDFValuesAtPoint(vec2(-3, -6)).x, -0.49f);
  // Left of the box, the gradient points right, into the sand.
  vec3 left = s.GetSandSDFValuesAtPoint(vec2(-0.7f, 2.0f));
  EXPECT_NEAR(left.x, -0.2f, 0.01f);
  EXPECT_NEAR(left.y, 1.0f, 0.01f);
  // No rock node in this level: the rock field is empty everywhere.
  for (uint32_t t : s.texCopyRock->texels()) ASSERT_EQ(Unpack(t).r, 0);
}

// Below and above the flat top of a wide box the GPU stores a gradient
// component of exactly zero (byte 127), so the sand's normal there is
// exactly vertical: nothing resting on flat sand is pushed sideways.
TEST_F(FieldTest, FlatSandHasAnExactlyVerticalGradient) {
  auto root = std::make_shared<level::LevelNode>();
  AddBlock(root->AddChild("Sand"), Cat::Sand, Geo::Box, Op::Plus, vec2(0, -3), vec2(8, 6));
  Load(root);
  SDF_ReadWrite& s = world.store();
  for (float x : {-2.0f, -0.77f, 0.0f, 0.31f, 1.5f}) {
    for (float y : {-0.3f, -0.11f, 0.0f, 0.05f, 0.2f}) {
      vec3 v = s.GetSandSDFValuesAtPoint(vec2(x, y));
      EXPECT_EQ(v.y, 0.0f) << x << ", " << y;
      EXPECT_FLOAT_EQ(v.z, -1.0f) << x << ", " << y;
    }
  }
  int i = 128, j = 256;  // the texel at the world origin, on the surface
  EXPECT_EQ(Unpack(s.dataSand[i + j * s.texSandSizeX]).g, 127);
  EXPECT_EQ(Unpack(s.dataSand[i + j * s.texSandSizeX]).b, 0);
}

TEST_F(FieldTest, MinusShapesRemoveSand) {
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* sand = root->AddChild("Sand");
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -2), vec2(6, 10));
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(1, 1), vec2(2, 2));
  AddBlock(sand, Cat::Sand, Geo::Box, Op::Minus, vec2(-2, -5), vec2(1, 3));
  Load(root);
  SDF_ReadWrite& s = world.store();
  ExpectField(s.dataSand, s.texSandSizeX, s.texSandSizeY, [](vec2 p) {
    return std::min(
        {BoxInside(p, {0, -2}, {3, 5}), -CircleInside(p, {1, 1}, 1.0), -BoxInside(p, {-2, -5}, {0.5f, 1.5f})});
  });
  EXPECT_LT(s.GetSandSDFValuesAtPoint(vec2(1, 1)).x, -0.49f);
}

TEST_F(FieldTest, EllipseCirclesAndRockGoToTheirOwnFields) {
  auto root = std::make_shared<level::LevelNode>();
  level::LevelNode* sand = root->AddChild("Sand");
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Plus, vec2(0, -3), vec2(5, 2));  // an ellipse
  AddBlock(sand, Cat::Sand, Geo::Circle, Op::Plus, vec2(-1, 4), vec2(1.5f, 3));
  level::LevelNode* rock = root->AddChild("Rock");
  AddBlock(rock, Cat::Rock, Geo::Circle, Op::Plus, vec2(2, 3), vec2(2, 2));
  AddBlock(rock, Cat::Sand, Geo::Box, Op::Plus, vec2(-2, -6), vec2(2, 2));  // wrong category
  Load(root);
  SDF_ReadWrite& s = world.store();
  ExpectField(
      s.dataSand, s.texSandSizeX, s.texSandSizeY,
      [](vec2 p) {
        return std::max(EllipseInside(p, {0, -3}, {2.5f, 1}), EllipseInside(p, {-1, 4}, {0.75f, 1.5f}));
      },
      2);
  ExpectField(s.dataRock, s.texRockSizeX, s.texRockSizeY, [](vec2 p) { return CircleInside(p, {2, 3}, 1.0); });
}

TEST_F(FieldTest, PolygonWindingDoesNotMatter) {
  std::vector<vec2> outline{{-1, -1}, {2, -1.5f}, {1.5f, 1}, {0.5f, 0}, {-0.5f, 2}};
  auto level = [&](bool reversed) {
    auto root = std::make_shared<level::LevelNode>();
    root->localPosition = vec3(0.5f, -1, 0);
    level::LevelNode* p =
        AddBlock(root->AddChild("Sand"), Cat::Sand, Geo::Polygon, Op::Plus, vec2(-1, 1), vec2(1.5f, 2));
    p->localRotation = RotationZ(30.0f);
    p->polygon = outline;
    if (reversed) std::reverse(p->polygon->begin(), p->polygon->end());
    return root;
  };
  std::vector<vec2> world_outline;
  auto root = level(false);
  for (vec2 v : outline) world_outline.push_back(root->Child(0)->Child(0)->ToLevel(v));
  Load(root);
  std::vector<uint32_t> ccw = world.store().texCopySand->texels();
  SDF_ReadWrite& s = world.store();
  ExpectField(s.dataSand, s.texSandSizeX, s.texSandSizeY, [&](vec2 p) { return PolygonInside(p, world_outline); });
  Load(level(true));
  ExpectField(s.dataSand, s.texSandSizeX, s.texSandSizeY, [&](vec2 p) { return PolygonInside(p, world_outline); });
  const std::vector<uint32_t>& cw = world.store().texCopySand->texels();
  ASSERT_EQ(cw.size(), ccw.size());
  for (size_t k = 0; k < cw.size(); ++k) ASSERT_LE(std::abs(Unpack(ccw[k]).r - Unpack(cw[k]).r), 1) << k;
}

// The iris draws holes only: with "_filled" the pass starts from material
// everywhere and the Minus shapes cut the holes.
TEST_F(FieldTest, FilledPassWithMinusShapesDrawsHoles) {
  platform::Material iris(*world.store().initMat_Sand);
  ShapeList holes;
  holes.AddCircle(vec4(1, 2, 1, 1));
  iris.SetVector("_posScale", vec4(0, 0, 8, 16));
  iris.SetFloat("_range", kSdfRange);
  iris.SetInt("_filled", 1);
  SetPlusParameters(iris, ShapeList{});
  SetMinusParameters(iris, holes);
  platform::RenderTarget rt(64, 128, "iris");
  world.engine().gpu()->Blit(iris, rt);
  CpuTexture field = ReadBack(rt);
  world.store().quadCenter = vec2(0, 0);  // ExpectField maps texels through the store's quad
  world.store().quadScale = vec2(8, 16);
  ExpectField(field.texels().data(), 64, 128, [](vec2 p) { return -CircleInside(p, {1, 2}, 1.0); });
}

// ---------------------------------------------------------------------------
// GPU carve against CPU carve

struct Carve {
  vec2 a, b;
};

class CarveMatchTest : public FieldTest {
 protected:
  void SetUp() override {
    auto root = std::make_shared<level::LevelNode>();
    level::LevelNode* sand = root->AddChild("Sand");
    AddBlock(sand, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -1), vec2(10, 16));
    AddBlock(sand, Cat::Sand, Geo::Circle, Op::Minus, vec2(-1.5f, 2), vec2(2, 2));
    level::LevelNode* rock = root->AddChild("Rock");
    AddBlock(rock, Cat::Rock, Geo::Box, Op::Plus, vec2(2, -4), vec2(2, 1));
    this->root = root;
    Load(root);
    rockBefore = ReadBack(*world.store().rT_Rock).texels();
  }
  void Apply(const std::vector<Carve>& carves) {
    for (const Carve& c : carves) {
      world.store().UpdateTEX(c.a, c.b);
      world.store().UpdateDataSand(c.a, c.b);
    }
  }
  /// Largest difference of R, G or B between the sand target and its CPU copy.
  int MaxSandDifference() {
    CpuTexture gpu = ReadBack(*world.store().rT_Sand);
    int worst = 0;
    const auto& cpu = world.store().texCopySand->texels();
    for (size_t k = 0; k < cpu.size(); ++k) {
      auto g = Unpack(gpu.texels()[k]), c = Unpack(cpu[k]);
      worst = std::max({worst, std::abs(g.r - c.r), std::abs(g.g - c.g), std::abs(g.b - c.b)});
    }
    return worst;
  }

  std::vector<uint32_t> rockBefore;
  std::shared_ptr<level::LevelNode> root;
};

TEST_F(CarveMatchTest, TapsStrokesAndEdgeCrossingsAgreeAndRockIsUntouched) {
  Apply({
      {{0.3f, 0.3f}, {0.3f, 0.3f}},        // a tap
      {{-3.0f, 5.0f}, {3.0f, 5.0f}},       // a long stroke
      {{-3.7f, -7.0f}, {-4.6f, -2.0f}},    // across the left edge
      {{3.5f, 7.5f}, {4.8f, 8.6f}},        // across the top-right corner
      {{1.0f, -7.5f}, {1.2f, -8.7f}},      // across the bottom edge
      {{-1.5f, 2.0f}, {-1.45f, 2.0f}},     // inside the hole already there
      {{2.0f, -4.0f}, {2.0f, -2.0f}},      // over the rock
      {{0.0f, -1.0f}, {0.00005f, -1.0f}},  // short enough for the dot
      {{0.0f, -3.0f}, {0.0002f, -3.0f}},   // just long enough for the segment
      {{-2.0f, -5.0f}, {-1.9f, -5.1f}},    // a slow drag's 0.14-unit steps
      {{-1.9f, -5.1f}, {-1.8f, -5.2f}},
      {{-1.8f, -5.2f}, {-1.7f, -5.25f}},
      {{10.0f, 20.0f}, {11.0f, 21.0f}},          // wholly outside the quad
      {{0.3125f, 0.3125f}, {0.3125f, 0.3125f}},  // centred on a texel centre
  });
  EXPECT_LE(MaxSandDifference(), 1);
  CpuTexture rockAfter = ReadBack(*world.store().rT_Rock);
  EXPECT_EQ(rockAfter.texels(), rockBefore) << "the rock target is never carved";
  EXPECT_EQ(world.store().texCopyRock->texels(), rockBefore) << "nor its copy";
  EXPECT_LT(world.store().GetSandSDFValuesAtPoint(vec2(0, 5)).x, -0.49f);
}

TEST_F(CarveMatchTest, ManyRandomStrokesStayInStep) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<Carve> carves;
  vec2 p(0.0f, 0.0f);
  for (int k = 0; k < 60; ++k) {
    vec2 q = p + vec2(next() - 0.5f, next() - 0.5f) * 1.5f;
    if (k % 10 == 0) q = p = vec2(next() * 9.0f - 4.5f, next() * 17.0f - 8.5f);  // a new touch
    carves.push_back({p, q});
    p = q;
  }
  Apply(carves);
  EXPECT_LE(MaxSandDifference(), 1);
}

TEST_F(CarveMatchTest, GpuCarveBeforeTheCopyIsPickedUpByIt) {
  test::SetCurrentLevel(test::FullSandLevel());
  world.manager().Reset();
  EXPECT_FALSE(world.store().initialized);
  Apply({{{0.5f, 0.5f}, {0.5f, 0.5f}}});  // only the GPU target changes now
  world.Frames(2);
  ASSERT_TRUE(world.store().initialized);
  EXPECT_LT(world.store().GetSandSDFValuesAtPoint(vec2(0.5f, 0.5f)).x, -0.49f);
  EXPECT_GT(world.store().GetSandSDFValuesAtPoint(vec2(2.5f, 0.5f)).x, 0.49f);
  EXPECT_LE(MaxSandDifference(), 0);
}

TEST_F(CarveMatchTest, TapByTouchCarvesBothCopies) {
  world.manager().diggingOn = true;
  vec2 p(-2.5f, -6.0f);
  world.Down(0, p);
  world.Up(0, p);
  world.Frames(2);
  EXPECT_LT(world.store().GetSandSDFValuesAtPoint(p).x, -0.45f);
  CpuTexture gpu = ReadBack(*world.store().rT_Sand);
  SDF_ReadWrite& s = world.store();
  int i = static_cast<int>(std::lround(TexelX(p.x, s.quadCenter.x, s.quadScale.x, s.texSandSizeX)));
  int j = static_cast<int>(std::lround(TexelY(p.y, s.quadCenter.y, s.quadScale.y, s.texSandSizeY)));
  EXPECT_LT(Unpack(gpu.At(i, j)).r, 10);
  EXPECT_LE(MaxSandDifference(), 1);
}

// ---------------------------------------------------------------------------
// The carve drawn over its box only against the whole pass

// The carves of each case are applied in order, once as the game carves
// (UpdateTEX: the pass over the stroke's box) and once as the pass over the
// whole target, each from the same freshly drawn field; the two must agree
// texel for texel, byte for byte, and both textures of the boxed target
// must hold the result.
TEST_F(CarveMatchTest, BoxedCarveIsTheWholePassByteForByte) {
  struct Case {
    const char* name;
    std::vector<Carve> carves;
  };
  // The quad is 8 x 16 units around the origin: x -4 .. 4, y -8 .. 8.
  const std::vector<Case> cases = {
      {"a tap in the middle", {{{0.3f, 0.3f}, {0.3f, 0.3f}}}},
      {"a player-length segment", {{{-0.5f, 1.0f}, {-0.38f, 1.05f}}}},
      {"a long diagonal stroke", {{{-3.0f, -6.0f}, {3.0f, 6.0f}}}},
      {"a drag of short steps",
       {{{-2.0f, -5.0f}, {-1.9f, -5.1f}}, {{-1.9f, -5.1f}, {-1.8f, -5.2f}}, {{-1.8f, -5.2f}, {-1.7f, -5.25f}}}},
      {"taps on the four corners",
       {{{-4.0f, -8.0f}, {-4.0f, -8.0f}},
        {{4.0f, -8.0f}, {4.0f, -8.0f}},
        {{-4.0f, 8.0f}, {-4.0f, 8.0f}},
        {{4.0f, 8.0f}, {4.0f, 8.0f}}}},
      {"across the left edge", {{{-3.7f, -7.0f}, {-4.6f, -2.0f}}}},
      {"along the right edge, the last column", {{{3.99f, -3.0f}, {3.99f, 3.0f}}}},
      {"across the top-right corner", {{{3.5f, 7.5f}, {4.8f, 8.6f}}}},
      {"along the top edge, the last row", {{{-3.0f, 7.99f}, {3.0f, 7.99f}}}},
      {"across the bottom edge", {{{1.0f, -7.5f}, {1.2f, -8.7f}}}},
      {"just outside the left edge", {{{-4.9f, 0.0f}, {-4.9f, 1.0f}}}},
      {"wholly outside the quad", {{{10.0f, 20.0f}, {11.0f, 21.0f}}}},
      {"short enough for the dot", {{{0.0f, -1.0f}, {0.00005f, -1.0f}}}},
      {"centred on a texel centre", {{{0.3125f, 0.3125f}, {0.3125f, 0.3125f}}}},
      {"over the hole and the rock", {{{-1.5f, 2.0f}, {2.0f, -4.0f}}}},
  };
  SDF_ReadWrite& store = world.store();
  platform::Gpu& gpu = *world.engine().gpu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(root);
    for (const Carve& k : c.carves) store.UpdateTEX(k.a, k.b);
    const CpuTexture boxed = ReadBack(*store.rT_Sand);
    store.rT_Sand->Swap();
    const CpuTexture other = ReadBack(*store.rT_Sand);
    store.rT_Sand->Swap();

    Load(root);
    const CpuTexture before = ReadBack(*store.rT_Sand);
    for (const Carve& k : c.carves) {
      const bool segment = Length(k.b - k.a) > 0.0001f;
      platform::Material& mat = *store.updateMats[segment ? 1 : 0];
      mat.SetVector("_pointAB", vec4(k.a.x, k.a.y, k.b.x, k.b.y));
      gpu.Blit(mat, *store.rT_Sand, 0);
    }
    const CpuTexture whole = ReadBack(*store.rT_Sand);

    size_t changed = 0, differ = 0, otherDiffer = 0;
    for (size_t t = 0; t < whole.texels().size(); ++t) {
      changed += whole.texels()[t] != before.texels()[t] ? 1 : 0;
      differ += boxed.texels()[t] != whole.texels()[t] ? 1 : 0;
      otherDiffer += other.texels()[t] != whole.texels()[t] ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u) << "texels where the boxed carve differs from the whole pass (" << changed
                          << " changed by the carve)";
    EXPECT_EQ(otherDiffer, 0u) << "texels where the boxed target's other texture differs";
  }
}

// A reset of a level drawn before in the process writes the kept field
// instead of drawing it: the same bytes, no draw; a changed level is drawn
// anew, and a field carved before its read-back is never kept.
TEST_F(CarveMatchTest, ResetOfTheSameLevelWritesTheKeptFieldsByteForByte) {
  SDF_ReadWrite& store = world.store();
  auto resetDraws = [&] {
    const uint64_t before = platform::DrawCallCount();
    world.manager().Reset();
    return platform::DrawCallCount() - before;
  };
  // SetUp drew the level and read it back: it is kept.
  const std::vector<uint32_t> sand = ReadBack(*store.rT_Sand).texels();
  const std::vector<uint32_t> rock = ReadBack(*store.rT_Rock).texels();
  EXPECT_EQ(resetDraws(), 0u) << "the same level again is written, not drawn";
  EXPECT_EQ(ReadBack(*store.rT_Sand).texels(), sand);
  EXPECT_EQ(ReadBack(*store.rT_Rock).texels(), rock);
  world.Frames(2);
  ASSERT_TRUE(store.initialized);
  EXPECT_EQ(store.texCopySand->texels(), sand);
  EXPECT_EQ(store.texCopyRock->texels(), rock);

  // A carve before the read-back: the carved field is not kept.
  world.manager().Reset();
  store.UpdateTEX(vec2(0.5f, 0.5f), vec2(1.5f, 0.5f));
  world.Frames(2);
  ASSERT_NE(store.texCopySand->texels(), sand) << "the carve reached the copy";
  EXPECT_EQ(resetDraws(), 0u);
  EXPECT_EQ(ReadBack(*store.rT_Sand).texels(), sand) << "the field from before the carve";

  // One block moved: drawn anew, and different.
  auto moved = std::make_shared<level::LevelNode>();
  level::LevelNode* group = moved->AddChild("Sand");
  AddBlock(group, Cat::Sand, Geo::Box, Op::Plus, vec2(0, -1.03f), vec2(10, 16));
  AddBlock(group, Cat::Sand, Geo::Circle, Op::Minus, vec2(-1.5f, 2), vec2(2, 2));
  level::LevelNode* rockGroup = moved->AddChild("Rock");
  AddBlock(rockGroup, Cat::Rock, Geo::Box, Op::Plus, vec2(2, -4), vec2(2, 1));
  test::SetCurrentLevel(moved);
  EXPECT_EQ(resetDraws(), 1u) << "the sand is drawn, the unchanged rock written";
  EXPECT_NE(ReadBack(*store.rT_Sand).texels(), sand);
  EXPECT_EQ(ReadBack(*store.rT_Rock).texels(), rock);
}

}  // namespace
}  // namespace sb::terrain
