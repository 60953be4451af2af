// The interface layer without a GPU: canvas layout, buttons that claim
// their fingers, animators and what the interface reports as shown.

#include <gtest/gtest.h>

#include <functional>

#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_query.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// Checks where interface elements land on a canvas, which touches buttons take from the game, how
// animators scale a node, and what the interface reports as shown. The helper here gives a node
// its rectangle, and ComputeFrame works out the resulting bounds from the parents up to the
// canvas. Touch and animation tests queue input or set a trigger, then run engine frames, because
// the effects come with the frames. Buttons and the game share the engine's input: a finger
// claimed by a control is withheld from the game component. Each test builds its own engine, so no
// state carries over between tests.
UiElement* AddElement(Node* n, Anchor anchor, vec2 position, vec2 size, vec2 pivot = vec2(0.5f)) {
  auto* e = n->AddComponent<UiElement>();
  e->anchor = anchor;
  e->anchoredPosition = position;
  e->size = size;
  e->pivot = pivot;
  return e;
}

// The tolerance absorbs rounded expectations such as 3413.33 for 1920 / 0.5625 = 3413.333.
void ExpectRect(const UiRect& r, vec2 lo, vec2 hi) {
  EXPECT_NEAR(r.min.x, lo.x, 0.01f);
  EXPECT_NEAR(r.min.y, lo.y, 0.01f);
  EXPECT_NEAR(r.max.x, hi.x, 0.01f);
  EXPECT_NEAR(r.max.y, hi.y, 0.01f);
}

TEST(CanvasLayoutTest, ElementsFollowTheirAnchorsOnEveryScreenShape) {
  struct Case {
    int width, height;
    float scale;
    vec2 canvas;
  };
  // The scale is the smaller of width / 1080 and height / 1920, and the canvas is the screen
  // divided by it. For 1920 x 1080 that is min(1.78, 0.5625) = 0.5625, so the height stays 1920
  // and the width grows to 3413.33.
  const Case cases[] = {
      {1080, 1920, 1.0f, {1080, 1920}},         // the reference phone
      {1080, 2376, 1.0f, {1080, 2376}},         // a taller phone: a taller canvas
      {540, 960, 0.5f, {1080, 1920}},           // the desktop window
      {1920, 1080, 0.5625f, {3413.33f, 1920}},  // a landscape window: the reference height fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    test::TestEngine engine{{.width = c.width, .height = c.height}};
    Node* root = engine->scene().CreateRoot("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    Node* top = root->CreateChild("TopBlock");
    // The position is the offset from the anchor to the pivot, and y points up. On a 1920-high
    // canvas the centre is at 1825, so the block spans 1750 to 1900.
    AddElement(top, Anchor::Top, {0, -95}, {1000, 150});
    Node* corner = root->CreateChild("Corner");
    // With pivot (1, 0) the element's own bottom right corner sits at the offset point and the
    // square extends left and up from it.
    AddElement(corner, Anchor::BottomRight, {-40, 40}, {200, 200}, {1, 0});
    Node* panel = root->CreateChild("Panel");
    // Under Stretch the size is added to the parent's size, so -100 leaves a margin of 50 on every
    // side.
    AddElement(panel, Anchor::Stretch, {0, 0}, {-100, -100});
    Node* inTop = top->CreateChild("Icon");
    // Anchored to the parent's left edge, not the canvas's: W.x / 2 - 500 + 20 = W.x / 2 - 480.
    AddElement(inTop, Anchor::Left, {20, 0}, {100, 100}, {0, 0.5f});
    Node* plain = panel->CreateChild("Group");  // no element: the parent's rectangle

    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    vec2 W = c.canvas;
    EXPECT_NEAR(canvas->Size().x, W.x, 0.01f);
    EXPECT_NEAR(canvas->Size().y, W.y, 0.01f);
    ExpectRect(ComputeFrame(*top)->CanvasBounds(), {W.x / 2 - 500, W.y - 95 - 75}, {W.x / 2 + 500, W.y - 95 + 75});
    ExpectRect(ComputeFrame(*corner)->CanvasBounds(), {W.x - 240, 40}, {W.x - 40, 240});
    ExpectRect(ComputeFrame(*panel)->CanvasBounds(), {50, 50}, {W.x - 50, W.y - 50});
    ExpectRect(ComputeFrame(*inTop)->CanvasBounds(), {W.x / 2 - 480, W.y - 145}, {W.x / 2 - 380, W.y - 45});
    ExpectRect(ComputeFrame(*plain)->CanvasBounds(), {50, 50}, {W.x - 50, W.y - 50});
    // In pixels the corner control keeps its distance to the screen's edges.
    vec2 cornerMax = canvas->CanvasToScreen(ComputeFrame(*corner)->CanvasBounds().max);
    // A canvas distance shrinks with the scale: on the 540-pixel window the 40 units become 20
    // pixels, which puts the edge at 520.
    EXPECT_NEAR(cornerMax.x, static_cast<float>(c.width) - 40.0f * c.scale, 0.05f);
  }
}

TEST(CanvasLayoutTest, ControlsKeepInsideTheSafeAreaAndTouchesFollowThem) {
  // A 540 x 960 screen (half scale) with a 60-pixel notch strip at the top
  // and a 20-pixel home bar at the bottom: 120 and 40 canvas units.
  test::TestEngine engine{{.width = 540, .height = 960}};
  // Insets are in screen pixels, the top one second and the bottom one last. Dividing by the scale
  // of 0.5 gives the canvas units.
  engine->screen().safeArea = {0.0f, 60.0f, 0.0f, 20.0f};
  Node* root = engine->scene().CreateRoot("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  Node* top = root->CreateChild("TopBlock");
  AddElement(top, Anchor::Top, {0, -95}, {1000, 150});
  Node* bottom = root->CreateChild("Bottom");
  AddElement(bottom, Anchor::Bottom, {0, 100}, {200, 200});
  Node* fill = root->CreateChild("Fill");
  AddElement(fill, Anchor::Stretch, {0, 0}, {0, 0});
  EXPECT_NEAR(canvas->Size().y, 1920.0f, 0.01f) << "the canvas still covers the screen";
  // Anchors refer to the safe area, whose top edge is at 1920 - 120 = 1800. The block's centre is
  // then 1705 and it spans 1630 to 1780.
  ExpectRect(ComputeFrame(*top)->CanvasBounds(), {40, 1920 - 120 - 95 - 75}, {1040, 1920 - 120 - 95 + 75});
  ExpectRect(ComputeFrame(*bottom)->CanvasBounds(), {440, 40 + 100 - 100}, {640, 40 + 100 + 100});
  ExpectRect(ComputeFrame(*fill)->CanvasBounds(), {0, 40}, {1080, 1800});

  // Insets larger than half the screen never turn the frame inside out.
  engine->screen().safeArea = {400.0f, 600.0f, 400.0f, 600.0f};
  const UiRect r = ComputeFrame(*fill)->CanvasBounds();
  EXPECT_LE(r.min.x, r.max.x);
  EXPECT_LE(r.min.y, r.max.y);

  // A button moved by the insets is pressed where it is drawn.
  engine->screen().safeArea = {0.0f, 60.0f, 0.0f, 20.0f};
  auto* button = top->AddComponent<UiButton>();
  int clicks = 0;
  button->onClick = [&] { ++clicks; };
  // Taken after the insets are set back, since the block's position depends on them. FingerDown
  // and CanvasToScreen use the same screen coordinates.
  const vec2 drawnAt = canvas->CanvasToScreen(ComputeFrame(*top)->CanvasBounds().Center());
  engine->input().FingerDown(1, drawnAt);
  engine.Frames(1);
  engine->input().FingerUp(1, drawnAt);
  engine.Frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST(CanvasLayoutTest, ScaleTurnsAboutThePivotAndCarriesTheChildren) {
  test::TestEngine engine;
  Node* root = engine->scene().CreateRoot("Canvas");
  root->AddComponent<Canvas>();
  Node* button = root->CreateChild("Button");
  AddElement(button, Anchor::Bottom, {0, 170}, {200, 100});
  Node* label = button->CreateChild("Label");
  AddElement(label, Anchor::Right, {0, 0}, {20, 20}, {1, 0.5f});
  // Scaling by 1.5 about the centre at (540, 170) turns 200 x 100 into 300 x 150. The label grows
  // from 20 to 30 units and stays attached to the button's right edge, now at 690.
  button->localScale = vec3(1.5f);
  ExpectRect(ComputeFrame(*button)->CanvasBounds(), {540 - 150, 170 - 75}, {540 + 150, 170 + 75});
  ExpectRect(ComputeFrame(*label)->CanvasBounds(), {540 + 150 - 30, 170 - 15}, {540 + 150, 170 + 15});
  // ComputeFrame returns an empty optional here, so dereferencing its result, as the checks above
  // do, requires a node under a canvas.
  EXPECT_FALSE(ComputeFrame(*engine->scene().CreateRoot("Elsewhere")).has_value()) << "not under a canvas";
}

// A canvas on the reference screen with one button in the middle (a
// 200 x 200 square around (540, 960)) and a game component that records the
// touches it sees each frame.
class GameTouches : public ComponentOf<GameTouches> {
 public:
  // Grows by one entry per visible touch and frame, so a finger held for three frames counts three
  // times.
  std::vector<Touch> seen;
  void Update() override {
    const auto& t = engine().input().touches();
    seen.insert(seen.end(), t.begin(), t.end());
  }
};

// Serves both as the base of the ButtonTest fixture and as a fresh scene for each row of the touch
// table. The button callbacks hold a pointer to the scene, so it must not be copied or moved once
// built.
struct ButtonScene {
  ButtonScene() {
    canvasNode = engine->scene().CreateRoot("Canvas");
    canvas = canvasNode->AddComponent<Canvas>();
    button = AddButton(canvasNode, "Hint", vec2(0.0f));
    game = engine->scene().CreateRoot("Game")->AddComponent<GameTouches>();
  }
  // The callbacks keep the name as a bare pointer, so it has to outlive the button; string
  // literals do.
  UiButton* AddButton(Node* parent, const char* name, vec2 position) {
    Node* n = parent->CreateChild(name);
    AddElement(n, Anchor::Center, position, {200, 200});
    auto* b = n->AddComponent<UiButton>();
    b->onPress = [this, name] { log += std::string("press ") + name + ";"; };
    b->onClick = [this, name] { log += std::string("click ") + name + ";"; };
    return b;
  }
  Input& in() { return engine->input(); }

  test::TestEngine engine;
  Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
  UiButton* button = nullptr;
  GameTouches* game = nullptr;
  std::string log;
};

class ButtonTest : public ::testing::Test, protected ButtonScene {};

// The button covers x 440 to 640 and y 860 to 1060. The first two points lie inside it and the
// third is outside.
const vec2 kOnButton(540, 960), kAlsoOnButton(600, 1020), kOffButton(100, 300);

TEST(ButtonTableTest, FingersThatPressAControlNeverReachTheGame) {
  struct Step {
    enum Kind { Down, Move, Up, Cancel } kind;
    vec2 at;
  };
  struct Case {
    const char* name;
    std::function<void(ButtonScene&)> setup;
    std::vector<Step> steps;  // one frame after each
    std::string log;
    // Touch entries summed over the whole run, not the number of fingers.
    size_t gameTouches;
  };
  // The claim is decided where the touch begins. A finger that starts on the button stays hidden
  // from the game after sliding off (0), while one that starts outside is seen in its down, move
  // and up frames (3) and doesn't press the button by sliding onto it.
  const Case cases[] = {
      {"tap",
       {},
       {{Step::Down, kOnButton}, {Step::Move, kAlsoOnButton}, {Step::Up, kAlsoOnButton}},
       "press Hint;click Hint;",
       0},
      {"slide off before release",
       {},
       {{Step::Down, kOnButton}, {Step::Move, kOffButton}, {Step::Up, kOffButton}},
       "press Hint;",
       0},
      {"cancelled", {}, {{Step::Down, kOnButton}, {Step::Cancel, kOnButton}}, "press Hint;", 0},
      {"begins off, slides on", {}, {{Step::Down, kOffButton}, {Step::Move, kOnButton}, {Step::Up, kOnButton}}, "", 3},
      {"hidden button",
       [](ButtonScene& t) { t.button->node().SetActive(false); },
       {{Step::Down, kOnButton}, {Step::Up, kOnButton}},
       "",
       2},
      {"screen switched off",
       [](ButtonScene& t) { t.canvasNode->SetActive(false); },
       {{Step::Down, kOnButton}, {Step::Up, kOnButton}},
       "",
       2},
      {"not interactable",
       [](ButtonScene& t) { t.button->interactable = false; },
       {{Step::Down, kOnButton}, {Step::Up, kOnButton}},
       "",
       2},
      {"blocking image over it",
       [](ButtonScene& t) {
         Node* n = t.canvasNode->CreateChild("Panel");
         // Stretch with zero size covers the whole canvas, the button included.
         AddElement(n, Anchor::Stretch, {0, 0}, {0, 0});
         // With this flag the image takes the touch itself, so neither the button nor the game
         // sees it. The next case has the same image without the flag, and the touch passes
         // through to the button.
         n->AddComponent<UiImage>()->blocksTouches = true;
       },
       {{Step::Down, kOnButton}, {Step::Up, kOnButton}},
       "",
       0},
      {"plain image over it",
       [](ButtonScene& t) {
         Node* n = t.canvasNode->CreateChild("Panel");
         AddElement(n, Anchor::Stretch, {0, 0}, {0, 0});
         n->AddComponent<UiImage>();
       },
       {{Step::Down, kOnButton}, {Step::Up, kOnButton}},
       "press Hint;click Hint;",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonScene t;
    // Rows without a setup hold an empty std::function, and calling one throws.
    if (c.setup) c.setup(t);
    Input& in = t.engine->input();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Down:
          in.FingerDown(1, s.at);
          break;
        case Step::Move:
          in.FingerMove(1, s.at);
          break;
        case Step::Up:
          in.FingerUp(1, s.at);
          break;
        case Step::Cancel:
          // The third argument marks the touch as cancelled, which releases the button without a
          // click.
          in.FingerUp(1, s.at, true);
          break;
      }
      t.engine.Frames(1);
    }
    // Extra frames give a late callback or a leftover touch the chance to show up before the
    // totals are compared.
    t.engine.Frames(2);
    EXPECT_EQ(t.log, c.log);
    EXPECT_EQ(t.game->seen.size(), c.gameTouches);
    EXPECT_FALSE(t.button->pressed());
  }
}

TEST_F(ButtonTest, PressFiresInTheFrameTheTouchBeginsBeforeAnyStep) {
  in().FingerDown(1, kOnButton);
  engine.Frames(1);
  EXPECT_EQ(log, "press Hint;");
  EXPECT_TRUE(button->pressed());
  EXPECT_TRUE(button->pressedInside());
  // Sliding off keeps the button pressed, since it still owns the finger; pressedInside follows
  // the finger's position.
  in().FingerMove(1, kOffButton);
  engine.Frames(1);
  EXPECT_TRUE(button->pressed());
  EXPECT_FALSE(button->pressedInside());
  EXPECT_TRUE(game->seen.empty());
}

TEST_F(ButtonTest, OtherFingersStillReachTheGame) {
  in().FingerDown(1, kOnButton);
  // Both fingers go down before the same frame, so this shows that claims are held per finger and
  // not per frame.
  in().FingerDown(2, kOffButton);
  engine.Frames(1);
  ASSERT_EQ(game->seen.size(), 1u);
  EXPECT_EQ(game->seen[0].fingerId, 2);
  EXPECT_EQ(game->seen[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in().IsClaimed(1));
  EXPECT_FALSE(in().IsClaimed(2));
}

TEST_F(ButtonTest, TopMostControlTakesTheTouch) {
  AddButton(canvasNode, "Later", vec2(50.0f, 50.0f));  // a later sibling, drawn over the first
  Node* overlay = engine->scene().CreateRoot("Overlay");
  auto* top = overlay->AddComponent<Canvas>();
  top->sortingOrder = 1;
  AddButton(overlay, "Popup", vec2(-150.0f, -150.0f));
  struct Case {
    vec2 at;
    const char* expected;
  };
  // Hint spans (440, 860) to (640, 1060), Later (490, 910) to (690, 1110) and Popup (290, 710) to
  // (490, 910). The first point is in both Hint and Later, where the later sibling wins. The
  // second is in Hint and Popup, where the higher sortingOrder wins. The third lies in Hint alone.
  for (const Case& c : {Case{{560, 980}, "Later"}, Case{{440, 860}, "Popup"}, Case{{460, 1000}, "Hint"}}) {
    log.clear();
    // Down and up are queued before any frame runs, so a tap shorter than a frame must still give
    // both the press and the click.
    in().FingerDown(1, c.at);
    in().FingerUp(1, c.at);
    engine.Frames(2);
    EXPECT_EQ(log, std::string("press ") + c.expected + ";click " + c.expected + ";") << c.expected;
  }
}

TEST_F(ButtonTest, ClickThatSwitchesTheScreenOffIsSafe) {
  // The handler destroys the canvas above the very button that is calling it, so the button and
  // this stored function have to stay alive until the call returns.
  button->onClick = [this] {
    canvasNode->SetActive(false);
    engine->scene().Destroy(canvasNode);
  };
  in().FingerDown(1, kOnButton);
  engine.Frames(1);
  in().FingerUp(1, kOnButton);
  engine.Frames(3);
  // By now the requested destruction has been carried out, and the released finger still hasn't
  // leaked to the game.
  EXPECT_EQ(engine->scene().Find("Canvas"), nullptr);
  EXPECT_TRUE(game->seen.empty());
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    node = engine->scene().CreateRoot("Button");
    // A rest scale other than 1 tells a pulse relative to rest, peaking at 0.8 * 1.2 = 0.96, from
    // one that would set the scale to 1.2 outright.
    node->localScale = vec3(0.8f);
    anim = node->AddComponent<Animator>();
    anim->clips.push_back(AnimationClip::Pulse("bump", 1.2f, 0.3f));
  }
  /// Largest x scale seen over `frames` frames.
  float Run(int frames) {
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
      engine.Frames(1);
      peak = std::max(peak, node->localScale.x);
    }
    return peak;
  }
  test::TestEngine engine;
  Node* node = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, BumpPulsesTheScaleAndReturnsToRest) {
  engine.Frames(1);
  anim->SetTrigger("bump");
  EXPECT_TRUE(anim->playing());
  EXPECT_EQ(anim->currentClip(), "bump");
  float peak = Run(20);  // 1/3 s: past the end of the clip
  // The scale is sampled once per frame and can miss the exact top of the pulse, hence the
  // tolerance.
  EXPECT_NEAR(peak, 0.8f * 1.2f, 0.02f);
  EXPECT_FALSE(anim->playing());
  // Compared exactly: the rest scale has to come back as it was, without rounding left over from
  // the animation.
  EXPECT_EQ(node->localScale, vec3(0.8f));
}

TEST_F(AnimatorTest, RetriggerRestartsFromTheSameRest) {
  anim->SetTrigger("bump");
  Run(4);
  // The second pulse must start from the stored rest scale. Taking the current, enlarged scale as
  // rest would push the peak above 0.96 and leave the node too large at the end.
  anim->SetTrigger("bump");  // mid-pulse, scaled up
  float peak = Run(25);
  EXPECT_NEAR(peak, 0.8f * 1.2f, 0.02f) << "not compounded";
  EXPECT_EQ(node->localScale, vec3(0.8f));
}

TEST_F(AnimatorTest, ReducedMotionLeavesTheNodeAtRestWhicheverSideAsksForIt) {
  struct Case {
    bool system;
    std::optional<bool> chosen;
    // A chosen value overrides the system setting in both directions, and nullopt falls back to
    // the system. In the third row the system asks for reduced motion, the choice says no, and the
    // node bumps.
    bool bumps;
  } cases[] = {{false, std::nullopt, true}, {true, std::nullopt, false}, {true, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    engine->motion().systemReduced = c.system;
    engine->motion().chosenReduced = c.chosen;
    anim->SetTrigger("bump");
    EXPECT_EQ(anim->playing(), c.bumps);
    // Twenty frames outlast the 0.3 s clip, so the animator shared by the rows is at rest again
    // before the next one.
    const float peak = Run(20);
    // 0.81 lies just above the rest scale and well below the peak of 0.96, so it separates motion
    // from none.
    EXPECT_EQ(peak > 0.81f, c.bumps) << c.system;
    EXPECT_EQ(node->localScale, vec3(0.8f));
  }
}

TEST_F(AnimatorTest, UnknownTriggersAndStoppedAnimatorsChangeNothing) {
  anim->SetTrigger("wobble");
  EXPECT_FALSE(anim->playing());
  EXPECT_EQ(Run(5), 0.8f);

  anim->SetTrigger("bump");
  Run(3);
  node->SetActive(false);  // mid-pulse
  // Switching the node off restores the rest scale at once; no frame runs in between.
  EXPECT_EQ(node->localScale, vec3(0.8f));
  anim->SetTrigger("bump");  // not running: ignored
  EXPECT_FALSE(anim->playing());
  // Switching back on neither resumes the interrupted clip nor plays the trigger set while the
  // node was off.
  node->SetActive(true);
  EXPECT_EQ(Run(5), 0.8f);
}

TEST(UiQueryTest, ReportsWhatIsShownAndWhatItSays) {
  test::TestEngine engine;
  Node* screen = engine->scene().CreateRoot("ScreenInGame");
  screen->AddComponent<Canvas>();
  Node* hint = screen->CreateChild("HintButton");
  AddElement(hint, Anchor::Bottom, {0, 170}, {220, 220});
  hint->AddComponent<UiImage>();
  hint->AddComponent<UiButton>();
  Node* count = hint->CreateChild("HintNb");
  // This node gets no rectangle of its own through AddElement, yet it still counts as shown under
  // its parent.
  count->AddComponent<UiText>()->text = "2";
  Node* video = hint->CreateChild("VideoIcon");
  video->AddComponent<UiImage>();
  video->SetActive(false);

  EXPECT_TRUE(IsShownOnCanvas(*count));
  EXPECT_FALSE(IsShownOnCanvas(*video));
  auto shown = DescribeInterface(engine->scene());
  std::vector<std::string> summary;
  for (const auto& c : shown) summary.push_back(c.name + ":" + c.kind + (c.text.empty() ? "" : "=" + c.text));
  // The parent comes before its child, and a node's components appear in the order they were
  // added. The inactive icon is absent.
  EXPECT_EQ(summary, (std::vector<std::string>{"HintButton:image", "HintButton:button", "HintNb:text=2"}));
  // Entry 1 is the button: centre (540, 170) with 110 units to each side.
  ExpectRect(shown[1].canvasRect, {430, 60}, {650, 280});

  // Switching off the root hides everything below it, although the children's own active flags are
  // untouched.
  screen->SetActive(false);
  EXPECT_FALSE(IsShownOnCanvas(*count));
  EXPECT_TRUE(DescribeInterface(engine->scene()).empty());
}

}  // namespace
}  // namespace sb::platform
