// BlobRenderer: the mesh built from a real blob's ring, in both modes, and
// the two reactions of the pairing rule.

#include "presentation/blob_renderer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/gpu/material.h"
#include "platform/scene/node.h"
#include "presentation_fixture.h"

namespace sb::presentation {
namespace {

using testing::BodyScene;

/// Twice the signed area of a triangle in the xy plane (> 0 anticlockwise).
float SignedArea2(vec3 a, vec3 b, vec3 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// One row of expected mesh sizes. With n ring particles and L rings, a volume mesh has n * L + 1
// vertices, as the centre is shared, and 3 * n * (2 * (L - 1) + 1) indices: two triangles per
// particle between neighbouring rings and one in the fan around the centre. For n = 26 and L = 3
// that gives 79 and 390.
struct TopologyCase {
  const char* name;
  float radius;  // 0.5: 26 particles, 1.5: 52
  bool volume;
  // Makes no difference in flat mode: the flat26 row asks for 3 and still expects the sizes of a
  // single ring. In volume mode 0 counts as 1.
  int nbLoops;
  size_t vertices;
  size_t indices;
};

class BlobTopology : public ::testing::TestWithParam<TopologyCase> {};

TEST_P(BlobTopology, CountsAndClockwiseTriangles) {
  const TopologyCase& c = GetParam();
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.3f, -1.0f), c.radius, c.volume, c.nbLoops);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  ASSERT_NE(r.mesh, nullptr);
  EXPECT_EQ(r.mesh->vertices().size(), c.vertices);
  EXPECT_EQ(r.mesh->triangles().size(), c.indices);
  EXPECT_EQ(r.mesh->normals().size(), c.volume ? c.vertices : 0u);
  EXPECT_EQ(r.mF->mesh, r.mesh) << "the mesh is handed to the mesh holder";

  const auto& v = r.mesh->vertices();
  const auto& t = r.mesh->triangles();
  // The bound is k + 2 < size, not k < size - 2, because the size is unsigned and the subtraction
  // would wrap on an empty list.
  for (size_t k = 0; k + 2 < t.size(); k += 3) {
    ASSERT_LT(t[k], v.size());
    ASSERT_LT(t[k + 1], v.size());
    ASSERT_LT(t[k + 2], v.size());
    // Strictly negative, so a triangle collapsed to a line fails as well as an anticlockwise one.
    EXPECT_LT(SignedArea2(v[t[k]], v[t[k + 1]], v[t[k + 2]]), 0.0f) << "triangle " << k / 3 << " is not clockwise";
  }
  // Even the volume mesh is flat; its dome exists in the normals alone.
  for (const vec3& p : v) EXPECT_EQ(p.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlobTopology,
                         ::testing::Values(TopologyCase{"volume26L3", 0.5f, true, 3, 79, 390},
                                           TopologyCase{"volume26L1", 0.5f, true, 1, 27, 78},
                                           TopologyCase{"flat26", 0.5f, false, 3, 27, 78},
                                           TopologyCase{"volume52L3", 1.5f, true, 3, 157, 780},
                                           TopologyCase{"volumeNoLoopsIsOne", 0.5f, true, 0, 27, 78}),
                         [](const ::testing::TestParamInfo<TopologyCase>& info) {
                           // GoogleTest builds the test's name from this, so a new row needs a
                           // unique name of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

// Ring D is the outline scaled about the centre by f = 1 - D / 3, and hRef[D] is the height of a
// unit dome at that radius, sqrt(1 - f * f): 0, then sqrt(5/9) = 0.745, then sqrt(8/9) = 0.943.
// The normals lean further toward -z as this height grows.
TEST(BlobRenderer, VolumeRingsShrinkTowardTheCentreAndTheDomeFacesTheViewer) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(1.0f, 2.0f), 0.5f, true, 3);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  const int n = r.nbPoints;
  ASSERT_EQ(n, 26);
  // Entries 0 to 2 are read below, so another ring count has to stop the test here.
  ASSERT_EQ(r.hRef.size(), 3u);
  EXPECT_EQ(r.hRef[0], 0.0f);
  EXPECT_NEAR(r.hRef[1], std::sqrt(1.0f - (2.0f / 3.0f) * (2.0f / 3.0f)), 1e-6f);
  EXPECT_NEAR(r.hRef[2], std::sqrt(1.0f - (1.0f / 3.0f) * (1.0f / 3.0f)), 1e-6f);

  const auto& v = r.mesh->vertices();
  const auto& nrm = r.mesh->normals();
  const vec2 c = blob->centerMass;
  for (int i = 0; i < n; ++i) {
    const vec2 offset = blob->newPos[static_cast<size_t>(i)] - c;
    for (int D = 0; D < 3; ++D) {
      // Vertices are stored ring by ring from the outline inward: particle 5 on ring 2 is vertex 5
      // + 26 * 2 = 57.
      const size_t k = static_cast<size_t>(i + n * D);
      const float f = 1.0f - static_cast<float>(D) / 3.0f;
      EXPECT_NEAR(v[k].x, offset.x * f, 1e-5f);
      EXPECT_NEAR(v[k].y, offset.y * f, 1e-5f);
      EXPECT_NEAR(glm::length(nrm[k]), 1.0f, 1e-5f);
      // Outward in the plane, and toward the viewer (-z) on the inner rings.
      EXPECT_GT(nrm[k].x * offset.x + nrm[k].y * offset.y, 0.0f);
      if (D == 0) {
        EXPECT_EQ(nrm[k].z, 0.0f) << "ring 0 normals lie in the plane";
      } else {
        EXPECT_LT(nrm[k].z, 0.0f);
      }
    }
    // Inner rings tilt further toward the viewer.
    EXPECT_LT(nrm[static_cast<size_t>(i + 2 * n)].z, nrm[static_cast<size_t>(i + n)].z);
  }
  // The shared centre follows the three rings, at index 78.
  EXPECT_EQ(v[static_cast<size_t>(3 * n)], vec3(0.0f));
  EXPECT_EQ(nrm[static_cast<size_t>(3 * n)], vec3(0.0f, 0.0f, -1.0f));
  // The vertices are relative to the centre of mass and the node carries the world position, so
  // the centre must be counted in one of them alone.
  EXPECT_EQ(r.bodyTrans->WorldPosition(), vec3(c, 0.0f));
}

TEST(BlobRenderer, SingleRingHasInPlaneOutwardNormals) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.0f), 0.5f, true, 1);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  ASSERT_EQ(r.hRef.size(), 1u);
  EXPECT_EQ(r.hRef[0], 0.0f);
  const auto& v = r.mesh->vertices();
  const auto& nrm = r.mesh->normals();
  for (int i = 0; i < r.nbPoints; ++i) {
    // Since vertices are relative to the centre, a normalised position is the radial direction.
    const vec3 expected = glm::normalize(v[static_cast<size_t>(i)]);
    EXPECT_NEAR(nrm[static_cast<size_t>(i)].x, expected.x, 1e-5f);
    EXPECT_NEAR(nrm[static_cast<size_t>(i)].y, expected.y, 1e-5f);
    EXPECT_EQ(nrm[static_cast<size_t>(i)].z, 0.0f);
  }
}

// The anchors are the mean positions of the ring's two halves, worked out here from newPos. The
// eyes start on them, and after a frame stand at 0.5 and 0.666 of the way from the centre to them,
// so the second eye sits farther out in proportion.
TEST(BlobRenderer, EyesSitOnTheAnchorsAtInitThenCloserEveryFrame) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.5f, 1.0f), 0.5f, true, 3);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  const int h = r.nbPoints / 2;
  vec2 m1(0.0f), m2(0.0f);
  for (int k = 0; k < h; ++k) m1 += blob->newPos[static_cast<size_t>(k)];
  for (int k = h; k < r.nbPoints; ++k) m2 += blob->newPos[static_cast<size_t>(k)];
  m1 /= static_cast<float>(h);
  m2 /= static_cast<float>(h);
  EXPECT_LT(m1.x, blob->centerMass.x) << "the first half of the ring is the left one";
  EXPECT_GT(m2.x, blob->centerMass.x);

  EXPECT_NEAR(r.eye1Trans->WorldPosition().x, m1.x, 1e-5f);
  EXPECT_NEAR(r.eye2Trans->WorldPosition().y, m2.y, 1e-5f);
  // Negative z is toward the viewer, which puts the eyes just in front of the body's plane at z =
  // 0.
  EXPECT_NEAR(r.eye1Trans->WorldPosition().z, -0.01f, 1e-6f);
  // With the spawn radius of 0.5 this is 2.2 * ln(2), about 1.525.
  const float F = 2.2f * std::log(2.0f * 0.5f + 1.0f);
  EXPECT_NEAR(r.eye1Trans->localScale.x, F, 1e-5f);
  EXPECT_NEAR(r.eye2Trans->localScale.y, F, 1e-5f);

  scene.test().Frames(1);
  const vec2 c = blob->centerMass;
  const vec2 e1 = c + 0.5f * (m1 - c);
  const vec2 e2 = c + 0.666f * (m2 - c);
  EXPECT_NEAR(r.eye1Trans->WorldPosition().x, e1.x, 1e-5f);
  EXPECT_NEAR(r.eye1Trans->WorldPosition().y, e1.y, 1e-5f);
  EXPECT_NEAR(r.eye2Trans->WorldPosition().x, e2.x, 1e-5f);
  EXPECT_NEAR(r.eye2Trans->WorldPosition().y, e2.y, 1e-5f);
}

TEST(BlobRenderer, RenderFollowsTheRingAndTurnsTheEyesWithTheBodyUpToTheTiltLimit) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.0f), 0.5f, true, 3);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  // Turn the ring 60 degrees anticlockwise and move it; the blob is not
  // simulated, yet it is redrawn every frame.
  ASSERT_FALSE(blob->simulated);
  const vec2 shift(2.0f, -1.0f);
  const float cs = 0.5f, sn = 0.8660254f;
  // Rotating about the origin turns the ring about its own centre because the blob was spawned
  // there, so the shift has to come after the rotation. The centre of mass is then moved by hand
  // to match.
  for (vec2& p : blob->newPos) p = vec2(cs * p.x - sn * p.y, sn * p.x + cs * p.y) + shift;
  blob->centerMass = shift;
  scene.test().Frames(1);

  const auto& v = r.mesh->vertices();
  EXPECT_NEAR(v[0].x, blob->newPos[0].x - shift.x, 1e-5f);
  EXPECT_NEAR(v[0].y, blob->newPos[0].y - shift.y, 1e-5f);
  EXPECT_EQ(r.bodyTrans->WorldPosition(), vec3(shift, 0.0f));
  // The eyes' line turned with the ring, anticlockwise, as far as the tilt
  // limit: the face still reads upright.
  const vec3 x = r.eye1Trans->WorldRotation() * vec3(1.0f, 0.0f, 0.0f);
  const vec3 line = r.eye2Trans->WorldPosition() - r.eye1Trans->WorldPosition();
  EXPECT_GT(line.y, 0.0f);
  EXPECT_NEAR(std::atan2(line.y, line.x), kMaxEyeTiltDegrees * 0.017453292f, 1e-3f);
  // This is a cross product, which is zero when the two directions are parallel.
  EXPECT_NEAR(x.x * line.y - x.y * line.x, 0.0f, 1e-4f) << "the eyes' x axis runs along the line between them";
  EXPECT_EQ(r.eye1Trans->WorldRotation(), r.eye2Trans->WorldRotation());
}

// However the ring has rolled, the eyes' line leans at most the limit; eyes
// within it stay put, and the pair turns about the centre (each eye keeps its
// distance to it).
TEST(BlobRenderer, UprightEyesKeepTheFaceReadable) {
  struct Case {
    float degrees;   // the eyes' line before
    float expected;  // and after
  };
  const float limit = kMaxEyeTiltDegrees;
  // The expected angle is that of the same line within a quarter turn of level, then limited: 150
  // becomes -30 and so -limit rather than +limit, 180 becomes 0, and -170 becomes 10. The rows for
  // -20 and 150 hold for a limit from 20 to 30 degrees; a constant outside that range needs new
  // rows.
  for (const Case& k : {Case{0.0f, 0.0f}, Case{10.0f, 10.0f}, Case{-20.0f, -20.0f}, Case{60.0f, limit},
                        Case{-90.0f, -limit}, Case{150.0f, -limit}, Case{180.0f, 0.0f}, Case{-170.0f, 10.0f}}) {
    const vec2 c(1.0f, 2.0f);
    const float a = k.degrees * 0.017453292f;
    const vec2 up(-std::sin(a), std::cos(a));
    const vec2 along(std::cos(a), std::sin(a));
    // Both eyes sit 0.1 along the tilted up axis, so e2 - e1 is 0.35 * along and its angle is
    // exactly the row's. The unequal 0.15 and 0.2 give different radii, about 0.180 and 0.224, so
    // exchanging the eyes would show.
    vec2 e1 = c + 0.1f * up - 0.15f * along, e2 = c + 0.1f * up + 0.2f * along;
    // Measured before the call, which rewrites both points in place.
    const float r1 = Length(e1 - c), r2 = Length(e2 - c);
    UprightEyes(c, &e1, &e2);
    const vec2 d = e2 - e1;
    EXPECT_NEAR(std::atan2(d.y, d.x) / 0.017453292f, k.expected, 1e-3f) << k.degrees;
    EXPECT_NEAR(Length(e1 - c), r1, 1e-5f) << k.degrees;
    EXPECT_NEAR(Length(e2 - c), r2, 1e-5f) << k.degrees;
  }
}

TEST(BlobRenderer, FlatModeNeitherScalesNorTurnsTheEyes) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.0f), 0.5f, false, 3);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  // A quarter turn about the origin, where the blob was spawned, so its centre of mass stays right
  // without being touched.
  for (vec2& p : blob->newPos) p = vec2(-p.y, p.x);
  scene.test().Frames(1);
  EXPECT_EQ(r.eye1Trans->localScale, vec3(1.0f));
  EXPECT_EQ(r.eye1Trans->WorldRotation(), quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(r.mesh->vertices().back(), vec3(0.0f)) << "the centre is the last vertex";
}

TEST(BlobRenderer, HappyEyesAndThawChangeTheLookForGood) {
  BodyScene scene;
  physics::Blob* blob = scene.SpawnBlob(vec2(0.0f), 0.5f, true, 3);
  BlobRenderer& r = BodyScene::RendererOf(*blob);
  auto happy = std::make_shared<platform::Sprite>();
  r.eyeHappySprite = happy;
  r.eyeHappyColor = vec4(0.2f, 0.1f, 0.3f, 1.0f);
  r.EyesHappy();
  // The second call checks that repeating the reaction leaves the same look.
  r.EyesHappy();
  for (platform::SpriteRenderer* eye : {r.eye1Rend, r.eye2Rend}) {
    EXPECT_EQ(eye->sprite, happy);
    EXPECT_EQ(eye->color, vec4(0.2f, 0.1f, 0.3f, 1.0f));
  }

  auto blue = std::make_shared<platform::Material>(nullptr, "blue");
  r.baseMaterial = blue;
  r.UnFreeze();
  // Compares pointers, so the renderer must hold baseMaterial itself and not a copy.
  EXPECT_EQ(r.bodyTrans->GetComponent<platform::MeshRenderer>()->material, blue);
}

}  // namespace
}  // namespace sb::presentation
