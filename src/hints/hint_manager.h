#pragma once
// HintManager: the hint data of the current level. At every level start,
// restart and skip (Reset) it reads the recorded strokes of the level tree's
// "Hint" group and builds one hidden stroke object per stroke from the
// authored stroke template, under a runtime node "Strokes" of its own:
//
//   stroke object (a copy of strokeTemplate)
//     "LR1"    LineRenderer: the stroke's points, last point first
//     "LR2"    LineRenderer: the stroke's points in recorded order
//     "Dot"    marker at the first point
//     "Arrow"  marker at the last point, its up direction (0, 1, 0) turned
//              along the last segment
//
// The objects are stored by their StrokeData.strokeIndex, not by their
// order in the tree; an inactive child of "Hint" takes no slot. Every point
// is read with z = 0. Descent levels have no hint and build nothing.
//
// The stroke arrays always describe live stroke objects: when Reset destroys
// the previous "Strokes" node it empties them too, so a level without a hint
// leaves no pointers to destroyed objects behind (the playback then has
// nothing to play).

#include <memory>
#include <vector>

#include "platform/scene/component.h"

namespace sb::level {
class LevelNode;
}
namespace sb::platform {
class Node;
}

namespace sb::hints {

class HintPlayer;

class HintManager : public platform::ComponentOf<HintManager> {
 public:
  /// The playback (authored link).
  HintPlayer* hintPlayer = nullptr;
  /// The stroke objects of the current level, indexed by strokeIndex.
  std::vector<platform::Node*> strokesGO;
  /// Seconds before each stroke is shown, indexed by strokeIndex.
  std::vector<float> waitTimes;
  /// The template every stroke object is copied from (authored; children
  /// "LR1", "LR2", "Dot", "Arrow").
  platform::Node* strokeTemplate = nullptr;
  /// Root of the current level's tree.
  std::shared_ptr<const level::LevelNode> levelGOTrans;
  /// The runtime node "Strokes" holding the stroke objects (nullptr before
  /// the first level with a hint).
  platform::Node* strokesParentTrans = nullptr;

  /// Stops the playback, destroys the previous stroke objects and builds
  /// those of the current level (LevelManager::data).
  void Reset();
  /// Builds the stroke objects from levelGOTrans's "Hint" group.
  void GenerateHintFromGO();
  /// Starts the playback (HintPlayer::Play).
  void StartHint();
  /// Stops the playback: no stroke traceable, pending delays cancelled.
  void StopHint();
};

}  // namespace sb::hints
