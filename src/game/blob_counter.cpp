#include "game/blob_counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"

namespace sb::game {

void BlobCounter::Awake() { trans = &node(); }

void BlobCounter::OnCloned(const platform::CloneMap& map) {
  currentNbTxt = map.Map(currentNbTxt);
  targetNbTxt = map.Map(targetNbTxt);
}

void BlobCounter::Init(int32_t nbTarget, float posY) {
  // The counter may be set up while its node is still switched off (before
  // its creation step ran): it is its own node all the same.
  platform::Node* self = trans != nullptr ? trans : &node();
  placeY = counterOffset + posY;
  self->SetWorldPosition(vec3(0.0f, placeY, 0.0f));
  if (targetNbTxt != nullptr) targetNbTxt->text = std::to_string(nbTarget);
  if (currentNbTxt != nullptr) currentNbTxt->text = std::to_string(0);  // "0"
}

void BlobCounter::Update() {
  const platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr || trans == nullptr) return;
  // The view's half height on the plane z = 0, below the row of buttons and
  // above the bottom edge by the counter's own size.
  constexpr float kBelowTop = 2.2f, kAboveBottom = 1.4f;
  const vec3 eye = cam->node().WorldPosition();
  const float half = std::abs(eye.z) * std::tan(0.5f * cam->fieldOfView * 0.017453292f);
  const float y = std::clamp(placeY, eye.y - half + kAboveBottom, eye.y + half - kBelowTop);
  trans->SetWorldPosition(vec3(0.0f, y, 0.0f));
}

void BlobCounter::UpdateCounter(int32_t currentNb) {
  if (currentNbTxt != nullptr) currentNbTxt->text = std::to_string(currentNb);
}

}  // namespace sb::game
