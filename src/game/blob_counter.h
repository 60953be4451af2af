#pragma once
// BlobCounter: the Descent level's counter in the world, near the bottom of
// the shaft: the paired blue blobs so far and the number that wins, as two
// world texts. Only the Descent goal calls it. While the camera is above or
// below its place, the counter rides along the nearer edge of the view, so
// that it is on screen all through the level.

#include <cstdint>

#include "platform/scene/component.h"

namespace sb::platform {
class Node;
class TextRenderer;
}  // namespace sb::platform

namespace sb::game {

class BlobCounter : public platform::ComponentOf<BlobCounter> {
 public:
  /// The current count.
  platform::TextRenderer* currentNbTxt = nullptr;
  /// The target count.
  platform::TextRenderer* targetNbTxt = nullptr;
  /// Height of the counter above the level's cameraYMin, level units.
  float counterOffset = 0.0f;
  /// The counter's own node, taken at creation.
  platform::Node* trans = nullptr;
  /// Its place: level position (0, placeY).
  float placeY = 0.0f;

  void Awake() override;
  /// Keeps the counter inside the main camera's view (see the file comment).
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// Places the counter at level position (0, counterOffset + posY, 0),
  /// shows `nbTarget` as the target and "0" as the current count.
  void Init(int32_t nbTarget, float posY);
  /// Shows `currentNb` as the current count.
  void UpdateCounter(int32_t currentNb);
};

}  // namespace sb::game
