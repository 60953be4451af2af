// RigidRenderer: one flat mesh in the body's frame, then only the pose.

#include "presentation/rigid_renderer.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "presentation_fixture.h"

namespace sb::presentation {
namespace {

using testing::BodyScene;

TEST(RigidRenderer, BoxOfTwoByOneGetsAFanOfItsEnlargedOutline) {
  BodyScene scene;
  physics::Rigid* box = scene.SpawnBox(vec2(0.0f), vec2(2.0f, 1.0f), 24);
  RigidRenderer& r = BodyScene::RendererOf(*box);
  ASSERT_EQ(r.nbPoints, 24);
  ASSERT_NE(r.mesh, nullptr);
  EXPECT_EQ(r.mF->mesh, r.mesh);
  const auto& v = r.mesh->vertices();
  const auto& t = r.mesh->triangles();
  // 24 outline points plus the centre make 25 vertices, and one triangle per outline edge makes 24
  // * 3 = 72 indices.
  ASSERT_EQ(v.size(), 25u);
  ASSERT_EQ(t.size(), 72u);
  EXPECT_EQ(v[24], vec3(0.0f));
  // The last triangle starts at index 3 * 23 = 69 and joins the centre (24) to points 0 and 23,
  // which closes the fan.
  EXPECT_EQ(t[69], 24u);
  EXPECT_EQ(t[70], 0u);
  EXPECT_EQ(t[71], 23u);
  // The outline point (1, 0.5) is drawn 1 % further out.
  ASSERT_EQ(box->objSpPos[0], vec2(1.0f, 0.5f));
  EXPECT_FLOAT_EQ(v[0].x, 1.01f);
  EXPECT_FLOAT_EQ(v[0].y, 0.505f);
  for (size_t k = 0; k < t.size(); k += 3) {
    const vec3 a = v[t[k]], b = v[t[k + 1]], c = v[t[k + 2]];
    // The cross product of two edges is negative when a triangle runs clockwise. Being strict, the
    // check also rejects triangles without area.
    EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << "triangle " << k / 3;
  }
}

TEST(RigidRenderer, RenderPlacesTheNodeAtThePoseWithoutRebuildingTheMesh) {
  BodyScene scene;
  physics::Rigid* box = scene.SpawnBox(vec2(0.0f), vec2(2.0f, 1.0f), 24);
  RigidRenderer& r = BodyScene::RendererOf(*box);
  const auto mesh = r.mesh;
  box->newPosCM = vec2(1.0f, 2.0f);
  // A quarter turn in radians; the check in degrees below expects 90.
  box->newAngle = 1.5707964f;
  scene.test().Frames(1);
  // Compares the mesh's identity, not its contents: a rebuilt mesh of the same shape would fail.
  EXPECT_EQ(r.mesh, mesh);
  EXPECT_EQ(box->node().WorldPosition(), vec3(1.0f, 2.0f, 0.0f));
  // Turned a quarter counterclockwise, the body's x axis must point along the world's y axis.
  const vec3 x = box->node().WorldRotation() * vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(x.x, 0.0f, 1e-6f);
  EXPECT_NEAR(x.y, 1.0f, 1e-6f);
  EXPECT_NEAR(AngleZDegrees(box->node().WorldRotation()), 90.0f, 1e-4f);
}

}  // namespace
}  // namespace sb::presentation
