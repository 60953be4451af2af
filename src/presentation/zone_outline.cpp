#include "presentation/zone_outline.h"

#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"

namespace sb::presentation {

void ZoneOutline::Start() {
  const platform::Node* parent = node().parent();
  if (!zoneColor || parent == nullptr) return;
  int index = -1;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    if (parent->Child(i) == &node()) index = i;
  }
  const std::optional<ElementColor> color = zoneColor(index);
  if (!color) return;
  const size_t slot = static_cast<size_t>(*color);
  if (slot >= colorMats.size() || colorMats[slot] == nullptr) return;
  if (auto* line = node().GetComponent<platform::LineRenderer>()) line->material = colorMats[slot];
}

}  // namespace sb::presentation
