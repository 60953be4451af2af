// engine_demo: the engine layer's drawing on one screen, to look at.
// World: a sand block, two blobs (a lit dome and a flat one) with eyes, a
// zone outline, a hint stroke with its dot and arrow, a zig-zag of sharp
// joins and a world-text counter. Interface: a top block with the level
// text and three bottom buttons that bump when pressed. Dragging anywhere
// but on a button draws a trail: the buttons' fingers never reach it.
//
//   engine_demo [--screen WxH] [--headless] [--frames N] [--screenshot FILE.png]
// (sample_host.h). Headless, a finger drags across the sand.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"
#include "sample_host.h"

namespace sb::platform {
namespace {

// Follows the game's first touch with a line, as digging would.
class FingerTrail : public ComponentOf<FingerTrail> {
 public:
  // Set by BuildDemo right after the component is added; Update does nothing while it is null. It
  // is a plain pointer to the LineRenderer on the same node.
  LineRenderer* line = nullptr;
  void Update() override {
    Input& in = engine().input();
    Camera* cam = Camera::Main();
    // With no touch the line is left as it is, so a finished trail stays on screen until the next
    // finger lands.
    if (in.TouchCount() == 0 || !cam || !line) return;
    const Touch& t = in.GetTouch(0);
    // The depth of 10 is the distance from the camera at z = -10 to the world plane z = 0, so the
    // two numbers must change together.
    vec3 p = cam->ScreenToWorldPoint(vec3(t.position, 10.0f));
    if (t.phase == TouchPhase::Began) line->SetPositionCount(0);
    std::vector<vec3> pts = line->positions();
    // A point is added only after a move of more than 0.05 units, so a resting finger does not
    // grow the line. The length counts z as well, and stored points have z = 0, so the test relies
    // on p lying on that plane.
    if (pts.empty() || glm::length(pts.back() - p) > 0.05f) pts.push_back(vec3(p.x, p.y, 0.0f));
    line->SetPositions(pts);
  }
};

// Every call goes through ToTexture again, so a picture used several times is made once and its
// sprite shared, as BuildDemo does with the eye.
std::shared_ptr<Sprite> MakeSprite(const ShapeImage& img, const char* name) {
  return Sprite::FromTexture(img.ToTexture(), name);
}

// A disc mesh: flat, or domed with normals (as a blob's volume mode).
std::shared_ptr<Mesh> DiscMesh(float radius, int n, int rings, bool dome) {
  // Vertices are laid out ring by ring from the rim inwards: ring d starts at index n * d and the
  // centre comes last, at n * rings. With n = 26 and rings = 3 the rings take 0..77 and the centre
  // is 78. The triangle loops below depend on this order.
  std::vector<vec3> v, normals;
  std::vector<int> tri;
  for (int d = 0; d < rings; ++d) {
    float f = 1.0f - static_cast<float>(d) / static_cast<float>(rings);
    // Height of a unit sphere at distance f from its axis. For 3 rings f is 1, 2/3, 1/3 and h is
    // 0, 0.745, 0.943.
    float h = std::sqrt(std::max(0.0f, 1.0f - f * f));
    for (int i = 0; i < n; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
      vec3 p(std::cos(a) * radius * f, std::sin(a) * radius * f, 0.0f);
      v.push_back(p);
      // The mesh itself stays flat at z = 0; the dome exists only in the normals. They point
      // sideways at the rim and turn towards -z, where the camera is, near the middle.
      normals.push_back(glm::normalize(p / radius + vec3(0, 0, -h)));
    }
  }
  int c = static_cast<int>(v.size());
  v.push_back(vec3(0.0f));
  normals.push_back(vec3(0, 0, -1));
  // Starts at 1 because each pass joins ring d to the next ring outwards, d - 1. With a single
  // ring there are no bands and only the centre fan remains.
  for (int d = 1; d < rings; ++d) {
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      // Two triangles per quad, for example (26, 27, 0) and (27, 1, 0) for d = 1, i = 0, n = 26.
      // Both run clockwise with x right and y up, like the fan below; keep the winding the same
      // when editing. The modulo in j closes the ring.
      tri.insert(tri.end(), {i + n * d, j + n * d, i + n * (d - 1), j + n * d, j + n * (d - 1), i + n * (d - 1)});
    }
  }
  for (int i = 0; i < n; ++i) tri.insert(tri.end(), {c, (i + 1) % n + n * (rings - 1), i + n * (rings - 1)});
  auto m = std::make_shared<Mesh>();
  m->SetVertices(v);
  if (dome) m->SetNormals(normals);
  m->SetTriangles(tri);
  return m;
}

// Builds a body with two eyes as its children, so the eyes follow it. The dome flag picks both the
// mesh's normals and the shader, which have to agree: the lit shader goes with the mesh that has
// normals.
void AddBlob(Scene& scene, Node* world, vec2 at, float r, vec4 color, bool dome, std::shared_ptr<Sprite> eye) {
  Renderer& renderer = *scene.engine().renderer();
  Node* body = world->CreateChild("Blob");
  body->localPosition = vec3(at, 0.0f);
  body->AddComponent<MeshFilter>()->mesh = DiscMesh(r, 26, 3, dome);
  auto* mr = body->AddComponent<MeshRenderer>();
  // The default material is copied so that the colour set next belongs to this blob and not to the
  // shared default.
  mr->material =
      std::make_shared<Material>(*renderer.DefaultMaterial(dome ? BuiltinShader::MeshLit : BuiltinShader::MeshUnlit));
  mr->material->SetColor("_Color", color);
  mr->sortingOrder = 2;
  for (float side : {-1.0f, 1.0f}) {
    Node* e = body->CreateChild("Eye");
    // Offsets and size scale with r: for r = 0.75 the eyes sit at x = +-0.21, y = 0.15 and are
    // 0.315 wide. The small negative z puts them on the camera's side of the body.
    e->localPosition = vec3(side * 0.28f * r, 0.2f * r, -0.01f);
    auto* s = e->AddComponent<SpriteRenderer>();
    s->sprite = eye;
    s->size = vec2(0.42f * r);
    s->sortingOrder = 3;
  }
}

// Builds the world first, then the interface. Overlaps in the world are settled by sortingOrder:
// zone and trail 1, bodies 2, eyes 3, stroke 4, dot and arrow 5, counter 6. A new item needs a
// place in that sequence.
void BuildDemo(Engine& engine) {
  Scene& scene = engine.scene();
  Node* camNode = scene.CreateRoot("Main Camera");
  camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
  auto* cam = camNode->AddComponent<Camera>();
  cam->background = vec4(0.11f, 0.13f, 0.20f, 1.0f);

  Node* world = scene.CreateRoot("World");
  Node* sand = world->CreateChild("Sand");
  // With the size below, the block covers x from -2.7 to 2.7 and y from -4.9 to -0.9. The zone,
  // the hint stroke and the headless drag are placed inside that area.
  sand->localPosition = vec3(0.0f, -2.9f, 0.0f);
  auto* sandRend = sand->AddComponent<SpriteRenderer>();
  sandRend->sprite = MakeSprite(ShapeImage::RoundedRect(256, 192, 28.0f), "sand");
  sandRend->size = vec2(5.4f, 4.0f);
  sandRend->color = vec4(0.93f, 0.78f, 0.50f, 1.0f);

  auto eye = MakeSprite(ShapeImage(64, 64)
                            .FillCircle(vec2(32.0f), 30.0f)
                            .FillCircle(vec2(34.0f, 30.0f), 14.0f, vec4(0.08f, 0.08f, 0.12f, 1.0f)),
                        "eye");
  AddBlob(scene, world, vec2(-1.2f, 1.1f), 0.75f, vec4(0.25f, 0.55f, 0.95f, 1.0f), true, eye);
  AddBlob(scene, world, vec2(1.3f, 1.8f), 0.55f, vec4(0.98f, 0.45f, 0.65f, 1.0f), false, eye);

  // A zone outline (closed loop) and a zig-zag of sharp and gentle joins.
  Node* zone = world->CreateChild("Zone");
  auto* zoneLine = zone->AddComponent<LineRenderer>();
  // The loop joins the last point to the first, so the first is not repeated in the list.
  zoneLine->loop = true;
  zoneLine->width = 0.08f;
  zoneLine->color = vec4(0.98f, 0.45f, 0.65f, 1.0f);
  zoneLine->SetPositions({{0.5f, -3.6f, 0}, {2.3f, -3.6f, 0}, {2.3f, -2.3f, 0}, {1.4f, -1.6f, 0}, {0.5f, -2.3f, 0}});
  zoneLine->sortingOrder = 1;
  Node* zig = world->CreateChild("ZigZag");
  auto* zigLine = zig->AddComponent<LineRenderer>();
  zigLine->width = 0.14f;
  zigLine->color = vec4(0.55f, 0.85f, 0.45f, 1.0f);
  zigLine->SetPositions({{-2.6f, 3.4f, 0},
                         {-1.8f, 2.5f, 0},
                         {-1.0f, 3.4f, 0},
                         {-0.6f, 2.5f, 0},
                         {0.2f, 2.8f, 0},
                         {1.0f, 2.5f, 0},
                         {1.1f, 3.4f, 0},
                         {2.6f, 3.0f, 0}});

  // A hint stroke: two lines along a curve, a dot at its start, an arrow at its end.
  std::vector<vec3> stroke;
  // The bound is inclusive: 41 points, so that t reaches exactly 1. The sine covers almost half a
  // wave, which lifts the middle of the falling line and adds only about 0.04 at the end.
  for (int i = 0; i <= 40; ++i) {
    float t = static_cast<float>(i) / 40.0f;
    stroke.push_back(vec3(-2.2f + 3.0f * t, -1.6f - 1.2f * t + 0.9f * std::sin(t * 3.1f), 0.0f));
  }
  Node* hint = world->CreateChild("Stroke");
  // A wide translucent line and a narrow opaque one over the same points. The 0.2 tests below only
  // tell the two widths apart, so a changed width must stay on its side of 0.2.
  for (float w : {0.34f, 0.16f}) {
    Node* lr = hint->CreateChild(w > 0.2f ? "LR1" : "LR2");
    auto* l = lr->AddComponent<LineRenderer>();
    l->width = w;
    l->color = w > 0.2f ? vec4(1.0f, 1.0f, 1.0f, 0.35f) : vec4(1.0f);
    l->SetPositions(stroke);
    l->sortingOrder = 4;
  }
  Node* dot = hint->CreateChild("Dot");
  dot->localPosition = stroke.front();
  auto* dotRend = dot->AddComponent<SpriteRenderer>();
  dotRend->sprite = MakeSprite(ShapeImage::Circle(64), "dot");
  dotRend->size = vec2(0.45f);
  dotRend->sortingOrder = 5;
  Node* arrow = hint->CreateChild("Arrow");
  vec3 d = stroke.back() - stroke[stroke.size() - 2];
  arrow->localPosition = stroke.back();
  // The angle turns +y onto d, so the arrow picture has to point up. Here the last segment is
  // about (0.075, -0.100), which gives about -143 degrees: down and to the right.
  arrow->localRotation = glm::angleAxis(std::atan2(-d.x, d.y), vec3(0.0f, 0.0f, 1.0f));
  auto* arrowRend = arrow->AddComponent<SpriteRenderer>();
  arrowRend->sprite = MakeSprite(ShapeImage::Arrow(64), "arrow");
  arrowRend->size = vec2(0.55f);
  arrowRend->sortingOrder = 5;

  // The Descent counter's kind of world text.
  Node* counter = world->CreateChild("Counter");
  counter->localPosition = vec3(-1.2f, -0.5f, 0.0f);
  auto* counterTxt = counter->AddComponent<TextRenderer>();
  counterTxt->text = "3 / 10";
  counterTxt->fontSize = 0.6f;
  counterTxt->color = vec4(1.0f, 0.85f, 0.3f, 1.0f);
  counterTxt->sortingOrder = 6;

  Node* trail = world->CreateChild("Trail");
  auto* trailLine = trail->AddComponent<LineRenderer>();
  trailLine->width = 0.3f;
  trailLine->color = vec4(0.35f, 0.22f, 0.12f, 0.9f);
  trailLine->sortingOrder = 1;
  trail->AddComponent<FingerTrail>()->line = trailLine;

  // The interface.
  Node* canvasNode = scene.CreateRoot("Canvas");
  canvasNode->AddComponent<Canvas>();
  Node* top = canvasNode->CreateChild("TopBlock");
  auto* topEl = top->AddComponent<UiElement>();
  topEl->anchor = Anchor::Top;
  topEl->anchoredPosition = vec2(0.0f, -95.0f);
  topEl->size = vec2(1000.0f, 150.0f);
  auto* topImg = top->AddComponent<UiImage>();
  topImg->color = vec4(0.0f, 0.0f, 0.0f, 0.35f);
  topImg->cornerRadius = 60.0f;
  topImg->blocksTouches = true;
  Node* level = top->CreateChild("LevelText");
  auto* levelTxt = level->AddComponent<UiText>();
  levelTxt->text = "Level 7";
  levelTxt->fontSize = 80.0f;

  Node* caption = canvasNode->CreateChild("Caption");
  auto* capEl = caption->AddComponent<UiElement>();
  capEl->anchor = Anchor::Top;
  capEl->anchoredPosition = vec2(0.0f, -215.0f);
  capEl->size = vec2(1000.0f, 60.0f);
  auto* capTxt = caption->AddComponent<UiText>();
  capTxt->text = "Drag on the sand to dig. Small text: 0123456789";
  capTxt->fontSize = 34.0f;
  capTxt->color = vec4(0.8f, 0.85f, 1.0f, 1.0f);

  auto ring = MakeSprite(ShapeImage::RingShape(128, 0.3f), "restart");
  auto skip = MakeSprite(ShapeImage(128, 128)
                             .FillPolygon({{30, 20}, {80, 64}, {30, 108}})
                             .FillRoundedRect(vec2(84, 20), vec2(100, 108), 6.0f),
                         "skip");
  // One of icon and label is used: the label is read only when the icon is null, and must then not
  // be null itself.
  struct ButtonDef {
    const char* name;
    float x;
    std::shared_ptr<Sprite> icon;
    const char* label;
  };
  // Centres 330 apart with buttons 220 wide leave gaps of 110.
  for (const ButtonDef& b : {ButtonDef{"Restart", -330.0f, ring, nullptr}, ButtonDef{"Hint", 0.0f, nullptr, "2"},
                             ButtonDef{"Skip", 330.0f, skip, nullptr}}) {
    Node* n = canvasNode->CreateChild(b.name);
    auto* el = n->AddComponent<UiElement>();
    el->anchor = Anchor::Bottom;
    el->anchoredPosition = vec2(b.x, 170.0f);
    el->size = vec2(220.0f, 220.0f);
    auto* bg = n->AddComponent<UiImage>();
    bg->color = vec4(1.0f, 1.0f, 1.0f, 0.92f);
    bg->cornerRadius = 56.0f;
    auto* anim = n->AddComponent<Animator>();
    // The clip name must match the trigger that onPress sets below.
    anim->clips.push_back(AnimationClip::Pulse("bump"));
    auto* button = n->AddComponent<UiButton>();
    // The callback outlives this loop and its temporary list of definitions, so it captures its
    // own copy of the name.
    std::string name = b.name;
    button->onPress = [anim] { anim->SetTrigger("bump"); };
    button->onClick = [name] {
      std::printf("demo: %s clicked\n", name.c_str());
      // Flushed so that a click shows at once even when standard output is a pipe or a file.
      std::fflush(stdout);
    };
    Node* content = n->CreateChild("Content");
    auto* cel = content->AddComponent<UiElement>();
    cel->anchor = Anchor::Stretch;
    // Under Stretch the size is a difference from the parent's, so the content is 150 x 150 inside
    // the 220 x 220 button.
    cel->size = vec2(-70.0f);
    if (b.icon) {
      auto* icon = content->AddComponent<UiImage>();
      icon->sprite = b.icon;
      icon->preserveAspect = true;
      icon->color = vec4(0.15f, 0.2f, 0.35f, 1.0f);
    } else {
      auto* txt = content->AddComponent<UiText>();
      txt->text = b.label;
      txt->fontSize = 120.0f;
      txt->color = vec4(0.15f, 0.2f, 0.35f, 1.0f);
    }
  }
}

// The headless run's finger: a drag across the sand for the trail.
void DragAcrossTheSand(Engine& engine, int f, int frames) {
  // Runs t from 0 on the first frame to 1 on the last; the max avoids dividing by zero in a run of
  // one frame. With 30 frames x advances about 0.076 per frame, more than the 0.05 FingerTrail
  // asks for a new point.
  const float t = static_cast<float>(f) / static_cast<float>(std::max(frames - 1, 1));
  const vec2 p = samples::ScreenPoint(vec2(-2.3f + 2.2f * t, -2.6f - 0.8f * t * t));
  if (f == 0) engine.input().FingerDown(1, p);
  // The last frame sends no move and there is no FingerUp, so the finger stays down where frame
  // frames - 2 left it: for 30 frames t = 28/29, near (-0.18, -3.35).
  if (f > 0 && f < frames - 1) engine.input().FingerMove(1, p);
}

}  // namespace
}  // namespace sb::platform

int main(int argc, char** argv) {
  sb::samples::Sample sample;
  sample.name = "engine_demo";
  // BuildDemo reports no failure, so the error string is left unnamed and the result is true in
  // each case.
  sample.build = [](sb::platform::Engine& engine, std::string*) {
    sb::platform::BuildDemo(engine);
    return true;
  };
  sample.script = sb::platform::DragAcrossTheSand;
  sample.frames = 30;
  return sb::samples::Run(argc, argv, sample);
}
