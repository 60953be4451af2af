#pragma once
// BlobRenderer: draws one blob from its particle ring and offers the two
// looks of the pairing rule (happy eyes, thawing). It sits on the blob's own
// node; the blob calls Init once its ring exists and Render every frame.
//
// Two modes, chosen by `volume`:
//   flat    a fan from the centre to the ring (n + 1 vertices, n triangles),
//           no normals;
//   volume  nbLoops concentric copies of the ring shrinking toward the
//           centre (n * L + 1 vertices, n * (6L - 3) indices) with normals of
//           a hemispherical dome (-z toward the viewer), so that a lit
//           material shades the flat mesh like a domed jelly.
// Vertices are relative to the blob's centre (z = 0); bodyTrans follows the
// centre. Every triangle winds clockwise on screen (the ring runs
// counter-clockwise). Each vertex also carries uv.x = its relative radius
// (1 on the particle ring, 0 at the centre), from which the body shaders
// find the outline for its dark rim and its one-pixel feather.
//
// Eyes: anchors m1, m2 = means of the two halves of the ring (the ring starts
// at the top, so m1 is left of the centre and m2 right of it). At Init the
// eyes sit on the anchors; every frame after at c + 0.5 (m1 - c) and
// c + 0.666 (m2 - c), at z = -0.01, turned together about c as far as
// needed to keep the line between them within kMaxEyeTiltDegrees of
// horizontal (UprightEyes): however the ring has rolled, the face reads
// upright. Volume mode also scales the eyes by 2.2 ln(2r + 1) and turns them
// along the line from eye 1 to eye 2.
//
// Arrays and the mesh are made once in Init; each frame rewrites the vertex
// (and normal) arrays in place and hands them to the mesh.

#include <memory>
#include <vector>

#include "physics/body_views.h"
#include "platform/gpu/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite_renderer.h"
#include "shared/math.h"

namespace sb::physics {
class Blob;
}

namespace sb::presentation {

/// The steepest the line between a blob's eyes may lean, degrees.
inline constexpr float kMaxEyeTiltDegrees = 25.0f;

/// Turns the eyes `e1`, `e2` of a blob centred at `c` together about `c` so
/// that the line from e1 to e2 leans at most kMaxEyeTiltDegrees from
/// horizontal (a face upside down turns the short way, its eyes changing
/// sides); eyes within the limit stay where they are.
void UprightEyes(vec2 c, vec2* e1, vec2* e2);

}  // namespace sb::presentation
namespace sb::platform {
class Node;
}

namespace sb::presentation {

class BlobRenderer : public platform::ComponentOf<BlobRenderer, physics::BlobView> {
 public:
  /// Authored: the node that carries the body mesh.
  platform::Node* bodyTrans = nullptr;
  /// Authored: the mesh holder on bodyTrans.
  platform::MeshFilter* mF = nullptr;
  std::shared_ptr<platform::Mesh> mesh;
  /// Relative to the blob's centre, z = 0.
  std::vector<vec3> vertices;
  /// Volume mode only.
  std::vector<vec3> normals;
  std::vector<int> triangles;
  /// Authored: the two eye sprites.
  platform::Node* eye1Trans = nullptr;
  platform::Node* eye2Trans = nullptr;
  /// Authored: domed (true) or flat (false).
  bool volume = true;
  /// Concentric rings in volume mode, at least 1 (raised to 1 at Init).
  int nbLoops = 3;
  /// Dome height at each ring, fraction of the local radius.
  std::vector<float> hRef;
  /// Distance of each particle from the centre, world units.
  std::vector<float> extensions;
  /// The blob on this node, found at creation.
  physics::Blob* blob = nullptr;
  /// The blob's particle count (26 or 52), copied at Init.
  int nbPoints = 0;
  /// The blob's own predicted positions, read in place (never written here).
  const std::vector<vec2>* newPos = nullptr;
  /// The eyes' sprite renderers: found at Init in volume mode, authored for
  /// flat mode.
  platform::SpriteRenderer* eye1Rend = nullptr;
  platform::SpriteRenderer* eye2Rend = nullptr;
  /// Authored: the happy-eye picture and its tint (RGBA 0..1).
  std::shared_ptr<platform::Sprite> eyeHappySprite;
  vec4 eyeHappyColor{1.0f};
  /// Authored: the ordinary blue body material, taken when a frozen blob thaws.
  std::shared_ptr<platform::Material> baseMaterial;

  BlobRenderer() = default;
  /// Copies the authored fields only; a copy builds its own mesh at Init.
  BlobRenderer(const BlobRenderer& other);

  /// Finds the blob on this node.
  void Awake() override;
  void OnCloned(const platform::CloneMap& map) override;

  void Init() override;
  void Render() override;
  void EyesHappy() override;
  void UnFreeze() override;

  void InitMeshFlat();
  void InitMeshVolume();
  void UpdateMeshFlat();
  void UpdateMeshVolume();

 private:
  /// The centre c = blob.centerMass.
  vec2 Centre() const;
  /// The eye anchors m1 (first half of the ring) and m2 (second half).
  void EyeAnchors(vec2* m1, vec2* m2) const;
  /// Rewrites extensions, the ring vertices and their normals.
  void WriteVolumeRings(vec2 c);
  /// Moves the eyes to (m1, -0.01) and (m2, -0.01).
  void PlaceEyesOnAnchors();
  /// Moves the eyes to their per-frame places; returns them.
  void PlaceEyesReduced(vec2 c, vec2* e1, vec2* e2);
  void MoveBody(vec2 c);
};

}  // namespace sb::presentation
