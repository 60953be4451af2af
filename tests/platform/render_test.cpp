// The renderer's world objects drawn into the offscreen screen and read
// back: sprites, lines, world text and the interface over them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/painted_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_graphic.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

constexpr int kSize = 200;

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    Node* n = engine->scene().CreateRoot("Main Camera");
    n->localPosition = vec3(0.0f, 0.0f, -10.0f);
    camera = n->AddComponent<Camera>();
    camera->background = vec4(0.0f, 0.0f, 0.0f, 1.0f);
  }

  /// Draws one frame and keeps the screen.
  void Draw() {
    engine.Frames(1);
    pixels = engine.gl()->ReadScreen();
  }
  /// The screen with `objects` drawn one by one, each by its own Draw, on
  /// the screen as the renderer sets it up (cleared, blending on): what a
  /// batched frame of the same objects must show byte for byte.
  template <typename Objects>
  std::vector<uint8_t> DrawnOneByOne(const Objects& objects) {
    Gpu& gpu = *engine->gpu();
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.screenFramebuffer());
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    RenderContext ctx{gpu, camera->ViewProjection(), camera->node().WorldPosition(), kSize, kSize, engine->renderer()};
    for (auto* r : objects) {
      if (r->node().activeSelf()) r->Draw(ctx);
    }
    glDisable(GL_BLEND);
    return engine.gl()->ReadScreen();
  }
  /// Bytes that differ between two pictures of the same size.
  static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t differing = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) differing += a[k] != b[k] ? 1 : 0;
    return differing;
  }
  /// Pixel (x, y) from the bottom left.
  vec4 At(int x, int y) const {
    size_t k = (static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4;
    return vec4(pixels[k], pixels[k + 1], pixels[k + 2], pixels[k + 3]) / 255.0f;
  }
  /// Where a world point lands, in pixels.
  vec2 Screen(vec2 world) const { return vec2(camera->WorldToScreenPoint(vec3(world, 0.0f))); }
  float PixelsPerUnit() const { return Screen(vec2(1.0f, 0.0f)).x - Screen(vec2(0.0f)).x; }

  /// Bounds of the pixels brighter than `threshold` in the red channel.
  bool InkBounds(float threshold, vec2* lo, vec2* hi) const {
    bool any = false;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (At(x, y).r <= threshold) continue;
        vec2 p(static_cast<float>(x), static_cast<float>(y));
        *lo = any ? glm::min(*lo, p) : p;
        *hi = any ? glm::max(*hi, p) : p;
        any = true;
      }
    }
    return any;
  }

  test::TestEngine engine{{.gpu = true, .width = kSize, .height = kSize}};
  Camera* camera = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(RenderTest, RedSpriteCoversItsQuadAndNotTheCorners) {
  Node* n = engine->scene().CreateRoot("Sprite");
  auto* s = n->AddComponent<SpriteRenderer>();
  s->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  s->size = vec2(4.0f, 2.0f);
  Draw();
  vec2 lo = Screen(vec2(-2.0f, -1.0f)), hi = Screen(vec2(2.0f, 1.0f));
  EXPECT_EQ(At(kSize / 2, kSize / 2), vec4(1, 0, 0, 1));
  EXPECT_EQ(At(static_cast<int>(lo.x) + 2, static_cast<int>(lo.y) + 2), vec4(1, 0, 0, 1));
  EXPECT_EQ(At(static_cast<int>(hi.x) - 2, static_cast<int>(hi.y) - 2), vec4(1, 0, 0, 1));
  // Just outside the quad, and the screen's corners, stay background.
  EXPECT_EQ(At(static_cast<int>(hi.x) + 2, kSize / 2), vec4(0, 0, 0, 1));
  EXPECT_EQ(At(kSize / 2, static_cast<int>(hi.y) + 2), vec4(0, 0, 0, 1));
  EXPECT_EQ(At(0, 0), vec4(0, 0, 0, 1));
  EXPECT_EQ(At(kSize - 1, kSize - 1), vec4(0, 0, 0, 1));
}

// A painted texture tells its size before it is painted, is painted once,
// at its first draw or when asked ahead of that, and then draws exactly as
// the picture's own texture does.
TEST_F(RenderTest, PaintedTexturePaintsOnceWhenFirstNeededAndDrawsAsThePicture) {
  int paints = 0;
  auto painted = std::make_shared<PaintedTexture>(64, 64, [&paints] {
    ++paints;
    return ShapeImage::Circle(64);
  });
  EXPECT_TRUE(painted->valid());
  EXPECT_EQ(painted->width(), 64);
  EXPECT_EQ(painted->height(), 64);
  Node* n = engine->scene().CreateRoot("Dot");
  auto* s = n->AddComponent<SpriteRenderer>();
  s->sprite = Sprite::FromTexture(painted, "dot");
  s->color = vec4(0.0f, 1.0f, 0.0f, 1.0f);
  s->size = vec2(3.0f);
  n->SetActive(false);
  Draw();
  EXPECT_EQ(paints, 0) << "not drawn, not painted";
  EXPECT_FALSE(painted->painted());
  n->SetActive(true);
  Draw();
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(painted->painted());
  const std::vector<uint8_t> first = pixels;
  Draw();
  painted->Paint();
  EXPECT_EQ(paints, 1) << "painted once";
  EXPECT_EQ(Differing(pixels, first), 0u);
  s->sprite = Sprite::FromTexture(ShapeImage::Circle(64).ToTexture(), "dot");
  Draw();
  EXPECT_EQ(Differing(pixels, first), 0u) << "as the picture's own texture";
  EXPECT_GT(At(kSize / 2, kSize / 2).g, 0.9f);

  int aheadPaints = 0;
  auto ahead = std::make_shared<PaintedTexture>(64, 64, [&aheadPaints] {
    ++aheadPaints;
    return ShapeImage::Circle(64);
  });
  ahead->Paint();
  EXPECT_EQ(aheadPaints, 1);
  s->sprite = Sprite::FromTexture(ahead, "dot");
  Draw();
  EXPECT_EQ(aheadPaints, 1);
  EXPECT_EQ(Differing(pixels, first), 0u);
}

TEST_F(RenderTest, SpritePictureIsTintedAndFollowsPivotAndNode) {
  Node* n = engine->scene().CreateRoot("Dot");
  n->localPosition = vec3(1.0f, 0.5f, 0.0f);
  auto* s = n->AddComponent<SpriteRenderer>();
  s->sprite = Sprite::FromTexture(ShapeImage::Circle(64).ToTexture(), "dot");
  s->color = vec4(0.0f, 1.0f, 0.0f, 1.0f);
  s->size = vec2(3.0f);
  s->pivot = vec2(0.0f, 0.0f);  // bottom-left corner on the node
  Draw();
  vec2 centre = Screen(vec2(2.5f, 2.0f));
  vec2 quadCorner = Screen(vec2(1.0f, 0.5f));
  vec4 c = At(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_NEAR(c.g, 1.0f, 0.02f);
  EXPECT_NEAR(c.r, 0.0f, 0.02f);
  // Inside the quad but outside the disc: transparent texels.
  EXPECT_EQ(At(static_cast<int>(quadCorner.x) + 2, static_cast<int>(quadCorner.y) + 2), vec4(0, 0, 0, 1));
  // Left of the node nothing is drawn (the pivot is the quad's corner).
  EXPECT_EQ(At(static_cast<int>(quadCorner.x) - 3, static_cast<int>(centre.y)), vec4(0, 0, 0, 1));
}

// Coverage summed down the middle column of a horizontal line, in world
// units: the band's thickness whatever the antialiasing does at its edges.
class LineWidthTest : public RenderTest, public ::testing::WithParamInterface<float> {};

TEST_P(LineWidthTest, HorizontalLineIsAsThickAsItsWidth) {
  const float width = GetParam();
  Node* n = engine->scene().CreateRoot("Line");
  auto* l = n->AddComponent<LineRenderer>();
  l->width = width;
  l->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  l->SetPositions({{-3.0f, 0.3f, 0.0f}, {0.0f, 0.3f, 0.0f}, {3.0f, 0.3f, 0.0f}});
  Draw();
  float ppu = PixelsPerUnit();
  for (int x : {kSize / 4, kSize / 2, 3 * kSize / 4}) {
    float sum = 0.0f;
    for (int y = 0; y < kSize; ++y) sum += At(x, y).r;
    EXPECT_NEAR(sum / ppu, width, 1.0f / ppu) << "column " << x;
  }
  // The band is centred on the points.
  vec2 mid = Screen(vec2(0.0f, 0.3f));
  EXPECT_GT(At(kSize / 2, static_cast<int>(mid.y)).r, 0.9f);
  EXPECT_EQ(At(kSize / 2, static_cast<int>(mid.y + 0.5f * width * ppu) + 3).r, 0.0f);
  EXPECT_EQ(At(kSize / 2, static_cast<int>(mid.y - 0.5f * width * ppu) - 3).r, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Widths, LineWidthTest, ::testing::Values(0.15f, 0.4f, 1.0f));

TEST_F(RenderTest, LineEdgesAreSmoothNotStepped) {
  Node* n = engine->scene().CreateRoot("Line");
  auto* l = n->AddComponent<LineRenderer>();
  l->width = 0.5f;
  l->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  l->SetPositions({{-3.0f, -1.0f, 0.0f}, {3.0f, 1.3f, 0.0f}});  // slanted
  Draw();
  int partial = 0;
  for (int y = 0; y < kSize; ++y) {
    float r = At(kSize / 2, y).r;
    if (r > 0.05f && r < 0.95f) ++partial;
  }
  EXPECT_GE(partial, 2) << "both edges of the band fade over a pixel";
}

TEST_F(RenderTest, ClosedLoopDrawsTheClosingEdgeAndOpenLineDoesNot) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "open");
    Node* n = engine->scene().CreateRoot("Zone");
    auto* l = n->AddComponent<LineRenderer>();
    l->width = 0.2f;
    l->loop = loop;
    l->roundCaps = false;
    l->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
    l->SetPositions({{-2.0f, -2.0f, 0.0f}, {2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {-2.0f, 2.0f, 0.0f}});
    Draw();
    vec2 closing = Screen(vec2(-2.0f, 0.0f));  // middle of the edge from the last point to the first
    vec2 bottom = Screen(vec2(0.0f, -2.0f));
    vec2 corner = Screen(vec2(2.05f, 2.05f));  // the outer corner of a mitred join
    EXPECT_GT(At(static_cast<int>(bottom.x), static_cast<int>(bottom.y)).r, 0.9f);
    EXPECT_GT(At(static_cast<int>(corner.x), static_cast<int>(corner.y)).r, 0.5f);
    EXPECT_EQ(At(kSize / 2, kSize / 2).r, 0.0f);
    float closingInk = At(static_cast<int>(closing.x), static_cast<int>(closing.y)).r;
    if (loop) {
      EXPECT_GT(closingInk, 0.9f);
    } else {
      EXPECT_EQ(closingInk, 0.0f);
    }
    engine->scene().Destroy(n);
  }
}

// Objects off the screen skip their draw call; one that reaches a few pixels
// in over an edge must still be drawn there, whether it is a sprite or a
// line, turned or not.
TEST_F(RenderTest, ObjectsReachingInOverAnEdgeAreDrawnThere) {
  struct Case {
    const char* name;
    vec2 inside;   // a screen pixel 2 px inside the edge
    vec2 outward;  // from that pixel out over the edge
  };
  const Case cases[] = {
      {"left", {2.0f, kSize / 2.0f}, {-1.0f, 0.0f}},
      {"right", {kSize - 3.0f, kSize / 2.0f}, {1.0f, 0.0f}},
      {"bottom", {kSize / 2.0f, 2.0f}, {0.0f, -1.0f}},
      {"top", {kSize / 2.0f, kSize - 3.0f}, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    for (bool line : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (line ? " line" : " sprite"));
      // The object's near end 4 px inside the edge, the rest of it 3 world
      // units beyond.
      const vec2 nearEnd = vec2(camera->ScreenToWorldPoint(vec3(c.inside - 2.0f * c.outward, 10.0f)));
      const vec2 farEnd = nearEnd + 3.0f * c.outward;
      Node* n = engine->scene().CreateRoot("Edge");
      if (line) {
        auto* l = n->AddComponent<LineRenderer>();
        l->width = 0.6f;
        l->roundCaps = false;
        l->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
        l->SetPositions({vec3(nearEnd, 0.0f), vec3(farEnd, 0.0f)});
      } else {
        // A 3 x 0.6 quad from the near end outwards, its node turned by
        // 180 degrees about the far end.
        n->localPosition = vec3(farEnd, 0.0f);
        n->localRotation = glm::angleAxis(3.14159265f, vec3(0.0f, 0.0f, 1.0f));
        auto* s = n->AddComponent<SpriteRenderer>();
        s->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
        const bool across = c.outward.x != 0.0f;
        s->size = across ? vec2(3.0f, 0.6f) : vec2(0.6f, 3.0f);
        // The pivot on the quad's outer end: turned, the quad reaches back in.
        auto side = [](float d) { return d < 0.0f ? 1.0f : d > 0.0f ? 0.0f : 0.5f; };
        s->pivot = vec2(side(c.outward.x), side(c.outward.y));
      }
      Draw();
      EXPECT_GT(At(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)).r, 0.9f);
      engine->scene().Destroy(n);
    }
  }
}

TEST_F(RenderTest, OnlyBoxesWhollyBeyondAnEdgeAreOffTheScreen) {
  const RenderContext ctx{*engine->gpu(), camera->ViewProjection(), camera->node().WorldPosition(), kSize,
                          kSize,          engine->renderer()};
  const vec2 corner = vec2(camera->ScreenToWorldPoint(vec3(0.0f, 0.0f, 10.0f)));  // bottom left, world
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    mat4 objectToWorld;
    vec3 lo, hi;
    bool outside;
  };
  const mat4 id(1.0f);
  const Case cases[] = {
      {"on the screen", id, {-1, -1, 0}, {1, 1, 0}, false},
      {"across the left edge", id, {corner.x - 1, -1, 0}, {corner.x + 0.1f, 1, 0}, false},
      {"wholly left", id, {corner.x - 2, -1, 0}, {corner.x - 0.5f, 1, 0}, true},
      {"wholly right", id, {-corner.x + 0.5f, -1, 0}, {-corner.x + 2, 1, 0}, true},
      {"wholly below", id, {-1, corner.y - 2, 0}, {1, corner.y - 0.5f, 0}, true},
      {"wholly above", id, {-1, -corner.y + 0.5f, 0}, {1, -corner.y + 2, 0}, true},
      {"left, moved onto the screen by its node",
       glm::translate(id, vec3(-corner.x, 0, 0)),
       {corner.x - 1, -1, 0},
       {corner.x + 0.5f, 1, 0},
       false},
      {"reaching behind the camera", id, {corner.x - 9, -1, -20}, {corner.x - 8, 1, 0}, false},
      {"not finite", id, {nan, -1, 0}, {nan, 1, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctx.OutsideScreen(c.objectToWorld, c.lo, c.hi), c.outside) << c.name;
  }
}

TEST(LineGeometryTest, DegenerateStrokesGiveFiniteGeometry) {
  struct Case {
    const char* name;
    std::vector<vec3> points;
    bool loop;
    bool expectTriangles;
  };
  const Case cases[] = {
      {"u-turn", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, false, true},
      {"hairpin", {{0, 0, 0}, {1, 0, 0}, {0, 0.001f, 0}}, false, true},
      {"repeated points", {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}, true, true},
      {"one point", {{2, 2, 0}}, false, true},
      {"all equal", {{2, 2, 0}, {2, 2, 0}}, false, true},
      {"empty", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<vec3> v;
    std::vector<vec2> uv;
    std::vector<int> tri;
    LineRenderer::BuildGeometry(c.points, 0.3f, c.loop, true, 0.01f, &v, &uv, &tri);
    EXPECT_EQ(!tri.empty(), c.expectTriangles);
    for (vec3 p : v) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (int i : tri) ASSERT_TRUE(i >= 0 && i < static_cast<int>(v.size()));
  }
}

TEST_F(RenderTest, WorldTextPutsInkInsideItsBox) {
  Node* n = engine->scene().CreateRoot("Counter");
  n->localPosition = vec3(0.5f, -1.0f, 0.0f);
  auto* t = n->AddComponent<TextRenderer>();
  t->text = "3 / 10";
  t->fontSize = 1.2f;
  t->color = vec4(1.0f, 1.0f, 1.0f, 1.0f);
  const TextLayout* layout = t->Layout();
  ASSERT_NE(layout, nullptr) << "the default font is in content/fonts";
  Draw();
  vec2 boxLo = Screen(vec2(0.5f, -1.0f) + layout->boxMin), boxHi = Screen(vec2(0.5f, -1.0f) + layout->boxMax);
  vec2 inkLo, inkHi;
  ASSERT_TRUE(InkBounds(0.1f, &inkLo, &inkHi)) << "no ink at all";
  EXPECT_GE(inkLo.x, boxLo.x - 1.0f);
  EXPECT_GE(inkLo.y, boxLo.y - 1.0f);
  EXPECT_LE(inkHi.x, boxHi.x + 1.0f);
  EXPECT_LE(inkHi.y, boxHi.y + 1.0f);
  // The ink fills the line: it spans most of the box's width and more than
  // half of its height (digits reach the cap height).
  EXPECT_GT(inkHi.x - inkLo.x, 0.8f * (boxHi.x - boxLo.x));
  EXPECT_GT(inkHi.y - inkLo.y, 0.5f * (boxHi.y - boxLo.y));
  // Centred on the node.
  vec2 origin = Screen(vec2(0.5f, -1.0f));
  EXPECT_NEAR(0.5f * (inkLo.x + inkHi.x), origin.x, 4.0f);
}

TEST_F(RenderTest, InterfaceDrawsOverTheWorldInsideItsElements) {
  Node* world = engine->scene().CreateRoot("Sprite");
  auto* s = world->AddComponent<SpriteRenderer>();
  s->color = vec4(0.0f, 0.0f, 1.0f, 1.0f);
  s->size = vec2(20.0f);  // the whole screen blue
  Node* canvasNode = engine->scene().CreateRoot("Canvas");
  auto* canvas = canvasNode->AddComponent<Canvas>();
  canvas->referenceResolution = vec2(kSize, kSize);
  Node* panel = canvasNode->CreateChild("Panel");
  auto* el = panel->AddComponent<UiElement>();
  el->anchor = Anchor::BottomLeft;
  el->pivot = vec2(0.0f);
  el->anchoredPosition = vec2(20.0f, 30.0f);
  el->size = vec2(120.0f, 60.0f);
  auto* img = panel->AddComponent<UiImage>();
  img->color = vec4(0.0f, 0.0f, 0.0f, 1.0f);
  img->cornerRadius = 12.0f;
  auto* txt = panel->AddComponent<UiText>();
  txt->text = "Hint";
  txt->fontSize = 40.0f;
  txt->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  Draw();
  // The panel hides the world; its rounded corner does not.
  EXPECT_EQ(At(80, 35), vec4(0, 0, 0, 1));
  EXPECT_EQ(At(21, 31), vec4(0, 0, 1, 1));
  EXPECT_EQ(At(10, 10), vec4(0, 0, 1, 1));
  vec2 inkLo, inkHi;
  ASSERT_TRUE(InkBounds(0.1f, &inkLo, &inkHi));
  EXPECT_GE(inkLo.x, 20.0f);
  EXPECT_GE(inkLo.y, 30.0f);
  EXPECT_LE(inkHi.x, 140.0f);
  EXPECT_LE(inkHi.y, 90.0f);
  EXPECT_GT(inkHi.x - inkLo.x, 40.0f) << "four letters of a 40-unit font";
  EXPECT_NEAR(0.5f * (inkLo.x + inkHi.x), 80.0f, 4.0f) << "centred in the panel";
}

// At a world scale below 1 the world is drawn smaller and stretched over
// the screen; the interface stays at the screen's resolution, pixel for
// pixel as at full scale.
TEST_F(RenderTest, ScaledWorldKeepsItsPlaceAndTheInterfaceStaysSharp) {
  Node* world = engine->scene().CreateRoot("Sprite");
  auto* s = world->AddComponent<SpriteRenderer>();
  s->color = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  s->size = vec2(4.0f, 2.0f);
  Node* canvasNode = engine->scene().CreateRoot("Canvas");
  auto* canvas = canvasNode->AddComponent<Canvas>();
  canvas->referenceResolution = vec2(kSize, kSize);
  Node* label = canvasNode->CreateChild("Label");
  auto* el = label->AddComponent<UiElement>();
  el->anchor = Anchor::BottomLeft;
  el->pivot = vec2(0.0f);
  el->anchoredPosition = vec2(10.0f, 10.0f);
  el->size = vec2(180.0f, 40.0f);
  auto* txt = label->AddComponent<UiText>();
  txt->text = "Sharp";
  txt->fontSize = 30.0f;
  txt->color = vec4(0.0f, 1.0f, 0.0f, 1.0f);
  Renderer& renderer = *engine->renderer();

  Draw();
  EXPECT_EQ(renderer.lastWorldPixels(), kSize * kSize);
  const std::vector<uint8_t> full = pixels;
  for (float scale : {0.5f, 0.7f}) {
    SCOPED_TRACE(scale);
    renderer.SetWorldScale(scale);
    Draw();
    const int side = static_cast<int>(kSize * scale + 0.5f);
    EXPECT_EQ(renderer.lastWorldPixels(), side * side);
    // The sprite covers the same screen box, give or take its blurred edge.
    vec2 lo = Screen(vec2(-2.0f, -1.0f)), hi = Screen(vec2(2.0f, 1.0f));
    vec2 inkLo, inkHi;
    ASSERT_TRUE(InkBounds(0.5f, &inkLo, &inkHi));
    EXPECT_NEAR(inkLo.x, lo.x, 2.5f);
    EXPECT_NEAR(inkLo.y, lo.y, 2.5f);
    EXPECT_NEAR(inkHi.x, hi.x, 2.5f);
    EXPECT_NEAR(inkHi.y, hi.y, 2.5f);
    EXPECT_EQ(At(kSize / 2, kSize / 2), vec4(1, 0, 0, 1));
    EXPECT_EQ(At(5, kSize - 5), vec4(0, 0, 0, 1));
    // The label (over the black background, away from the sprite) is the
    // same in every pixel, and it has ink.
    int green = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < kSize; ++x) {
        size_t k = (static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4;
        ASSERT_EQ(pixels[k + 1], full[k + 1]) << "at " << x << ", " << y;
        green += pixels[k + 1] > 128 ? 1 : 0;
      }
    }
    EXPECT_GT(green, 100);
  }
  renderer.SetWorldScale(1.0f);
  Draw();
  EXPECT_EQ(pixels, full);
}

// Neighbours in the drawing order that draw a mesh with one material and
// texture are drawn in one call, at most as many as the shader's matrix
// array holds, and the picture is the one the objects draw one by one: the
// same pixels, bit for bit (translucent, overlapping, turned and scaled
// quads, where a wrong placement or order would show). A different
// material or texture, or an object that draws itself (a line), starts a
// new call; an object off the screen does not.
TEST_F(RenderTest, NeighboursOfOneMaterialDrawInOneCallAsTheyWouldAlone) {
  std::vector<Renderable*> order;
  auto sprite = [&](vec2 at, float turn, vec4 color) {
    Node* n = engine->scene().CreateRoot("Sprite");
    n->localPosition = vec3(at, 0.0f);
    n->localRotation = glm::angleAxis(turn, vec3(0.0f, 0.0f, 1.0f));
    n->localScale = vec3(1.0f + 0.1f * turn, 0.7f, 1.0f);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->size = vec2(1.3f, 0.9f);
    s->color = color;
    order.push_back(s);
    return s;
  };
  // 40 quads of the built-in sprite material: two calls (32 + 8).
  for (int k = 0; k < 40; ++k) {
    const float t = static_cast<float>(k);
    sprite(vec2(std::sin(t * 1.7f) * 3.5f, std::cos(t * 1.1f) * 3.5f), 0.37f * t,
           vec4(0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t * 0.7f), 0.3f, 0.45f));
    if (k == 20) sprite(vec2(60.0f, 0.0f), 0.0f, vec4(1.0f));  // off the screen: no call, no break
  }
  // A picture of its own: one call for these three.
  auto picture = std::make_shared<Sprite>();
  picture->texture = ShapeImage::Circle(32).ToTexture();
  for (int k = 0; k < 3; ++k)
    sprite(vec2(-2.0f + 2.0f * static_cast<float>(k), 1.0f), 0.2f, vec4(1, 1, 1, 0.8f))->sprite = picture;
  // A line draws itself: one call, and the sprites after it start anew.
  Node* ln = engine->scene().CreateRoot("Line");
  auto* line = ln->AddComponent<LineRenderer>();
  line->SetPositions({vec3(-4.0f, -4.0f, 0.0f), vec3(4.0f, 4.0f, 0.0f)});
  line->width = 0.3f;
  order.push_back(line);
  sprite(vec2(1.0f, -1.0f), 1.0f, vec4(0.2f, 0.9f, 0.9f, 0.6f));
  sprite(vec2(1.5f, -1.2f), 2.0f, vec4(0.9f, 0.2f, 0.9f, 0.6f));

  const uint64_t before = DrawCallCount();
  Draw();
  EXPECT_EQ(DrawCallCount() - before, 2u + 1u + 1u + 1u);
  EXPECT_EQ(engine->renderer()->lastDrawCount(), static_cast<int>(order.size()));
  const std::vector<uint8_t> batched = pixels;

  const std::vector<uint8_t> alone = DrawnOneByOne(order);
  ASSERT_EQ(batched.size(), alone.size());
  EXPECT_EQ(Differing(batched, alone), 0u) << "bytes that differ from the objects drawn one by one";
  size_t lit = 0;
  for (size_t k = 0; k < alone.size(); k += 4) lit += alone[k] + alone[k + 1] + alone[k + 2] > 30 ? 1 : 0;
  EXPECT_GT(lit, alone.size() / 4 / 5) << "the quads cover a good part of the screen";
}

// A batch keeps the bytes of its last draw and uploads only the buffers
// whose bytes changed, so frame after frame of one scene must show each
// frame's own objects: unchanged (nothing uploaded), a colour changed (the
// colour buffer alone), a size changed (the positions), an object gone
// (every buffer shorter) and one back. Each frame is compared, byte for
// byte, with its objects drawn one by one.
TEST_F(RenderTest, BatchesFollowTheirObjectsFromFrameToFrame) {
  std::vector<SpriteRenderer*> sprites;
  for (int k = 0; k < 6; ++k) {
    const float t = static_cast<float>(k);
    Node* n = engine->scene().CreateRoot("Sprite");
    n->localPosition = vec3(-3.0f + 1.2f * t, 0.6f * std::sin(t), 0.0f);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->size = vec2(1.0f, 1.4f);
    s->color = vec4(0.3f + 0.1f * t, 0.8f - 0.1f * t, 0.5f, 0.7f);
    sprites.push_back(s);
  }
  const struct {
    const char* change;
    std::function<void()> apply;
  } frames[] = {
      {"first frame", [] {}},
      {"nothing changed", [] {}},
      {"a colour changed", [&] { sprites[2]->color = vec4(0.9f, 0.1f, 0.1f, 0.9f); }},
      {"a size changed", [&] { sprites[4]->size = vec2(2.0f, 0.5f); }},
      {"an object gone", [&] { sprites[1]->node().SetActive(false); }},
      {"the object back", [&] { sprites[1]->node().SetActive(true); }},
  };
  std::vector<uint8_t> previous;
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.change);
    frame.apply();
    const uint64_t before = DrawCallCount();
    Draw();
    EXPECT_EQ(DrawCallCount() - before, 1u) << "the sprites are one batch";
    const std::vector<uint8_t> batched = pixels;
    const std::vector<uint8_t> alone = DrawnOneByOne(sprites);
    ASSERT_EQ(batched.size(), alone.size());
    EXPECT_EQ(Differing(batched, alone), 0u) << "bytes that differ from the objects drawn one by one";
    if (!previous.empty() && std::string(frame.change) != "nothing changed") {
      EXPECT_NE(alone, previous) << "the change shows in the picture";
    }
    previous = alone;
  }
}

// A program is shared by the materials of its shader: what one sets must
// not show through another that leaves the parameter unset.
TEST_F(RenderTest, UnsetParametersDoNotLeakBetweenMaterialsOfOneShader) {
  auto shader = engine->gpu()->CompileShader("tint", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
void main() { gl_Position = _ViewProj * _ObjectToWorld * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform float _Red;
out vec4 fragColor;
void main() { fragColor = vec4(_Red, 0.0, 0.0, 1.0) * _Color; }
#endif
)");
  auto setter = std::make_shared<Material>(shader, "setter");
  setter->SetFloat("_Red", 1.0f);
  setter->SetColor("_Color", vec4(1.0f, 1.0f, 1.0f, 1.0f));
  auto plain = std::make_shared<Material>(shader, "plain");
  for (float x : {-2.0f, 2.0f}) {
    Node* n = engine->scene().CreateRoot("Quad");
    n->localPosition = vec3(x, 0.0f, 0.0f);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->material = x < 0.0f ? setter : plain;
    s->size = vec2(2.0f);
  }
  Draw();
  vec2 left = Screen(vec2(-2.0f, 0.0f)), right = Screen(vec2(2.0f, 0.0f));
  EXPECT_EQ(At(static_cast<int>(left.x), static_cast<int>(left.y)), vec4(1, 0, 0, 1));
  EXPECT_EQ(At(static_cast<int>(right.x), static_cast<int>(right.y)), vec4(0, 0, 0, 1));
}

// A colour channel's byte rounds as std::lround does, halves up: at the
// halves between bytes and the floats either side of them, out of range,
// NaN, and over every 4096th float from -1 to 2.
TEST(ShapeImageTest, ChannelBytesRoundAsLroundDoes) {
  const auto lround = [](float x) { return static_cast<uint8_t>(std::lround(Clamp01(x) * 255.0f)); };
  std::vector<float> xs = {0.0f, -0.0f, 1.0f, -1e-30f, 1e-30f, 1.0000001f, 2.0f, -5.0f, 1e30f, -1e30f};
  for (int k = 0; k < 255; ++k) {
    const float half = (static_cast<float>(k) + 0.5f) / 255.0f;
    xs.insert(xs.end(), {half, std::nextafter(half, 0.0f), std::nextafter(half, 1.0f)});
  }
  for (float x : xs) EXPECT_EQ(UnitToByte(x), lround(x)) << x;
  EXPECT_EQ(UnitToByte(std::nanf("")), 0);
  EXPECT_EQ(UnitToByte(0.5f / 255.0f), 1) << "a half rounds up";
  for (uint32_t bits = BitCast<uint32_t>(-1.0f); bits > 0x80000000u; bits -= 4096) {
    const float x = BitCast<float>(bits);
    ASSERT_EQ(UnitToByte(x), lround(x)) << x;
  }
  for (uint32_t bits = 0; bits <= BitCast<uint32_t>(2.0f); bits += 4096) {
    const float x = BitCast<float>(bits);
    ASSERT_EQ(UnitToByte(x), lround(x)) << x;
  }
}

TEST(ShapeImageTest, ShapesCoverInsideAndLeaveOutsideTransparent) {
  struct Case {
    const char* name;
    ShapeImage image;
    std::vector<glm::ivec2> inside;
    std::vector<glm::ivec2> outside;
  };
  const Case cases[] = {
      {"circle", ShapeImage::Circle(32), {{16, 16}, {4, 16}, {16, 27}}, {{0, 0}, {31, 31}, {3, 3}}},
      {"ring", ShapeImage::RingShape(32, 0.25f), {{2, 16}, {16, 28}}, {{16, 16}, {0, 0}}},
      {"rounded rect", ShapeImage::RoundedRect(40, 20, 8.0f), {{20, 10}, {2, 10}, {20, 2}}, {{1, 1}, {38, 18}}},
      {"arrow", ShapeImage::Arrow(32), {{16, 26}, {16, 16}}, {{16, 6}, {2, 30}, {30, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (glm::ivec2 p : c.inside) EXPECT_GT(c.image.At(p.x, p.y).a, 0.99f) << p.x << "," << p.y;
    for (glm::ivec2 p : c.outside) EXPECT_EQ(c.image.At(p.x, p.y).a, 0.0f) << p.x << "," << p.y;
  }
}

TEST(ShapeImageTest, EdgesArePartlyCoveredAndPaintingIsOver) {
  ShapeImage img(32, 32);
  img.FillCircle(vec2(16.0f), 10.5f, vec4(1, 0, 0, 1));
  // A pixel centred on the outline is half covered: (26.5, 15.5) is 10.51
  // from the middle.
  EXPECT_NEAR(img.At(26, 15).a, 0.5f, 0.05f);
  EXPECT_EQ(img.At(26, 15).r, 1.0f) << "edge texels keep the shape's colour";
  img.FillCircle(vec2(16.0f), 4.0f, vec4(0, 0, 1, 0.5f));
  vec4 mixed = img.At(16, 16);
  EXPECT_NEAR(mixed.r, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.01f);
  EXPECT_EQ(mixed.a, 1.0f);
}

// Strokes and polygons keep the bytes of measuring every segment at every
// texel (digests recorded from that): a zigzag of many segments, a thin
// spiral, a single point, a repeated point, a stroke that leaves the image;
// a star, a comb of many teeth, a triangle partly outside; half-transparent
// over another shape.
TEST(ShapeImageTest, StrokesAndPolygonsKeepTheirBytes) {
  const auto digest = [](const ShapeImage& img) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : img.rgba()) h = (h ^ b) * 1099511628211ull;
    return h;
  };
  std::vector<vec2> zigzag, spiral;
  for (int i = 0; i < 40; ++i) zigzag.emplace_back(6.0f + 6.1f * i, i % 2 == 0 ? 20.0f : 230.0f);
  for (int i = 0; i < 200; ++i) {
    const float a = 0.1f * i, r = 4.0f + 0.55f * i;
    spiral.emplace_back(128.0f + r * std::cos(a), 128.0f + r * std::sin(a));
  }
  struct Case {
    const char* name;
    std::vector<vec2> points;
    float width;  // 0: a filled polygon
    uint64_t digest;
  };
  std::vector<vec2> star, comb;
  for (int i = 0; i < 10; ++i) {
    const float a = 0.6283185f * i, r = i % 2 == 0 ? 110.0f : 40.0f;
    star.emplace_back(128.0f + r * std::cos(a), 128.0f + r * std::sin(a));
  }
  for (int i = 0; i < 30; ++i) {
    comb.emplace_back(10.0f + 8.0f * i, 40.0f);
    comb.emplace_back(14.0f + 8.0f * i, 200.0f - 3.0f * i);
  }
  comb.emplace_back(250.0f, 20.0f);
  comb.emplace_back(10.0f, 20.0f);
  const Case cases[] = {
      {"zigzag", zigzag, 6.0f, 11176899091208854964ull},
      {"spiral", spiral, 1.5f, 8641114543602962592ull},
      {"point", {{100.3f, 50.7f}}, 9.0f, 2794721001854496064ull},
      {"repeated point", {{30.0f, 30.0f}, {30.0f, 30.0f}, {90.0f, 31.0f}}, 4.0f, 14498118455979079579ull},
      {"leaves the image", {{-20.0f, 128.0f}, {128.0f, 300.0f}, {270.0f, -5.0f}}, 12.0f, 71516427245250738ull},
      {"star", star, 0.0f, 15320893321591073569ull},
      {"comb", comb, 0.0f, 15663534879429245187ull},
      {"triangle partly outside", {{-30.0f, 10.0f}, {200.0f, 128.5f}, {40.0f, 290.0f}}, 0.0f, 12006268957131107465ull},
  };
  for (const Case& c : cases) {
    ShapeImage img(256, 256);
    img.FillCircle(vec2(128.0f), 60.0f, vec4(0.2f, 0.4f, 0.9f, 1.0f));
    if (c.width > 0.0f) {
      img.StrokePolyline(c.points, c.width, vec4(1.0f, 0.5f, 0.1f, 0.6f));
    } else {
      img.FillPolygon(c.points, vec4(1.0f, 0.5f, 0.1f, 0.6f));
    }
    EXPECT_EQ(digest(img), c.digest) << c.name;
  }
}

}  // namespace
}  // namespace sb::platform
