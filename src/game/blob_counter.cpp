#include "game/blob_counter.h"

#include <string>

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
  self->SetWorldPosition(vec3(0.0f, counterOffset + posY, 0.0f));
  if (targetNbTxt != nullptr) targetNbTxt->text = std::to_string(nbTarget);
  if (currentNbTxt != nullptr) currentNbTxt->text = std::to_string(0);  // "0"
}

void BlobCounter::UpdateCounter(int32_t currentNb) {
  if (currentNbTxt != nullptr) currentNbTxt->text = std::to_string(currentNb);
}

}  // namespace sb::game
