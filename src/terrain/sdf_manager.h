#pragma once
// SDF_Manager: sets the terrain up for each level and holds the digging
// switch. At each reset it places and sizes the terrain quad for the level's
// game type, picks the pair of render targets of that size, configures the
// foreground material, and then has the terrain store (SDF_ReadWrite) rebuild
// its fields. In Descent levels it keeps the camera position in the
// foreground material up to date every frame.
//
// Level geometry by game type:
//                  Descent            Reach and Fit
//   quadPos        (0, -24, 0.01)     (0, 0, 0.01)
//   quadScale      (8, 64, 1)         (8, 16, 1)
//   targets        entry 1            entry 0
//   "_SandTex"     tiling (2, 16)     tiling (2, 4)     (a 4 x 4 unit tile)
//   "_RockTex"     tiling (3, 12)     tiling (3, 3)     (8/3 x 16/3 units)

#include <array>
#include <memory>

#include "platform/gpu/material.h"
#include "platform/gpu/texture.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::terrain {

class SDF_ReadWrite;

class SDF_Manager : public platform::ComponentOf<SDF_Manager> {
 public:
  // Authored (set by the scene builder before the node goes active).
  /// The foreground material, drawn on the quad.
  std::shared_ptr<platform::Material> mainMat;
  /// The interior material (the deep cells, foreground_cells.h): given the
  /// same tiles and parameters as mainMat.
  std::shared_ptr<platform::Material> interiorMat;
  /// The terrain quad: a unit square drawn with mainMat, scaled by its local scale.
  platform::Node* quadTrans = nullptr;
  /// Radius of a dig stroke, world units (about 0.6: a finger-wide channel).
  float digRadius = 0.6f;
  /// Distance range of the texel encoding, world units: distances saturate at +-range.
  float range = 0.5f;
  /// The terrain store.
  SDF_ReadWrite* sdfReadWrite = nullptr;
  /// Digging by touch is allowed; written by the game controller, kept by Reset.
  bool diggingOn = false;

  // Chosen at each reset.
  vec3 quadPos{0.0f};    // world units
  vec3 quadScale{1.0f};  // world units
  /// The main camera's node, taken at creation.
  platform::Node* camTrans = nullptr;
  GameType gameType = GameType::Reach;

  /// Available targets: entry 0 for Reach and Fit (8 x 16 units), entry 1 for
  /// Descent (8 x 64 units). Each must give more than one texel per world unit.
  std::array<std::shared_ptr<platform::RenderTarget>, 2> sand_RTs;
  std::array<std::shared_ptr<platform::RenderTarget>, 2> rock_RTs;
  /// The targets of the current level; read by the store at its reset.
  std::shared_ptr<platform::RenderTarget> rT_Sand;
  std::shared_ptr<platform::RenderTarget> rT_Rock;

  /// Takes the main camera's node.
  void Awake() override;
  /// In Descent levels: "_camPos" follows the camera.
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// gameType from the current level's record, then SetForeground.
  void Init();
  /// Places the quad, chooses the targets and sets the foreground material.
  void SetForeground();
  /// Init, then the store's Reset; for each level start, restart and skip.
  void Reset();
  /// diggingOn = true.
  void WritingOn() { diggingOn = true; }
  /// diggingOn = false.
  void WritingOff() { diggingOn = false; }

 private:
  vec3 CameraPosition() const;
};

}  // namespace sb::terrain
