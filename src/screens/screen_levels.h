#pragma once
// ScreenLevels: the level grid, opened from the start screen. One cell per
// catalogue level, numbered as the game numbers them (1, 2, ...), each with
// its goal's icon; the levels up to the stored one are open, the rest show
// a lock and take no touch. Each time it is shown it reads the stored level
// again. Choosing an open cell asks the controller to play that level (the
// stored level itself is ordinary play, an earlier one a replay); Back
// returns to the start screen. The controls are bound by the scene builder.

#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {
class Node;
class UiButton;
class UiImage;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

class ScreenLevels : public platform::ComponentOf<ScreenLevels> {
 public:
  struct Cell {
    int level = 0;
    platform::UiButton* button = nullptr;
    platform::UiImage* background = nullptr;
    platform::UiText* number = nullptr;
    platform::Node* goalIcon = nullptr;
    platform::Node* lockIcon = nullptr;
  };
  std::vector<Cell> cells;
  /// Background colours of open and locked cells.
  vec4 openColor{1.0f};
  vec4 lockedColor{0.5f};

  void OnEnable() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// Open cells for a stored level: levels 1 up to it.
  static bool IsOpen(int level, int storedLevel) { return level >= 1 && level <= storedLevel; }
  /// The number of open cells now (for the runner's state and tests).
  int OpenCount() const;
};

}  // namespace sb::screens
