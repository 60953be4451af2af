#pragma once
// Game_Fit: the goal of Fit levels. Every coloured blob must rest inside a
// target zone of its own colour (grey blobs are ignored).
//
// When enabled: the zones are read from the level tree's "Zones" group
// (Polygon zones in level coordinates, Composite zones as path 0 exactly as
// stored) and drawn, one copy of the authored line template per zone under
// a runtime node "Zones" (material lRMats[0] for blue zones, lRMats[1] for
// the others). Each frame while running: when every blob is placed, the
// check is confirmed 0.25 s of game time later by a routine on the goal; if
// it still holds, the iris gets the zones and the victory is reported,
// otherwise checking resumes the next frame. A blob that only passes through
// its zone does not win. Switching the goal off (a reset) destroys the
// outlines and cancels a pending confirmation.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::physics {
class Blob;
}
namespace sb::platform {
class Material;
class Node;
}  // namespace sb::platform
namespace sb::presentation {
class Diaphragm;
}

namespace sb::level {
class LevelNode;
}

namespace sb::game {

class GameManager;

/// Seconds between a Fit check that holds and its confirmation.
inline constexpr float kFitConfirmationDelay = 0.25f;

class Game_Fit : public platform::ComponentOf<Game_Fit> {
 public:
  GameManager* gameManager = nullptr;
  presentation::Diaphragm* diaphragm = nullptr;
  /// The zones in the order read, each a closed polygon in level coordinates.
  std::vector<std::vector<vec2>> zones;
  /// Colour of each zone (same index as zones).
  std::vector<ElementColor> zonesColor;
  /// The runtime node "Zones" holding the outlines (nullptr when none).
  platform::Node* zoneParentTrans = nullptr;
  /// Root of the level tree.
  std::shared_ptr<const level::LevelNode> levelGOTrans;
  /// The outline template (authored): a LineRenderer node, copied per zone;
  /// each direct child of it must carry a LineRenderer too.
  platform::Node* lineRend = nullptr;
  /// Outline materials: [0] blue zones, [1] zones of any other colour.
  std::array<std::shared_ptr<platform::Material>, 2> lRMats;
  /// The world's blob list, taken when enabled.
  std::vector<physics::Blob*> blobs;
  /// Checking each frame; false while confirming and after the victory.
  bool running = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  /// Reads zones and zonesColor from levelGOTrans's "Zones" group.
  void GenerateZonesFromGO();
  /// Builds the "Zones" node and one outline per zone.
  void DrawZones();
  /// Every blob that is not grey lies inside a zone of its colour.
  bool CheckBlobsInZone() const;

 private:
  /// Emits the "zone filled" sound for each zone that has just come to hold
  /// a blob of its colour (zones already holding one when the goal starts
  /// are silent). Reads the world only.
  void SoundFilledZones();
  std::vector<uint8_t> zoneFilled_;
  bool zonesSeen_ = false;
};

}  // namespace sb::game
