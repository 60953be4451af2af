#pragma once
// ScreenLevels: the level grid, opened from the start screen. One cell per
// catalogue level, numbered as the game numbers them (1, 2, ...), each with
// its goal's icon; the levels up to the stored one are open, the rest show
// a lock and take no touch. Each time it is shown it reads the stored level
// again. The goals are read when it is first shown (each takes reading the
// level's file), not while the scene is built before the first frame. Choosing an open cell asks the controller to play
// that level (the stored level itself is ordinary play, an earlier one a replay); Back returns to the start screen. The
// controls are bound by the scene builder.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::platform {
class Node;
struct Sprite;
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
    platform::UiImage* goalImage = nullptr;  // on goalIcon; its picture set when the goal is read
    platform::Node* lockIcon = nullptr;
    bool hasGoal = false;  // the level's goal is known (its file reads)
  };
  std::vector<Cell> cells;
  /// A level's goal (nothing when its file does not read), and the goals'
  /// pictures by GameType.
  std::function<std::optional<GameType>(int level)> goalOf;
  std::array<std::shared_ptr<platform::Sprite>, 3> goalIcons;
  /// Background colours of open and locked cells.
  vec4 openColor{1.0f};
  vec4 lockedColor{0.5f};

  void OnEnable() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// Open cells for a stored level: levels 1 up to it.
  static bool IsOpen(int level, int storedLevel) { return level >= 1 && level <= storedLevel; }
  /// The number of open cells now (for the runner's state and tests).
  int OpenCount() const;

 private:
  void ReadGoals();
  bool goalsRead_ = false;
};

}  // namespace sb::screens
