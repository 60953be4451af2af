/*
 * Turns a blob's particle ring into a body mesh and two placed eyes. Init has to come first: it
 * keeps a pointer to the ring's positions and builds the arrays, whose vertices Render then
 * overwrites at the same indices. Both modes write vertices relative to the centre, move the body
 * node there, and place the eyes in world space from the means of the ring's two halves.
 */
#include "presentation/blob_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/blob.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "presentation/fan_mesh.h"

namespace sb::presentation {
namespace {

// The body lies at z = 0 and the viewer is toward -z, so this small step puts the eyes in front of
// it.
constexpr float kEyeZ = -0.01f;

}  // namespace

// The node and component pointers still lead to the source's objects until OnCloned maps them.
// newPos stays null, so a copy cannot draw from the source's ring before its own Init.
BlobRenderer::BlobRenderer(const BlobRenderer& other)
    : ComponentOf<BlobRenderer, physics::BlobView>(other),
      bodyTrans(other.bodyTrans),
      mF(other.mF),
      eye1Trans(other.eye1Trans),
      eye2Trans(other.eye2Trans),
      volume(other.volume),
      nbLoops(other.nbLoops),
      eye1Rend(other.eye1Rend),
      eye2Rend(other.eye2Rend),
      eyeHappySprite(other.eyeHappySprite),
      eyeHappyColor(other.eyeHappyColor),
      baseMaterial(other.baseMaterial) {}

void BlobRenderer::Awake() { blob = node().GetComponent<physics::Blob>(); }

void BlobRenderer::OnCloned(const platform::CloneMap& map) {
  bodyTrans = map.Map(bodyTrans);
  mF = map.Map(mF);
  eye1Trans = map.Map(eye1Trans);
  eye2Trans = map.Map(eye2Trans);
  eye1Rend = map.Map(eye1Rend);
  eye2Rend = map.Map(eye2Rend);
}

vec2 BlobRenderer::Centre() const { return blob != nullptr ? blob->centerMass : vec2(0.0f); }

void BlobRenderer::Init() {
  if (blob == nullptr) blob = node().GetComponent<physics::Blob>();
  if (blob == nullptr) return;
  nbPoints = blob->nbPoints;
  // Points at the vector itself, not its elements, so it still holds if the blob resizes the
  // vector, but not once the blob is gone.
  newPos = &blob->newPos;
  if (volume) {
    InitMeshVolume();
  } else {
    InitMeshFlat();
  }
}

void BlobRenderer::Render() {
  if (mesh == nullptr || newPos == nullptr) return;
  if (volume) {
    UpdateMeshVolume();
  } else {
    UpdateMeshFlat();
  }
}

// Both sums are divided by h, so they are true means only for an even count of at least 2. With n
// = 26 the halves are particles 0 to 12 and 13 to 25.
void BlobRenderer::EyeAnchors(vec2* m1, vec2* m2) const {
  const std::vector<vec2>& p = *newPos;
  const int n = nbPoints;
  const int h = n / 2;
  vec2 s1(0.0f), s2(0.0f);
  for (int k = 0; k < h; ++k) s1 += p[static_cast<size_t>(k)];
  for (int k = h; k < n; ++k) s2 += p[static_cast<size_t>(k)];
  const float fh = static_cast<float>(h);
  *m1 = s1 / fh;
  *m2 = s2 / fh;
}

void BlobRenderer::MoveBody(vec2 c) {
  if (bodyTrans != nullptr) bodyTrans->SetWorldPosition(vec3(c.x, c.y, 0.0f));
}

void BlobRenderer::PlaceEyesOnAnchors() {
  vec2 m1, m2;
  EyeAnchors(&m1, &m2);
  if (eye1Trans != nullptr) eye1Trans->SetWorldPosition(vec3(m1.x, m1.y, kEyeZ));
  if (eye2Trans != nullptr) eye2Trans->SetWorldPosition(vec3(m2.x, m2.y, kEyeZ));
}

void BlobRenderer::PlaceEyesReduced(vec2 c, vec2* e1, vec2* e2) {
  vec2 m1, m2;
  EyeAnchors(&m1, &m2);
  *e1 = c + 0.5f * (m1 - c);
  *e2 = c + 0.666f * (m2 - c);
  // Done before the positions are used, so the caller gets the corrected eyes and can turn the
  // sprites along the same line.
  UprightEyes(c, e1, e2);
  if (eye1Trans != nullptr) eye1Trans->SetWorldPosition(vec3(e1->x, e1->y, kEyeZ));
  if (eye2Trans != nullptr) eye2Trans->SetWorldPosition(vec3(e2->x, e2->y, kEyeZ));
}

void UprightEyes(vec2 c, vec2* e1, vec2* e2) {
  const vec2 d = *e2 - *e1;
  if (d.x == 0.0f && d.y == 0.0f) return;
  constexpr float kPi = 3.14159265f;
  const float tilt = std::atan2(d.y, d.x);
  // A blob rolled over shows its face the other way up: its eyes swap sides.
  const float toward = std::abs(tilt) > 0.5f * kPi ? (tilt > 0.0f ? tilt - kPi : tilt + kPi) : tilt;
  const float limit = kMaxEyeTiltDegrees * kPi / 180.0f;
  // A tilt of 60 degrees is clamped to 25, a turn of -35. A tilt of 170 becomes -10 the short way,
  // within the limit, so the turn is -180. Within the limit and not upside down, the turn is
  // exactly 0.
  const float turn = std::clamp(toward, -limit, limit) - tilt;
  if (turn == 0.0f) return;
  const float cs = std::cos(turn), sn = std::sin(turn);
  auto about = [&](vec2 p) {
    const vec2 r = p - c;
    return c + vec2(cs * r.x - sn * r.y, sn * r.x + cs * r.y);
  };
  *e1 = about(*e1);
  *e2 = about(*e2);
}

void BlobRenderer::InitMeshFlat() {
  const int n = nbPoints;
  const vec2 c = Centre();
  std::vector<vec2> ring(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ring[static_cast<size_t>(i)] = (*newPos)[static_cast<size_t>(i)] - c;
  mesh = BuildFanMesh(ring, n, vertices, triangles);
  if (mF != nullptr) mF->mesh = mesh;
  MoveBody(c);
  PlaceEyesOnAnchors();
}

// Ring D is the particle ring scaled by 1 - D / L about c: for L = 3, the full size, two thirds
// and one third. The arrays must already be sized; the centre vertex at n * L is not touched.
void BlobRenderer::WriteVolumeRings(vec2 c) {
  const int n = nbPoints;
  const int L = nbLoops;
  const float fL = static_cast<float>(L);
  const std::vector<vec2>& pos = *newPos;
  for (int i = 0; i < n; ++i) extensions[static_cast<size_t>(i)] = Length(pos[static_cast<size_t>(i)] - c);
  for (int D = 0; D < L; ++D) {
    const float fD = static_cast<float>(D);
    for (int i = 0; i < n; ++i) {
      const vec2 p = pos[static_cast<size_t>(i)];
      const vec2 v = (p - c) + fD * ((c - p) / fL);
      const size_t k = static_cast<size_t>(i + n * D);
      vertices[k] = vec3(v.x, v.y, 0.0f);
      // The vertex and this height form a sphere's radius. On ring 1 of 3, a particle 2 away gives
      // 1.33 outward and 0.745 * 2 = 1.49 toward the viewer. On ring 0 the height is 0, so the
      // normal points straight outward.
      const float h = hRef[static_cast<size_t>(D)] * extensions[static_cast<size_t>(i)];
      normals[k] = Normalize(vertices[k] + vec3(0.0f, 0.0f, -1.0f) * h);
    }
  }
}

void BlobRenderer::InitMeshVolume() {
  // The ring count is a divisor below and must leave at least the outer ring.
  if (nbLoops <= 0) nbLoops = 1;
  const int n = nbPoints;
  const int L = nbLoops;
  const float fL = static_cast<float>(L);
  hRef.assign(static_cast<size_t>(L), 0.0f);
  for (int D = 0; D < L; ++D) {
    const float a = 1.0f - static_cast<float>(D) / fL;
    hRef[static_cast<size_t>(D)] = std::sqrt(1.0f - a * a);
  }

  const size_t nbVertices = static_cast<size_t>(n * L + 1);
  mesh = std::make_shared<platform::Mesh>();
  vertices.assign(nbVertices, vec3(0.0f));
  normals.assign(nbVertices, vec3(0.0f));
  // 6n indices for each of the L - 1 bands and 3n for the inner fan: n = 26 and L = 3 give 312 +
  // 78 = 390.
  triangles.assign(static_cast<size_t>(n * (6 * L - 3)), 0);
  extensions.assign(static_cast<size_t>(n), 0.0f);

  const int centre = n * L;
  vertices[static_cast<size_t>(centre)] = vec3(0.0f);
  normals[static_cast<size_t>(centre)] = vec3(0.0f, 0.0f, -1.0f);

  const vec2 c = Centre();
  WriteVolumeRings(c);

  // The modulo closes the ring: with n = 26, v(1, 26) is 26, the same vertex as v(1, 0).
  auto v = [n](int D, int i) { return i % n + n * D; };
  // Two triangles fill each gap between ring D and the larger ring D - 1. With a single ring this
  // loop does nothing and the fan covers the body.
  for (int D = 1; D < L; ++D) {
    for (int i = 0; i < n; ++i) {
      const size_t o = static_cast<size_t>(6 * n * (D - 1) + 6 * i);
      triangles[o + 0] = v(D, i);
      triangles[o + 1] = v(D, i + 1);
      triangles[o + 2] = v(D - 1, i);
      triangles[o + 3] = v(D, i + 1);
      triangles[o + 4] = v(D - 1, i + 1);
      triangles[o + 5] = v(D - 1, i);
    }
  }
  for (int i = 0; i < n; ++i) {
    const size_t o = static_cast<size_t>(6 * n * (L - 1) + 3 * i);
    triangles[o + 0] = centre;
    triangles[o + 1] = v(L - 1, i + 1);
    triangles[o + 2] = v(L - 1, i);
  }

  // The relative radius of every ring, for the body shaders' outline.
  std::vector<vec2> uvs(nbVertices, vec2(0.0f));
  for (int D = 0; D < L; ++D) {
    for (int i = 0; i < n; ++i) uvs[static_cast<size_t>(v(D, i))] = vec2(1.0f - static_cast<float>(D) / fL, 0.0f);
  }

  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  if (mF != nullptr) mF->mesh = mesh;
  MoveBody(c);

  PlaceEyesOnAnchors();
  // The logarithm makes eyes grow more slowly than the blob: radius 0.5 gives about 1.52, radius 1
  // about 2.42.
  const float F = 2.2f * std::log(2.0f * blob->radius + 1.0f);
  if (eye1Trans != nullptr) eye1Trans->localScale = vec3(F, F, 0.0f);
  if (eye2Trans != nullptr) eye2Trans->localScale = vec3(F, F, 0.0f);
  // Replaces an authored renderer, with null if the eye node has none; EyesHappy skips null.
  if (eye1Trans != nullptr) eye1Rend = eye1Trans->GetComponent<platform::SpriteRenderer>();
  if (eye2Trans != nullptr) eye2Rend = eye2Trans->GetComponent<platform::SpriteRenderer>();
}

void BlobRenderer::UpdateMeshFlat() {
  const int n = nbPoints;
  const vec2 c = Centre();
  // The centre is the last vertex, after the n ring vertices.
  vertices[static_cast<size_t>(n)] = vec3(0.0f);
  for (int i = 0; i < n; ++i) {
    const vec2 p = (*newPos)[static_cast<size_t>(i)] - c;
    vertices[static_cast<size_t>(i)] = vec3(p.x, p.y, 0.0f);
  }
  mesh->SetVertices(vertices);
  MoveBody(c);
  vec2 e1, e2;
  PlaceEyesReduced(c, &e1, &e2);
}

// Triangles and uvs stay as Init set them, since they depend on the ring and particle counts and
// not on positions.
void BlobRenderer::UpdateMeshVolume() {
  const vec2 c = Centre();
  WriteVolumeRings(c);
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  MoveBody(c);
  vec2 e1, e2;
  PlaceEyesReduced(c, &e1, &e2);
  const quat turn = FromToRotation(vec3(1.0f, 0.0f, 0.0f), vec3(e2 - e1, 0.0f));
  if (eye1Trans != nullptr) eye1Trans->SetWorldRotation(turn);
  if (eye2Trans != nullptr) eye2Trans->SetWorldRotation(turn);
}

void BlobRenderer::EyesHappy() {
  for (platform::SpriteRenderer* r : {eye1Rend, eye2Rend}) {
    if (r == nullptr) continue;
    r->sprite = eyeHappySprite;
    r->color = eyeHappyColor;
  }
}

void BlobRenderer::UnFreeze() {
  if (bodyTrans == nullptr) return;
  // Swaps which material the renderer uses and leaves the previous material itself unchanged.
  if (auto* mr = bodyTrans->GetComponent<platform::MeshRenderer>()) mr->material = baseMaterial;
}

}  // namespace sb::presentation
