// CameraSetting's field of view and CameraController's Descent follow.

#include "presentation/camera_controller.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "support/gl_fixture.h"

namespace sb::presentation {
namespace {

// The widened rows lie on a straight line that starts from 55 at a ratio of 1.78: 0.22 more gives
// 5.552 and 0.42 more gives 10.6, about 25.24 per unit of ratio. Narrower ratios stay at 55.
struct FovCase {
  int width, height;
  float fov;
};

class FieldOfView : public ::testing::TestWithParam<FovCase> {};

TEST_P(FieldOfView, WidensOnScreensTallerThanSixteenByNine) {
  const FovCase& c = GetParam();
  EXPECT_NEAR(CameraSetting::FieldOfViewFor(c.width, c.height), c.fov, 5e-4f);
  // The setting on the camera's node applies it at creation.
  test::TestEngine e({.width = c.width, .height = c.height});
  platform::Node* cam = e->scene().CreateRoot("Main Camera");
  auto* camera = cam->AddComponent<platform::Camera>();
  // No frame runs before the check, so the value has to be set while the component is being added.
  cam->AddComponent<CameraSetting>();
  EXPECT_NEAR(camera->fieldOfView, c.fov, 5e-4f);
}

INSTANTIATE_TEST_SUITE_P(Aspects, FieldOfView,
                         ::testing::Values(FovCase{1080, 1920, 55.0f},    // 16:9, 1.7778
                                           FovCase{1000, 1780, 55.0f},    // exactly 1.78
                                           FovCase{1200, 1600, 55.0f},    // wider than 16:9
                                           FovCase{1000, 2000, 60.552f},  // 2.0
                                           FovCase{1080, 2376, 65.6f}));  // 2.2

TEST(FieldOfView, FollowsAWindowThatChangesShape) {
  test::TestEngine e({.width = 1080, .height = 1920});
  platform::Node* cam = e->scene().CreateRoot("Main Camera");
  auto* camera = cam->AddComponent<platform::Camera>();
  cam->AddComponent<CameraSetting>();
  // Changing the screen size alone is not checked; the new field of view is expected after the
  // next frame.
  e->screen() = {1000, 2000};
  e.Frames(1);
  EXPECT_NEAR(camera->fieldOfView, 60.552f, 5e-4f);
}

/// A camera, a controller and hand-placed blobs standing for the world's.
class CameraFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    camNode_ = e_->scene().CreateRoot("Main Camera");
    camNode_->localPosition = vec3(0.0f, 0.0f, -10.0f);
    camNode_->AddComponent<platform::Camera>();
    ctrl_ = e_->scene().CreateRoot("CameraController")->AddComponent<CameraController>();
    // With this offset the camera aims 3 above the lowest blue blob, so it starts to move once
    // that blob is below -3.
    ctrl_->yOffset = 3.0f;
    ctrl_->maxSpeed = 20.0f;
    ctrl_->delay = 0.3f;
  }
  // Both statics outlive the test, and the blob list holds raw pointers into blobs_, which is
  // destroyed after this runs. Left filled, the list would dangle in the next test.
  void TearDown() override {
    level::LevelManager::data.reset();
    physics::PhysicsManager::blobs.clear();
  }

  /// Starts a level of `type` as the controller's ResetAll does.
  void StartLevel(GameType type, float cameraYMin) {
    auto data = std::make_shared<level::LevelData>();
    data->gameType = type;
    data->cameraYMin = cameraYMin;
    level::LevelManager::data = data;
    // The level data is in place before Reset and the blob list before SetTarget. The list is
    // rebuilt from blobs_ on each start, so starting a level twice does not enter a blob twice.
    ctrl_->Reset();
    physics::PhysicsManager::blobs.clear();
    for (auto& b : blobs_) physics::PhysicsManager::blobs.push_back(b.get());
    ctrl_->SetTarget();
  }
  // The controller does not see the blob until StartLevel lists it. The returned reference stays
  // valid when more are added, because the vector moves the owning pointers and not the blobs.
  physics::Blob& AddBlob(ElementColor color, float y) {
    blobs_.push_back(std::make_unique<physics::Blob>());
    blobs_.back()->color = color;
    blobs_.back()->centerMass = vec2(0.0f, y);
    return *blobs_.back();
  }
  float CameraY() const { return camNode_->localPosition.y; }

  test::TestEngine e_;
  platform::Node* camNode_ = nullptr;
  CameraController* ctrl_ = nullptr;
  std::vector<std::unique_ptr<physics::Blob>> blobs_;
};

TEST_F(CameraFollow, ReachAndFitLevelsKeepTheCameraAtTheOrigin) {
  for (GameType type : {GameType::Reach, GameType::Fit}) {
    AddBlob(ElementColor::Blue, -30.0f);
    // The camera starts off the origin and the blob far below, so a camera that merely stood
    // still, or one that followed, would fail.
    camNode_->localPosition = vec3(0.0f, -7.0f, -10.0f);
    StartLevel(type, -40.0f);
    e_.Frames(30);
    EXPECT_EQ(camNode_->localPosition, vec3(0.0f, 0.0f, -10.0f)) << ToString(type);
  }
}

TEST_F(CameraFollow, StaysWhileTheLowestBlueBlobIsNotBelowMinusYOffset) {
  // This is the boundary itself: -3 + 3 gives a target of 0. The higher blob at 2 must not be the
  // one chosen.
  AddBlob(ElementColor::Blue, -3.0f);
  AddBlob(ElementColor::Blue, 2.0f);
  StartLevel(GameType::Descent, -40.0f);
  e_.Frames(30);
  EXPECT_EQ(CameraY(), 0.0f);
}

TEST_F(CameraFollow, FollowsSmoothlyWithoutOvershootAndStopsAtCameraYMin) {
  // The target is -8 + 3 = -5. At 60 frames a second the speed limit allows 20 / 60 = 0.333 units
  // a frame, and 120 frames give the easing two seconds to settle.
  physics::Blob& blue = AddBlob(ElementColor::Blue, -8.0f);
  StartLevel(GameType::Descent, -40.0f);
  float last = CameraY();
  for (int f = 0; f < 120; ++f) {
    e_.Frames(1);
    EXPECT_LE(CameraY(), last) << "moves only downward toward the target";
    EXPECT_GE(CameraY(), -5.0f) << "never passes the target, 3 above the blob";
    EXPECT_LE(last - CameraY(), 20.0f / 60.0f + 1e-4f) << "no faster than maxSpeed";
    last = CameraY();
  }
  EXPECT_NEAR(CameraY(), -5.0f, 1e-3f);

  // The target would now be -197, but cameraYMin stops it at -40. Those 35 units take at least
  // 1.75 seconds at full speed, well within the 600 frames.
  blue.centerMass.y = -200.0f;
  e_.Frames(600);
  EXPECT_EQ(CameraY(), -40.0f);

  // The blob rises back above -yOffset: the camera stays where it is.
  blue.centerMass.y = 1.0f;
  e_.Frames(30);
  EXPECT_EQ(CameraY(), -40.0f);
}

TEST_F(CameraFollow, OnlyBlueBlobsAreFollowed) {
  // Following one of these would aim at -27, whereas the blue blob at -1 asks for no movement.
  AddBlob(ElementColor::Pink, -30.0f);
  AddBlob(ElementColor::FrozenBlue, -30.0f);
  AddBlob(ElementColor::Grey, -30.0f);
  AddBlob(ElementColor::Blue, -1.0f);
  StartLevel(GameType::Descent, -40.0f);
  e_.Frames(60);
  EXPECT_EQ(CameraY(), 0.0f);
}

TEST_F(CameraFollow, ResetPutsTheCameraBackButKeepsTheSpeedState) {
  AddBlob(ElementColor::Blue, -30.0f);
  StartLevel(GameType::Descent, -40.0f);
  e_.Frames(10);
  ASSERT_LT(CameraY(), 0.0f);
  const float speed = ctrl_->yVelocity;
  ASSERT_NE(speed, 0.0f);
  StartLevel(GameType::Descent, -40.0f);
  EXPECT_EQ(camNode_->localPosition, vec3(0.0f, 0.0f, -10.0f));
  // No frame has run since the second start, so the speed can be compared exactly.
  EXPECT_EQ(ctrl_->yVelocity, speed);
  EXPECT_EQ(ctrl_->yMin, -40.0f);
}

TEST(CameraSmoothing, ClampsAnOvershootToTheTarget) {
  CameraController c;
  c.delay = 0.3f;
  c.maxSpeed = 20.0f;
  // A large speed toward the target carries the result past it.
  c.yVelocity = -100.0f;
  // At -100 a sixtieth of a second covers about 1.67 units, while the target is 0.5 away. The
  // result must stop on the target and the speed drop to zero, otherwise the next call would carry
  // on past it.
  EXPECT_EQ(c.SmoothDamp(0.0f, -0.5f, 1.0f / 60.0f), -0.5f);
  EXPECT_EQ(c.yVelocity, 0.0f);
  // At rest on the target nothing moves.
  EXPECT_EQ(c.SmoothDamp(-0.5f, -0.5f, 1.0f / 60.0f), -0.5f);
}

}  // namespace
}  // namespace sb::presentation
