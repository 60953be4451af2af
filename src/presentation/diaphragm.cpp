// The iris at a victory.
//
// Set-up (at the win, while the iris is still hidden): the quad moves to the
// level's place, the holes go into a Minus shape list (circles for the pink
// blobs, polygons for the Fit zones), and one run of the init material over
// the iris target leaves a distance field of the holes in it, negative
// inside them (the material starts from "filled" and keeps its own "_range"
// and Plus lists). The display material then covers the level wherever that
// field is above "_distance"; ClosingCRT drives "_distance" frame by frame.

#include "presentation/diaphragm.h"

#include <cstdio>

#include "level/level_manager.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/scene/node.h"
#include "terrain/shape_lists.h"

namespace sb::presentation {
namespace {

/// Distance that leaves the level uncovered at the start of part 1.
constexpr float kOpenDistance = 10.0f;
/// Distance of part 1's end: a rim of this width around every hole.
constexpr float kRimDistance = 0.5f;

}  // namespace

void Diaphragm::SetDiaphragmReach(const std::vector<vec2>& holesPos) {
  DrawCircleHoles(vec3(0.0f), holesPos, 1.0f);
  distMin = -1.0f;
}

void Diaphragm::SetDiaphragmDescent(const std::vector<vec2>& holesPos) {
  const auto& data = level::LevelManager::data;
  const float yMin = data != nullptr ? data->cameraYMin : 0.0f;
  DrawCircleHoles(vec3(0.0f, yMin, 0.0f), holesPos, 2.5f);
  distMin = -2.5f;
}

void Diaphragm::SetDiaphragmFit(const std::vector<std::vector<vec2>>& polys) {
  if (quadTrans != nullptr) quadTrans->localPosition = vec3(0.0f);
  terrain::ShapeList minus;
  holeBoxes_.clear();
  for (const auto& poly : polys) {
    if (!poly.empty()) {
      WorldBox box{poly.front(), poly.front()};
      for (vec2 p : poly) box = {glm::min(box.min, p), glm::max(box.max, p)};
      KeepHoleBox(box);
    }
    std::vector<vec3> points;
    points.reserve(poly.size());
    for (vec2 p : poly) points.emplace_back(p.x, p.y, 0.0f);
    if (!minus.AddPolygon(points)) {
      std::fprintf(stderr, "diaphragm: more zones or zone points than the iris holds; the rest stay covered\n");
      break;
    }
  }
  DrawField(minus);
  distMin = -1.0f;
}

void Diaphragm::DrawCircleHoles(vec3 quadPosition, const std::vector<vec2>& holesPos, float radius) {
  if (quadTrans != nullptr) quadTrans->localPosition = quadPosition;
  terrain::ShapeList minus;
  holeBoxes_.clear();
  for (vec2 p : holesPos) {
    KeepHoleBox({p - vec2(radius), p + vec2(radius)});
    if (!minus.AddCircle(vec4(p.x, p.y, radius, radius))) {
      std::fprintf(stderr, "diaphragm: more than %d holes; the rest stay covered\n", terrain::kMaxShapes);
      break;
    }
  }
  DrawField(minus);
}

void Diaphragm::KeepHoleBox(WorldBox box) {
  box = {box.min - vec2(kOpenRim), box.max + vec2(kOpenRim)};
  if (quadTrans != nullptr) {
    // The field covers the quad only: a hole outside it stays covered, and
    // one that its edge cuts shows cut wherever the camera goes.
    const vec2 centre(quadTrans->WorldPosition());
    const vec2 half = vec2(quadTrans->localScale) * 0.5f;
    if (box.min.x < centre.x - half.x || box.max.x > centre.x + half.x || box.min.y < centre.y - half.y ||
        box.max.y > centre.y + half.y) {
      return;
    }
  }
  holeBoxes_.push_back(box);
}

void Diaphragm::DrawField(const terrain::ShapeList& minus) {
  lastMinus_ = minus;
  if (initMat == nullptr) return;
  vec3 pos = quadTrans != nullptr ? quadTrans->WorldPosition() : vec3(0.0f);
  vec3 scale = quadTrans != nullptr ? quadTrans->localScale : vec3(1.0f);
  initMat->SetVector("_posScale", vec4(pos.x, pos.y, scale.x, scale.y));
  terrain::SetMinusParameters(*initMat, minus);
  platform::Gpu* gpu = engine().gpu();
  if (gpu != nullptr && diaphragmRT != nullptr) gpu->Blit(*initMat, *diaphragmRT);
}

bool Diaphragm::ReducedMotion() const { return engine().motion().Reduced(); }

void Diaphragm::AnimatePart1() {
  node().SetActive(true);
  engine().sounds().Emit(SoundCue::Iris);
  if (!ReducedMotion()) {
    SetFade(1.0f);
    ClosingCRT(kOpenDistance, kRimDistance, dureeAnim_Part1, false);
    return;
  }
  // The rim at once, faded in.
  StopAllRoutines();
  SetDistance(kRimDistance);
  SetFade(0.0f);
  float t = 0.0f;
  StartRoutine(platform::Routine().Loop([this, t]() mutable {
    t += engine().time().deltaTime;
    SetFade(Clamp01(t / kFadeSeconds));
    return t < kFadeSeconds;
  }));
}

void Diaphragm::AnimatePart2() {
  engine().sounds().Emit(SoundCue::Iris);
  if (!ReducedMotion()) {
    ClosingCRT(kRimDistance, distMin, dureeAnim_Part2, true);
    return;
  }
  SetFade(1.0f);
  ClosingCRT(distMin, distMin, dureeAnim_Part2, true);
}

void Diaphragm::ClosingCRT(float dist1, float dist2, float duree, bool turnOff) {
  auto finish = [this, dist2, turnOff] {
    SetDistance(dist2);
    if (turnOff) node().SetActive(false);
  };
  // A hidden iris runs no routines: it takes its end state at once.
  if (!IsActiveAndEnabled()) {
    finish();
    return;
  }
  StopAllRoutines();
  float t = 0.0f;
  StartRoutine(platform::Routine().Loop([this, dist1, dist2, duree, t, finish]() mutable {
    if (!(t < duree)) {
      finish();
      return false;
    }
    SetDistance(dist1 + (dist2 - dist1) * Clamp01(t / duree));
    t += engine().time().deltaTime;
    return true;
  }));
}

void Diaphragm::SetDistance(float d) {
  distance_ = d;
  if (displayMat != nullptr) displayMat->SetFloat("_distance", d);
}

void Diaphragm::SetFade(float f) {
  fade_ = f;
  if (displayMat != nullptr) displayMat->SetFloat("_Fade", f);
}

bool Diaphragm::Visible() const { return node().ActiveInHierarchy(); }

float Diaphragm::Distance() const { return distance_; }

}  // namespace sb::presentation
