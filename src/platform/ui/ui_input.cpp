// Interface touches, handled once per frame right after the input is read:
//   1. buttons already held follow their finger: lifted inside gives a
//      click, lifted outside or cancelled gives nothing;
//   2. each touch that began this frame is tested against the shown
//      controls (buttons that are interactable, images that block touches)
//      from the top-most down; the first hit claims the finger and presses
//      the button;
//   3. the callbacks fire (clicks, then presses), each only if its button is
//      still running: an earlier callback may have switched it off.

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"

namespace sb::platform {
namespace {

struct Target {
  Component* control;  // a UiButton or a blocking UiImage
  Canvas* canvas;
  UiFrame frame;
};

void CollectTargets(Canvas& canvas, const Node& node, const UiFrame& frame, std::vector<Target>* out) {
  for (const auto& c : node.components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* b = dynamic_cast<UiButton*>(c.get()); b != nullptr && b->interactable) {
      out->push_back({b, &canvas, frame});
    } else if (auto* img = dynamic_cast<UiImage*>(c.get()); img != nullptr && img->blocksTouches) {
      out->push_back({img, &canvas, frame});
    }
  }
  for (const auto& child : node.children()) {
    if (child->activeSelf()) CollectTargets(canvas, *child, ChildFrame(frame, *child), out);
  }
}

bool Inside(const Canvas& canvas, const UiFrame& frame, vec2 pixels) {
  return frame.rect.Contains(frame.CanvasToLocal(canvas.ScreenToCanvas(pixels)));
}

}  // namespace

void ProcessInterfaceInput(Scene& scene, Input& input) {
  struct Event {
    UiButton* button;
    bool click;
  };
  std::vector<Event> events;

  // 1. held buttons
  std::vector<UiButton*> held;
  scene.ForEachRunning<UiButton>([&](UiButton& b) {
    if (b.pressed()) held.push_back(&b);
  });
  for (UiButton* b : held) {
    const Touch* t = nullptr;
    for (const Touch& x : input.allTouches()) {
      if (x.fingerId == b->finger_) t = &x;
    }
    std::optional<UiFrame> frame = ComputeFrame(b->node());
    Canvas* canvas = FindCanvas(b->node());
    bool inside = t != nullptr && frame && canvas && Inside(*canvas, *frame, t->position);
    if (t == nullptr || t->phase == TouchPhase::Canceled) {
      b->finger_ = -1;
    } else if (t->phase == TouchPhase::Ended) {
      b->finger_ = -1;
      if (inside) events.push_back({b, true});
    } else {
      b->inside_ = inside;
    }
  }

  // 2. new touches
  bool anyBegan = false;
  for (const Touch& t : input.touches()) anyBegan = anyBegan || t.phase == TouchPhase::Began;
  if (anyBegan) {
    std::vector<Canvas*> canvases;
    scene.ForEachRunning<Canvas>([&](Canvas& c) { canvases.push_back(&c); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Target> targets;
    for (Canvas* c : canvases) CollectTargets(*c, c->node(), c->RootFrame(), &targets);
    std::vector<Touch> began;
    for (const Touch& t : input.touches()) {
      if (t.phase == TouchPhase::Began) began.push_back(t);
    }
    for (const Touch& t : began) {
      for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!Inside(*it->canvas, it->frame, t.position)) continue;
        input.Claim(t.fingerId);
        if (auto* b = dynamic_cast<UiButton*>(it->control)) {
          b->finger_ = t.fingerId;
          b->inside_ = true;
          events.push_back({b, false});
        }
        break;
      }
    }
  }

  // 3. callbacks: releases first, then presses, in touch order
  std::stable_partition(events.begin(), events.end(), [](const Event& e) { return e.click; });
  for (const Event& e : events) {
    if (e.button->destroyed() || !e.button->IsActiveAndEnabled()) continue;
    std::function<void()> fn = e.click ? e.button->onClick : e.button->onPress;
    if (fn) fn();
  }
}

}  // namespace sb::platform
