/*
 * Turns the "Hint" group of the current level tree into hidden stroke objects for the player to
 * show later. Reset stops the playback before it destroys the old objects, then hands the tree to
 * GenerateHintFromGO, which fills strokesGO and waitTimes as parallel arrays. HintPlayer::Play
 * copies both arrays, so after a level change Reset has to run before StartHint.
 */
#include "hints/hint_manager.h"

#include <cassert>
#include <cstddef>

#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "level/level_tree.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::hints {
namespace {

void SetLine(platform::Node& strokeObject, const char* child, const std::vector<vec3>& points) {
  platform::Node* n = strokeObject.FindChild(child);
  platform::LineRenderer* line = n != nullptr ? n->GetComponent<platform::LineRenderer>() : nullptr;
  assert(line != nullptr && "the stroke template needs its LR1 and LR2 lines");
  if (line == nullptr) return;
  line->SetPositionCount(static_cast<int>(points.size()));
  line->SetPositions(points);
}

}  // namespace

void HintManager::Reset() {
  // 1.
  StopHint();
  // 2. The previous stroke objects go, and with them every pointer to them.
  if (strokesParentTrans != nullptr) {
    // The node may already have gone along with something else, so destroyed() is asked first; the
    // pointers are dropped either way.
    if (!strokesParentTrans->destroyed()) node().scene().Destroy(strokesParentTrans);
    strokesParentTrans = nullptr;
    strokesGO.clear();
    waitTimes.clear();
  }
  // 3.
  const auto& data = level::LevelManager::data;
  if (data != nullptr && data->gameType != GameType::Descent && data->initTemplate != nullptr) {
    levelGOTrans = data->initTemplate;
    GenerateHintFromGO();
  }
}

void HintManager::GenerateHintFromGO() {
  // 1.
  if (levelGOTrans == nullptr) return;
  const level::LevelNode* hint = levelGOTrans->FindChild("Hint");
  if (hint == nullptr) return;
  assert(strokeTemplate != nullptr && "the hint manager needs its stroke template");
  if (strokeTemplate == nullptr) return;
  // 2.
  strokesParentTrans = node().CreateChild("Strokes");
  // 3.
  size_t m = 0;
  for (int i = 0; i < hint->ChildCount(); ++i) {
    if (hint->Child(i)->activeSelf) ++m;
  }
  // Both passes must skip the same inactive children, because m sizes the arrays and bounds the
  // slots. A stroke skipped below leaves its slot at nullptr, and HintPlayer::Play then shows
  // nothing of the hint.
  strokesGO.assign(m, nullptr);
  waitTimes.assign(m, 0.0f);
  // 4.
  platform::Scene& scene = node().scene();
  for (int i = 0; i < hint->ChildCount(); ++i) {
    const level::LevelNode& child = *hint->Child(i);
    if (!child.activeSelf) continue;
    // The level files guarantee a stroke record, a line of two points or
    // more and indices 0 to m - 1; a tree made otherwise loses the stroke.
    assert(child.stroke && child.line && "a hint stroke needs its stroke record and line");
    if (!child.stroke || !child.line) continue;
    const int32_t slot = child.stroke->strokeIndex;
    assert(slot >= 0 && static_cast<size_t>(slot) < m && "strokeIndex out of 0 .. m - 1");
    if (slot < 0 || static_cast<size_t>(slot) >= m) continue;
    // 4.1
    waitTimes[static_cast<size_t>(slot)] = child.stroke->timeBeforeStroke;
    // 4.2
    std::vector<vec3> points;
    points.reserve(child.line->size());
    // The x and y are used as written: the transform of the hint child or its group is not
    // applied.
    for (const vec3& p : *child.line) points.emplace_back(p.x, p.y, 0.0f);
    std::vector<vec3> reversed(points.rbegin(), points.rend());
    const size_t n = points.size();
    // 4.3
    platform::Node* stroke = scene.Instantiate(*strokeTemplate, strokesParentTrans);
    // 4.4
    SetLine(*stroke, "LR1", reversed);
    SetLine(*stroke, "LR2", points);
    // 4.5
    if (n > 0) {
      if (platform::Node* dot = stroke->FindChild("Dot")) dot->SetWorldPosition(points[0]);
    }
    // 4.6
    if (platform::Node* arrow = stroke->FindChild("Arrow"); arrow != nullptr && n > 0) {
      if (n >= 2) {
        // The last segment gives the direction: from (0, 0) to (2, 0), d is (2, 0) and the up
        // vector turns 90 degrees clockwise. With a single point the arrow is placed but keeps the
        // rotation it was copied with.
        const vec3 d = points[n - 1] - points[n - 2];
        arrow->SetWorldRotation(FromToRotation(vec3(0.0f, 1.0f, 0.0f), vec3(d.x, d.y, 0.0f)));
      }
      arrow->SetWorldPosition(vec3(points[n - 1].x, points[n - 1].y, 0.0f));
    }
    // 4.7
    stroke->SetActive(false);
    strokesGO[static_cast<size_t>(slot)] = stroke;
  }
}

void HintManager::StartHint() {
  if (hintPlayer != nullptr) hintPlayer->Play();
}

void HintManager::StopHint() {
  if (hintPlayer != nullptr) hintPlayer->Stop();
}

}  // namespace sb::hints
