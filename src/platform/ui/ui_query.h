#pragma once
// What the interface shows, for the headless runner, tests and bug reports:
// every shown control (button, text, image) of every running canvas, in
// drawing order, with its rectangle and its text.

#include <string>
#include <vector>

#include "platform/ui/ui_element.h"

namespace sb::platform {

class Scene;

struct UiControlInfo {
  const Node* node = nullptr;
  std::string name;
  /// "button", "text" or "image" (a node with several has one entry each).
  std::string kind;
  /// The text shown (texts only).
  std::string text;
  /// Bounds in canvas units.
  UiRect canvasRect;
};

std::vector<UiControlInfo> DescribeInterface(const Scene& scene);

}  // namespace sb::platform
