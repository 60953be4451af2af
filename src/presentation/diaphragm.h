#pragma once
// Diaphragm: the iris that closes over the level at a victory, around the
// pink blobs (Reach, Descent) or the goal zones (Fit). A set-up draws a
// distance field of the holes into the iris target with the terrain's init
// shader (the Minus shape lists); the display material then covers the level
// wherever that field is above "_distance", which two timed runs animate:
// part 1 from 10 down to 0.5, part 2 from 0.5 down to distMin, then hidden.
// When the player wants reduced motion (Engine::motion()), nothing closes
// in: part 1 shows the rim at once and fades the iris in ("_Fade" 0 to 1
// over kFadeSeconds), part 2 covers the holes at once and hides the iris
// after its duration.

#include <memory>
#include <vector>

#include "platform/gpu/material.h"
#include "platform/gpu/texture.h"
#include "platform/scene/component.h"
#include "presentation/win_framing.h"
#include "shared/math.h"
#include "terrain/shape_lists.h"

namespace sb::platform {
class Node;
}

namespace sb::presentation {

class Diaphragm : public platform::ComponentOf<Diaphragm> {
 public:
  platform::Node* quadTrans = nullptr;  // the quad the field covers
  float dureeAnim_Part1 = 0.75f;        // seconds
  float dureeAnim_Part2 = 0.25f;        // seconds
  std::shared_ptr<platform::RenderTarget> diaphragmRT;
  std::shared_ptr<platform::Material> initMat;
  std::shared_ptr<platform::Material> displayMat;
  float distMin = -1.0f;  // world units
  /// Seconds of the fade that replaces part 1's closing under reduced motion.
  static constexpr float kFadeSeconds = 0.2f;

  /// Holes of radius 1 around the pink blobs' centres; quad at (0, 0, 0).
  void SetDiaphragmReach(const std::vector<vec2>& holesPos);
  /// Holes of radius 2.5; quad at (0, cameraYMin, 0).
  void SetDiaphragmDescent(const std::vector<vec2>& holesPos);
  /// One polygon hole per zone; quad at (0, 0, 0).
  void SetDiaphragmFit(const std::vector<std::vector<vec2>>& polys);
  /// Shows the iris and runs "_distance" from 10 to 0.5.
  void AnimatePart1();
  /// Runs "_distance" from 0.5 to distMin, then hides the iris.
  void AnimatePart2();

  /// Timed routine: "_distance" from dist1 to dist2 over duree seconds of
  /// game time (dist1 in the frame it starts, dist2 in the last), then hides
  /// the iris when turnOff. With duree <= 0, or on a hidden iris, dist2 at
  /// once. A new run replaces a run still going.
  void ClosingCRT(float dist1, float dist2, float duree, bool turnOff);

  /// For the runner's state: the iris node is shown.
  bool Visible() const;
  /// The current "_distance".
  float Distance() const;
  /// The current "_Fade" (1 unless a reduced-motion fade is under way).
  float Fade() const { return fade_; }
  /// What the closed iris leaves open after the last set-up: one box per
  /// hole that lies wholly on the iris quad, its rim included (kOpenRim
  /// beyond the hole's edge). The camera frames these at the win
  /// (win_framing.h).
  const std::vector<WorldBox>& HoleBoxes() const { return holeBoxes_; }
  /// How far beyond a hole's edge the closed iris's rim and glow reach.
  static constexpr float kOpenRim = 0.65f;
  /// The Minus list of the last set-up (for tests and diagnostics).
  const terrain::ShapeList& LastHoles() const { return lastMinus_; }

 private:
  void DrawCircleHoles(vec3 quadPosition, const std::vector<vec2>& holesPos, float radius);
  /// Keeps `box` (a hole's extent) grown by kOpenRim when it lies wholly on the quad.
  void KeepHoleBox(WorldBox box);
  /// Sends the quad and the holes to initMat and runs it over diaphragmRT.
  void DrawField(const terrain::ShapeList& minus);
  void SetDistance(float d);
  void SetFade(float f);
  bool ReducedMotion() const;

  float distance_ = 10.0f;
  float fade_ = 1.0f;
  terrain::ShapeList lastMinus_;
  std::vector<WorldBox> holeBoxes_;
};

}  // namespace sb::presentation
