/*
 * Guides the finger along recorded strokes, one at a time. Play copies the manager's arrays and
 * SetStroke caches the current stroke's lines, dot and points; WaitAndPlay later shows the object
 * and sets strokeActive, which lets Update read touches. Update passes a running trace to
 * AdvanceTrace, which carves and then either trims the stroke in UpdateStroke or moves to the next
 * one. The fields oldPositions, index and strokeActive carry the progress from frame to frame.
 */
#include "hints/hint_player.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "geometry/geometry_helper.h"
#include "hints/hint_manager.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "terrain/sdf_read_write.h"

namespace sb::hints {
namespace {

platform::LineRenderer* LineOf(platform::Node* strokeObject, const char* child) {
  platform::Node* n = strokeObject != nullptr ? strokeObject->FindChild(child) : nullptr;
  return n != nullptr ? n->GetComponent<platform::LineRenderer>() : nullptr;
}

vec2 XY(vec3 p) { return vec2(p.x, p.y); }

}  // namespace

void HintPlayer::Awake() {
  cam = platform::Camera::Main();
  camZPos = cam != nullptr ? cam->node().WorldPosition().z : 0.0f;
  if (cam == nullptr) std::fprintf(stderr, "hints: HintPlayer found no main camera; hints cannot be traced\n");
}

void HintPlayer::Play() {
  // 1.
  strokesGO = hintManager != nullptr ? hintManager->strokesGO : std::vector<platform::Node*>{};
  nbStrokes = static_cast<int>(strokesGO.size());
  delays = hintManager != nullptr ? hintManager->waitTimes : std::vector<float>{};
  // 2.
  strokeActive = false;
  index = 0;
  // A level without a hint (or with a stroke missing from its slots) has
  // nothing to show; the playback stays idle instead of reaching into
  // objects that are not there.
  const bool complete =
      nbStrokes > 0 && static_cast<int>(delays.size()) == nbStrokes &&
      std::none_of(strokesGO.begin(), strokesGO.end(), [](platform::Node* s) { return s == nullptr; });
  // One missing slot disables the whole hint. Returning before SetStroke keeps a nullptr entry
  // from being dereferenced there.
  if (!complete) {
    nbStrokes = 0;
    strokesGO.clear();
    return;
  }
  // 3.
  SetStroke(0);
  WaitAndPlay(delays[0]);
}

void HintPlayer::Stop() {
  strokeActive = false;
  StopAllRoutines();
}

// The index must lie within strokesGO and its entry must not be null; Play has checked the entries
// before the first call, and AdvanceTrace stays below nbStrokes.
void HintPlayer::SetStroke(int ind) {
  platform::Node* stroke = strokesGO[static_cast<size_t>(ind)];
  lineR1 = LineOf(stroke, "LR1");
  lineR2 = LineOf(stroke, "LR2");
  startDotTrans = stroke->FindChild("Dot");
  oldPositions = lineR2 != nullptr ? lineR2->positions() : std::vector<vec3>{};
}

void HintPlayer::WaitAndPlay(float delay) {
  platform::Routine routine;
  if (delay > 0.0f) routine.WaitSeconds(delay);
  // index and lineR2 are read when the routine runs, not when it is queued, so SetStroke must come
  // before this call.
  routine.Then([this] {
    if (physicsManager != nullptr) physicsManager->simulate = false;
    strokesGO[static_cast<size_t>(index)]->SetActive(true);
    strokeActive = true;
    if (lineR2 != nullptr && lineR2->positionCount() > 0) {
      const vec3 start = lineR2->positions().front();
      engine().sounds().EmitAt(SoundCue::HintStroke, vec2(start.x, start.y));
    } else {
      engine().sounds().Emit(SoundCue::HintStroke);
    }
  });
  StartRoutine(std::move(routine));
}

void HintPlayer::Update() {
  // 1.
  if (!strokeActive) return;
  // 2.
  platform::Input& input = engine().input();
  if (input.TouchCount() == 0) {
    digActive = false;
    return;
  }
  // 3.
  if (cam == nullptr) return;
  const platform::Touch& touch = input.GetTouch(0);
  // The depth is the distance from the camera to the plane z = 0, where the stroke points lie: 10
  // for a camera at z = -10.
  const vec3 w = cam->ScreenToWorldPoint(vec3(touch.position.x, touch.position.y, -camZPos));
  newTouchPos = vec2(w.x, w.y);
  // 4.
  switch (touch.phase) {
    case platform::TouchPhase::Began: {
      if (startDotTrans == nullptr) break;
      const vec2 start = XY(startDotTrans->WorldPosition());
      if (Length(newTouchPos - start) < kStartRadius) {
        digActive = true;
        Carve(start, start);
      }
      break;
    }
    case platform::TouchPhase::Ended:
    case platform::TouchPhase::Canceled:
      digActive = false;
      break;
    case platform::TouchPhase::Moved:
    case platform::TouchPhase::Stationary:
      if (digActive) AdvanceTrace();
      break;
  }
  // 5. (A trace that finished the last stroke has cleared strokeActive; the
  // finger's position is kept all the same for the next stroke.)
  oldTouchPos = newTouchPos;
}

void HintPlayer::AdvanceTrace() {
  const std::vector<vec3>& P = oldPositions;
  const int last = static_cast<int>(P.size()) - 1;
  // 1.
  if (last < 1) return;
  // 2.
  int k = 0;
  const vec2 move = newTouchPos - oldTouchPos;
  const bool moved = Dot(move, move) > kStillFingerThreshold;
  while (true) {
    const vec2 a = XY(P[static_cast<size_t>(k)]);
    const vec2 b = XY(P[static_cast<size_t>(k) + 1]);
    float dist;
    if (moved) {
      // The whole path of the finger since the last frame is measured, so a fast swipe still
      // counts for segments it crossed between two frames. A still finger has no path to speak of
      // and is measured as a point.
      dist = geometry::GeometryHelper::GetDistanceBetweenSegments(oldTouchPos, newTouchPos, a, b);
    } else {
      dist = Length(newTouchPos - geometry::GeometryHelper::GetClosestPointOnEdge(newTouchPos, a, b));
    }
    const vec2 mid = (a + b) / 2.0f;
    if (!(dist < kTraceTolerance)) break;
    // For a segment from (0, 0) to (2, 0) mid is (1, 0): a finger at x = 1.5 gives 0.5 and passes,
    // one at x = 0.5 gives -0.5 and stops the walk.
    if (!(Dot(newTouchPos - mid, b - mid) > 0.0f)) break;
    ++k;
    if (k >= last) break;
  }
  // 3.
  if (k == 0) return;
  // 4. One straight carve from the current start point to the farthest
  // point reached.
  Carve(XY(P[0]), XY(P[static_cast<size_t>(k)]));
  // 5.
  if (k == last) {
    // This and the physics flag are set before WaitAndPlay because a next stroke without delay is
    // shown at once, pausing the physics and setting strokeActive again; changing them afterwards
    // would undo that.
    strokeActive = false;
    strokesGO[static_cast<size_t>(index)]->SetActive(false);
    if (physicsManager != nullptr) physicsManager->simulate = true;
    if (index < nbStrokes - 1) {
      index = index + 1;
      SetStroke(index);
      WaitAndPlay(delays[static_cast<size_t>(index)]);
    }
    return;
  }
  // 6.
  UpdateStroke(k);
}

// With five points and indexEndPoint 2, points 2, 3 and 4 remain. AdvanceTrace calls this with an
// index below the last, so at least two points are left to trace.
void HintPlayer::UpdateStroke(int indexEndPoint) {
  // 1.
  std::vector<vec3> Q(oldPositions.begin() + indexEndPoint, oldPositions.end());
  // 2.
  std::vector<vec3> reversed(Q.rbegin(), Q.rend());
  if (lineR1 != nullptr) {
    lineR1->SetPositionCount(static_cast<int>(reversed.size()));
    lineR1->SetPositions(reversed);
  }
  if (lineR2 != nullptr) {
    lineR2->SetPositionCount(static_cast<int>(Q.size()));
    lineR2->SetPositions(Q);
  }
  // 3.
  if (startDotTrans != nullptr && !Q.empty()) startDotTrans->SetWorldPosition(Q[0]);
  // 4.
  oldPositions = std::move(Q);
}

void HintPlayer::Carve(vec2 from, vec2 to) {
  if (sdfReadWrite == nullptr) return;
  sdfReadWrite->UpdateTEX(from, to);
  sdfReadWrite->UpdateDataSand(from, to);
}

}  // namespace sb::hints
