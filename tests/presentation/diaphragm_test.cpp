// The iris: the holes it sends to its init pass, its two closing runs, and
// what it covers on screen.

#include "presentation/diaphragm.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "platform/gpu/material.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "presentation/presentation_config.h"
#include "presentation/world_looks.h"
#include "support/gl_fixture.h"

namespace sb::presentation {
namespace {

/// An iris on its own hidden node, with a quad of 16 x 32 and an init
/// material that only holds parameters (no GPU).
class IrisSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = e_->scene().CreateRoot("Diaphragm");
    // Hidden from the start, so that Visible() turning true can be credited to the closing runs.
    node_->SetActive(false);
    iris_ = node_->AddComponent<Diaphragm>();
    iris_->quadTrans = node_->CreateChild("Quad");
    // The quad's width and height come back as the last two components of _posScale in the set-up
    // tests.
    iris_->quadTrans->localScale = vec3(16.0f, 32.0f, 1.0f);
    iris_->initMat = std::make_shared<platform::Material>(nullptr, "init");
    iris_->initMat->SetFloat("_range", 8.0f);
    iris_->displayMat = std::make_shared<platform::Material>(nullptr, "display");
    // The closing runs step by the frame's duration: start inside the frame
    // loop, as the game does.
    e_.Frames(1);
  }
  void TearDown() override { level::LevelManager::data.reset(); }

  const std::vector<vec4>& Vecs(const char* name) const { return *iris_->initMat->GetVectorArray(name); }
  // The fallback of -99 keeps a count that was not sent from passing as a real count of 0.
  int Int(const char* name) const { return iris_->initMat->GetInt(name).value_or(-99); }

  test::TestEngine e_;
  platform::Node* node_ = nullptr;
  Diaphragm* iris_ = nullptr;
};

TEST_F(IrisSetUp, ReachSendsRadiusOneCirclesAroundThePinkBlobs) {
  // Moved away first, so that the zero position below proves the set-up writes it.
  iris_->quadTrans->localPosition = vec3(5.0f, 5.0f, 0.0f);
  iris_->SetDiaphragmReach({vec2(1.0f, 2.0f), vec2(1.5f, 2.0f)});
  EXPECT_EQ(iris_->quadTrans->localPosition, vec3(0.0f));
  EXPECT_EQ(iris_->initMat->GetVector("_posScale"), vec4(0.0f, 0.0f, 16.0f, 32.0f));
  EXPECT_EQ(Int("_nbCircleMinus"), 2);
  EXPECT_EQ(Int("_nbBoxMinus"), 0);
  EXPECT_EQ(Int("_nbPolyMinus"), 0);
  const auto& circles = Vecs("_circleMinusTrans");
  ASSERT_EQ(circles.size(), 20u);
  // A circle is its centre followed by the radius on both axes, 1 here.
  EXPECT_EQ(circles[0], vec4(1.0f, 2.0f, 1.0f, 1.0f));
  EXPECT_EQ(circles[1], vec4(1.5f, 2.0f, 1.0f, 1.0f));
  // The list keeps its fixed length of 20, with unused entries zeroed; _nbCircleMinus tells how
  // many count.
  for (size_t k = 2; k < circles.size(); ++k) EXPECT_EQ(circles[k], vec4(0.0f));
  // The centre of a hole of radius 1 lies at distance -1 from its edge, so closing to distMin
  // covers the hole completely.
  EXPECT_EQ(iris_->distMin, -1.0f);
  // The Plus lists and the range keep the material's own values.
  EXPECT_FALSE(iris_->initMat->Has("_nbCirclePlus"));
  EXPECT_EQ(iris_->initMat->GetFloat("_range"), 8.0f);
  EXPECT_FALSE(iris_->Visible()) << "set-up alone does not show the iris";
}

TEST_F(IrisSetUp, DescentCentresTheQuadOnCameraYMinWithWiderHoles) {
  auto data = std::make_shared<level::LevelData>();
  data->gameType = GameType::Descent;
  data->cameraYMin = -40.0f;
  // The set-up takes cameraYMin from this shared static, so it must be filled before the call.
  level::LevelManager::data = data;
  iris_->SetDiaphragmDescent({vec2(-1.0f, -42.0f)});
  EXPECT_EQ(iris_->quadTrans->localPosition, vec3(0.0f, -40.0f, 0.0f));
  EXPECT_EQ(iris_->initMat->GetVector("_posScale"), vec4(0.0f, -40.0f, 16.0f, 32.0f));
  EXPECT_EQ(Int("_nbCircleMinus"), 1);
  // The hole keeps its world position although the quad is centred on y = -40. The radius is 2.5
  // here, and distMin follows it to -2.5.
  EXPECT_EQ(Vecs("_circleMinusTrans")[0], vec4(-1.0f, -42.0f, 2.5f, 2.5f));
  EXPECT_EQ(iris_->distMin, -2.5f);
}

TEST_F(IrisSetUp, FitSendsEachZoneAsAPolygon) {
  const std::vector<vec2> a = {{-2, -2}, {-1, -2}, {-1, -1}, {-2, -1}};
  const std::vector<vec2> b = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  iris_->SetDiaphragmFit({a, b});
  EXPECT_EQ(Int("_nbPolyMinus"), 2);
  EXPECT_EQ(Int("_nbCircleMinus"), 0);
  EXPECT_EQ(Int("_nbBoxMinus"), 0);
  // Polygons are told apart by their lengths alone: the points of both lie end to end in one list,
  // so with lengths 4 and 4 the second polygon begins at index 4. Unused lengths and points are
  // zero.
  const std::vector<float>& lengths = *iris_->initMat->GetFloatArray("_polyMinusLength");
  ASSERT_EQ(lengths.size(), 20u);
  EXPECT_EQ(lengths[0], 4.0f);
  EXPECT_EQ(lengths[1], 4.0f);
  EXPECT_EQ(lengths[2], 0.0f);
  const auto& points = Vecs("_polyMinusPoints");
  ASSERT_EQ(points.size(), 500u);
  for (size_t k = 0; k < 8; ++k) {
    const vec2 p = k < 4 ? a[k] : b[k - 4];
    EXPECT_EQ(points[k], vec4(p, 0.0f, 0.0f)) << k;
  }
  EXPECT_EQ(points[8], vec4(0.0f));
  EXPECT_EQ(iris_->distMin, -1.0f);
}

TEST_F(IrisSetUp, HolesBeyondTheListsCapacityAreLeftOut) {
  std::vector<vec2> holes(25, vec2(0.5f));
  iris_->SetDiaphragmReach(holes);
  // The count is cut to 20 together with the list; sending 25 would point past its last entry.
  EXPECT_EQ(Int("_nbCircleMinus"), 20);
  EXPECT_EQ(Vecs("_circleMinusTrans").size(), 20u);
}

/// The closing runs, on the same iris.
class IrisClosing : public IrisSetUp {
 protected:
  float Shown() const { return *iris_->displayMat->GetFloat("_distance"); }
};

TEST_F(IrisClosing, PartOneRunsFromTenToHalfAUnitOverItsDuration) {
  // A quarter of a second is 15 frames at 60 a second. The loop's 14 frames must therefore stay
  // above 0.5, and the two after it finish the run with one to spare for rounding.
  iris_->dureeAnim_Part1 = 0.25f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  iris_->AnimatePart1();
  EXPECT_TRUE(iris_->Visible());
  // The start value is written by AnimatePart1 itself, as no frame has run yet.
  EXPECT_EQ(Shown(), 10.0f) << "the first frame shows the start exactly";
  float last = Shown();
  for (int f = 0; f < 14; ++f) {
    e_.Frames(1);
    EXPECT_LT(Shown(), last);
    EXPECT_GT(Shown(), 0.5f);
    last = Shown();
  }
  e_.Frames(2);
  EXPECT_EQ(Shown(), 0.5f);
  EXPECT_TRUE(iris_->Visible()) << "part 1 holds the iris at its rim";
  e_.Frames(30);
  EXPECT_EQ(Shown(), 0.5f);
}

// With reduced motion the distance jumps straight to its end values, 0.5 and then -1, and part 1
// animates _Fade in its place. Part 2 still waits out its duration before hiding the iris, so the
// timing around it is kept.
TEST_F(IrisClosing, ReducedMotionFadesTheRimInAndCoversTheHolesWithoutClosingIn) {
  e_->motion().chosenReduced = true;
  iris_->dureeAnim_Part1 = 0.75f;
  iris_->dureeAnim_Part2 = 0.25f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  iris_->AnimatePart1();
  auto fade = [&] { return *iris_->displayMat->GetFloat("_Fade"); };
  EXPECT_TRUE(iris_->Visible());
  EXPECT_EQ(Shown(), 0.5f) << "the rim at once: no circle closing in";
  EXPECT_LT(fade(), 0.2f);
  float last = fade();
  // Adding 0.5 before the cast rounds to the nearest frame, where plain truncation could lose one
  // to float error.
  const int fadeFrames = static_cast<int>(Diaphragm::kFadeSeconds * 60.0f + 0.5f);
  for (int f = 0; f < fadeFrames; ++f) {
    e_.Frames(1);
    EXPECT_EQ(Shown(), 0.5f);
    EXPECT_GE(fade(), last);
    last = fade();
  }
  EXPECT_EQ(fade(), 1.0f) << "a short fade, well within part 1's time";
  iris_->AnimatePart2();
  EXPECT_EQ(Shown(), -1.0f) << "the holes are covered at once";
  EXPECT_TRUE(iris_->Visible());
  // Part 2's 0.25 seconds are 15 frames, plus one for rounding.
  e_.Frames(16);
  EXPECT_FALSE(iris_->Visible()) << "hidden after part 2's time, as ever";

  // Ordinary motion again: part 1 closes in from 10 at full opacity.
  e_->motion().chosenReduced = false;
  iris_->AnimatePart1();
  EXPECT_EQ(Shown(), 10.0f);
  // The faded run has to leave no trace: ordinary motion sets _Fade back to 1 itself.
  EXPECT_EQ(fade(), 1.0f);
}

TEST_F(IrisClosing, PartTwoClosesToDistMinAndHides) {
  // A part 1 without duration leaves the iris shown at 0.5, which is where part 2 starts from.
  iris_->dureeAnim_Part1 = 0.0f;
  iris_->dureeAnim_Part2 = 0.25f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  iris_->AnimatePart1();
  iris_->AnimatePart2();
  EXPECT_EQ(Shown(), 0.5f);
  // Ten of part 2's 15 frames leave it under way; the ten that follow take it past its end.
  e_.Frames(10);
  EXPECT_LT(Shown(), 0.5f);
  EXPECT_TRUE(iris_->Visible());
  e_.Frames(10);
  EXPECT_EQ(Shown(), -1.0f);
  EXPECT_FALSE(iris_->Visible());
}

TEST_F(IrisClosing, ZeroDurationEndsInTheFrameItStarts) {
  iris_->dureeAnim_Part1 = 0.0f;
  iris_->dureeAnim_Part2 = 0.0f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  // No frame is stepped in this test, so the end values and the hiding must happen inside the
  // calls.
  iris_->AnimatePart1();
  EXPECT_EQ(Shown(), 0.5f);
  EXPECT_TRUE(iris_->Visible());
  iris_->AnimatePart2();
  EXPECT_EQ(Shown(), -1.0f);
  EXPECT_FALSE(iris_->Visible());
  // A negative duration is no duration either.
  iris_->ClosingCRT(3.0f, 2.0f, -1.0f, false);
  EXPECT_EQ(Shown(), 2.0f);
}

TEST_F(IrisClosing, AHiddenIrisTakesTheEndOfARunAtOnce) {
  iris_->dureeAnim_Part2 = 0.25f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  // The iris is still hidden because part 1 was left out. Despite the 0.25 second duration, the
  // end value is there without a single frame.
  iris_->AnimatePart2();
  EXPECT_EQ(Shown(), -1.0f);
  EXPECT_FALSE(iris_->Visible());
}

TEST_F(IrisClosing, ANewRunReplacesOneStillGoing) {
  iris_->dureeAnim_Part1 = 1.0f;
  iris_->dureeAnim_Part2 = 0.1f;
  iris_->SetDiaphragmReach({vec2(0.0f)});
  iris_->AnimatePart1();
  // Part 1 is 5 frames into its 60 when part 2, about 6 frames long, takes over. The 60 frames
  // after that outlast both, so a leftover part 1 would have written 0.5 over the -1.
  e_.Frames(5);
  iris_->AnimatePart2();
  e_.Frames(60);
  EXPECT_EQ(Shown(), -1.0f) << "part 1 must not keep writing after part 2 took over";
  EXPECT_FALSE(iris_->Visible());
}

/// The iris of the play scene's looks, drawn: where it covers the level.
TEST(IrisOnScreen, CoversTheLevelExceptAroundTheHoles) {
  test::TestEngine e({.gpu = true, .width = 270, .height = 480});
  platform::Node* cam = e->scene().CreateRoot("Main Camera");
  cam->localPosition = vec3(0.0f, 0.0f, -10.0f);
  cam->AddComponent<platform::Camera>()->background = vec4(0.0f, 1.0f, 0.0f, 1.0f);
  PresentationConfig config;
  // An opaque red iris over a green background lets a pixel be judged by two channels: (255, 0) is
  // covered and (0, 255) is open. The rim colour has zero alpha, so the rim shows the level behind
  // it.
  config.irisColor = vec4(1.0f, 0.0f, 0.0f, 1.0f);
  config.irisRimColor = vec4(1.0f, 0.0f, 0.0f, 0.0f);
  WorldParts parts;
  parts.cameraNode = cam;
  std::string error;
  auto looks = BuildWorldLooks(*e, config, parts, &error);
  ASSERT_TRUE(looks) << error;
  Diaphragm& iris = *looks->diaphragm;
  // Without durations each closing call reaches its end at once, and a single frame then draws it.
  iris.dureeAnim_Part1 = 0.0f;
  iris.dureeAnim_Part2 = 0.0f;

  // Screen pixels of world points (the camera sees 10.4 units of height).
  auto pixel = [&](vec2 world) {
    const vec3 s = cam->GetComponent<platform::Camera>()->WorldToScreenPoint(vec3(world, 0.0f));
    const auto px = e.gl()->ReadScreen();  // top row first
    // Screen y counts from the bottom while the pixels start with the top row, so y = 0 becomes
    // row 479. A pixel takes four bytes in a row of 270.
    const size_t row = static_cast<size_t>(480 - 1 - static_cast<int>(s.y));
    const size_t at = (row * 270 + static_cast<size_t>(s.x)) * 4;
    return vec2(px[at], px[at + 1]);  // red: iris, green: the level behind
  };
  const vec2 hole(1.0f, 2.0f);
  iris.SetDiaphragmReach({hole});
  iris.ClosingCRT(10.0f, 10.0f, 0.0f, false);
  cam->scene().Find("Diaphragm")->SetActive(true);
  e.Frames(1);
  // The farthest point, (-2.5, -4.5), is about 7.4 from the hole's centre and so 6.4 from its
  // edge, still inside 10.
  for (vec2 p : {vec2(-2.5f, -4.5f), vec2(2.5f, 4.5f), hole}) EXPECT_EQ(pixel(p), vec2(0, 255)) << "open at 10";

  iris.AnimatePart1();
  e.Frames(1);
  EXPECT_EQ(pixel(hole), vec2(0, 255)) << "the hole stays open";
  // The hole's radius is 1, so this point is 0.3 outside its edge and within the 0.5 left open;
  // the next one, at 0.7, is beyond it.
  EXPECT_EQ(pixel(hole + vec2(1.3f, 0.0f)), vec2(0, 255)) << "so does its rim of half a unit";
  EXPECT_EQ(pixel(hole + vec2(1.7f, 0.0f)), vec2(255, 0));
  EXPECT_EQ(pixel(vec2(-2.5f, -4.5f)), vec2(255, 0));

  // This leaves the distance at -0.95, so the opening has a radius of 0.05. A point half a unit
  // from the centre is at -0.5 and covered.
  iris.ClosingCRT(0.5f, iris.distMin + 0.05f, 0.0f, false);
  e.Frames(1);
  EXPECT_EQ(pixel(hole + vec2(0.5f, 0.0f)), vec2(255, 0)) << "nearly closed: only the very centre is open";
  iris.AnimatePart2();
  e.Frames(1);
  // Green here means the iris is no longer drawn, since at distMin the hole itself would be
  // covered.
  EXPECT_EQ(pixel(hole), vec2(0, 255)) << "hidden once closed";
}

}  // namespace
}  // namespace sb::presentation
