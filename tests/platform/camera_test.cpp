/*
 * Checks a camera's conversions between screen pixels and world points against its field of view,
 * its view-projection matrix and each other. Each test adds the camera to a node at z = -10, so a
 * screen depth of 10 lands on the plane z = 0. The expected values come from the screen size given
 * to the test engine.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

TEST(CameraTest, ScreenToWorldOnThePlaneZeroFollowsTheFieldOfView) {
  test::TestEngine engine({.width = 1080, .height = 1920});
  Node* n = engine->scene().CreateRoot("Main Camera");
  n->localPosition = vec3(0, 0, -10);
  Camera* cam = n->AddComponent<Camera>();
  cam->fieldOfView = 55.0f;

  vec3 centre = cam->ScreenToWorldPoint(vec3(540, 960, 10));
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-5f);

  // The field of view spans the full height, so half of 55 degrees is used: 10 * tan(27.5) is
  // about 5.21 up, and 1080 / 1920 of that, about 2.93, sideways.
  float halfHeight = 10.0f * std::tan(glm::radians(27.5f));
  float halfWidth = halfHeight * 1080.0f / 1920.0f;
  vec3 topRight = cam->ScreenToWorldPoint(vec3(1080, 1920, 10));
  EXPECT_NEAR(topRight.x, halfWidth, 1e-4f);
  EXPECT_NEAR(topRight.y, halfHeight, 1e-4f);
  vec3 bottomLeft = cam->ScreenToWorldPoint(vec3(0, 0, 10));
  EXPECT_NEAR(bottomLeft.x, -halfWidth, 1e-4f);
  EXPECT_NEAR(bottomLeft.y, -halfHeight, 1e-4f);

  // Moving the camera moves the seen point with it; the inverse agrees.
  n->localPosition = vec3(0, -20, -10);
  vec3 p = cam->ScreenToWorldPoint(vec3(100, 300, 10));
  vec3 back = cam->WorldToScreenPoint(p);
  EXPECT_NEAR(back.x, 100.0f, 1e-2f);
  EXPECT_NEAR(back.y, 300.0f, 1e-2f);
  EXPECT_NEAR(back.z, 10.0f, 1e-4f);
  EXPECT_NEAR(cam->ScreenToWorldPoint(vec3(540, 960, 10)).y, -20.0f, 1e-4f);
}

TEST(CameraTest, ViewProjectionPutsWorldRightOnScreenRight) {
  test::TestEngine engine({.width = 540, .height = 960});
  Node* n = engine->scene().CreateRoot("Main Camera");
  n->localPosition = vec3(0, 0, -10);
  Camera* cam = n->AddComponent<Camera>();
  // Clip coordinates mean nothing on screen until divided by w.
  vec4 clip = cam->ViewProjection() * vec4(1, 1, 0, 1);
  EXPECT_GT(clip.x / clip.w, 0.0f);
  EXPECT_GT(clip.y / clip.w, 0.0f);
  vec3 screen = cam->WorldToScreenPoint(vec3(1, 1, 0));
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 540, screen.x, 0.01f);
  EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 960, screen.y, 0.01f);
}

}  // namespace
}  // namespace sb::platform
