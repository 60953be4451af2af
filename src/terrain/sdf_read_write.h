#pragma once
// SDF_ReadWrite: the terrain store. It owns the sand and rock signed distance
// fields twice: as GPU render targets (drawn by the init shaders, carved by
// the update shaders, shown by the foreground material) and as CPU copies of
// the same texels (sampled by the physics). The CPU copies are filled by one
// read-back two frames after each reset; from then on every carve is applied
// to both copies by the same rule, and the copies are never read back again.
//
// Texel encoding (GPU and CPU alike), for a triple (d, gx, gy) with d > 0
// inside the material:
//   R = round(clamp01((d / range + 1) * 0.5) * 255)
//   G = round(clamp01((gx + 1) * 0.5) * 255), B likewise with gy, A = 255
// Texel (i, j): column i from the left, row j from the bottom, element
// i + j * width of the CPU array.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/cpu_texture.h"
#include "platform/gpu/material.h"
#include "platform/gpu/texture.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/math.h"

namespace sb::game {
class LevelNode;
}

namespace sb::terrain {

class SDF_Manager;

class SDF_ReadWrite : public platform::ComponentOf<SDF_ReadWrite> {
 public:
  // Authored links and values (set by the scene builder).
  SDF_Manager* sdfManager = nullptr;
  std::shared_ptr<platform::Material> initMat_Sand;
  std::shared_ptr<platform::Material> initMat_Rock;
  /// [0] dot material (a disc), [1] segment material (a capsule).
  std::array<std::shared_ptr<platform::Material>, 2> updateMats;

  // Copied from the manager and the camera at creation.
  platform::Node* quadTrans = nullptr;
  float digRadius = 0.0f;  // world units
  float range = 0.0f;      // world units
  platform::Camera* mainCamera = nullptr;
  float cameraZPos = 0.0f;

  // Taken at each reset.
  vec2 quadScale{0.0f};   // world units
  vec2 quadCenter{0.0f};  // world units
  std::shared_ptr<platform::RenderTarget> rT_Sand;
  std::shared_ptr<platform::RenderTarget> rT_Rock;
  const game::LevelNode* elementsParentTrans = nullptr;

  // Digging input.
  platform::TouchPhase touchPhase = platform::TouchPhase::Ended;
  float minimalMoveDistance = 0.1f;  // world units
  vec2 currentTouchPoint{0.0f};
  vec2 previousTouchPoint{0.0f};

  // CPU copies.
  bool initialized = false;
  std::shared_ptr<platform::CpuTexture> texCopySand;
  std::shared_ptr<platform::CpuTexture> texCopyRock;
  uint32_t* dataSand = nullptr;  // texels of texCopySand
  uint32_t* dataRock = nullptr;  // texels of texCopyRock
  int texSandSizeX = 0, texSandSizeY = 0;
  int texRockSizeX = 0, texRockSizeY = 0;

  /// Sand sample at a world point: (distance, gx, gy), distance positive
  /// inside the sand, gradient pointing into it (not renormalised); (0, 0, 0)
  /// until the CPU copy is filled. The point must lie strictly more than 0.5
  /// world units inside every edge of the quad.
  vec3 GetSandSDFValuesAtPoint(vec2 pos) const;
  /// The same on the rock field.
  vec3 GetRockSDFValuesAtPoint(vec2 pos) const;
};

}  // namespace sb::terrain
