/*
 * Lists the controls by walking each running canvas from its root, carrying the frame down so that
 * bounds come from the same ChildFrame chain as touch handling. A node's own entries precede its
 * children's, and an inactive child drops its whole subtree.
 */
#include "platform/ui/ui_query.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"

namespace sb::platform {
namespace {

void Walk(const Node& node, const UiFrame& frame, std::vector<UiControlInfo>* out) {
  for (const auto& c : node.components()) {
    if (!c->IsActiveAndEnabled()) continue;
    // Filled before the kind is known; components of other types are skipped below without an
    // entry.
    UiControlInfo info{&node, node.name, "", "", frame.CanvasBounds()};
    if (dynamic_cast<UiButton*>(c.get())) {
      info.kind = "button";
    } else if (auto* t = dynamic_cast<UiText*>(c.get())) {
      info.kind = "text";
      info.text = t->text;
    } else if (dynamic_cast<UiImage*>(c.get())) {
      info.kind = "image";
    } else {
      continue;
    }
    out->push_back(std::move(info));
  }
  for (const auto& child : node.children()) {
    if (child->activeSelf()) Walk(*child, ChildFrame(frame, *child), out);
  }
}

}  // namespace

std::vector<UiControlInfo> DescribeInterface(const Scene& scene) {
  std::vector<Canvas*> canvases;
  scene.ForEachRunning<Canvas>([&](Canvas& c) { canvases.push_back(&c); });
  // Stable, so canvases with equal sortingOrder stay in the order the scene visits them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiControlInfo> out;
  for (Canvas* c : canvases) Walk(c->node(), c->RootFrame(), &out);
  return out;
}

}  // namespace sb::platform
