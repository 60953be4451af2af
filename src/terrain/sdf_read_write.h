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
//   G = round(clamp01((gx + 1) * 0.5) * 254), B likewise with gy, A = 255
// (gradient bytes 0 .. 254, zero at 127: texel_encoding.h)
// Texel (i, j): column i from the left, row j from the bottom, element
// i + j * width of the CPU array.
//
// Reset (called by SDF_Manager::Reset after it placed the quad and chose the
// targets), in this order: take the targets and the quad, SetUpdateMat, draw
// sand then rock with the init materials (InitRTWithMat; a field drawn from
// the same values before in the process is written from its kept texels
// instead), initialized = false, new CPU copies of the targets' sizes, then
// WaitAndInitializeData: in the second frame after the reset's frame the
// targets are read back into the copies (and kept for the next reset, the
// sand only when no carve came before) and initialized becomes true. Until then every sample is
// (0, 0, 0) and the CPU carve does nothing (the GPU carve still runs and is
// picked up by the read-back).
//
// Carving (a touch, or the hint playback): UpdateTEX then UpdateDataSand
// with the same two points. Each texel keeps whichever of its stored triple
// and the capsule's triple has the smaller encoded distance: the union of
// the free space dug so far and the new capsule. The rock is never carved.
//
// Digging by touch: while sdfManager->diggingOn, the first touch is read
// each frame; a new touch carves a disc, and a moving touch carves from the
// end of the previous carve once it is more than minimalMoveDistance away.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level_tree.h"
#include "platform/gpu/cpu_texture.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/material.h"
#include "platform/gpu/texture.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/math.h"
#include "terrain/shape_lists.h"

namespace sb::terrain {

class ForegroundCells;
class SDF_Manager;

class SDF_ReadWrite : public platform::ComponentOf<SDF_ReadWrite> {
 public:
  // Authored links and values (set by the scene builder).
  SDF_Manager* sdfManager = nullptr;
  std::shared_ptr<platform::Material> initMat_Sand;
  std::shared_ptr<platform::Material> initMat_Rock;
  /// [0] dot material (a disc), [1] segment material (a capsule).
  std::array<std::shared_ptr<platform::Material>, 2> updateMats;
  /// Where the foreground is drawn (optional): shown whole at each reset,
  /// sorted into cells when the copies are filled, told of every carve.
  ForegroundCells* foregroundCells = nullptr;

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
  const level::LevelNode* elementsParentTrans = nullptr;

  // Digging input.
  platform::TouchPhase touchPhase = platform::TouchPhase::Ended;
  float minimalMoveDistance = 0.1f;  // world units
  vec2 currentTouchPoint{0.0f};
  vec2 previousTouchPoint{0.0f};

  // What has been carved, for the dig sound: the length of every carve
  // since creation (world units; a dab of a new touch counts as
  // kDabLength), the number of carves, and where the last one ended. Only
  // counted, never read by the carving.
  static constexpr float kDabLength = 0.05f;
  double carvedLength = 0.0;
  uint64_t nbCarves = 0;
  vec2 lastCarveEnd{0.0f};

  // CPU copies.
  bool initialized = false;
  std::shared_ptr<platform::CpuTexture> texCopySand;
  std::shared_ptr<platform::CpuTexture> texCopyRock;
  uint32_t* dataSand = nullptr;  // texels of texCopySand
  uint32_t* dataRock = nullptr;  // texels of texCopyRock
  int texSandSizeX = 0, texSandSizeY = 0;
  int texRockSizeX = 0, texRockSizeY = 0;

  // Additions to the touch state: the finger followed, and the frame in
  // which it was last read. A touch whose began phase was not seen (a second
  // finger left alone when the first lifts, or a finger already down when
  // digging is switched on) restarts like a new touch instead of carving a
  // straight line from the end of an earlier stroke.
  int touchFingerId = -1;
  uint64_t touchFrame = 0;

  // The drawn fields are kept for the next reset of the same level (see
  // InitRTWithMat): what each field was drawn from at the last reset, and
  // whether the sand was carved before its read-back.
  std::vector<uint32_t> sandFieldKey, rockFieldKey;
  bool sandCarvedBeforeCopy = false;

  /// Takes the main camera and copies quadTrans, range and digRadius from
  /// sdfManager (wire sdfManager before the node goes active).
  void Awake() override;
  /// While sdfManager->diggingOn: UpdateTouch.
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;

  /// Rebuilds both fields for the current level (see the file comment).
  void Reset();
  /// Fills `mat`'s shape lists from the blocks of category `bBC` and runs all
  /// its passes over `rT` in place. Categories other than Sand and Rock only
  /// set "_posScale" and "_range" and draw nothing. A field drawn from the
  /// same lists, quad, range and size by the same material earlier in the
  /// process (restarting a level, the validator's runs of a level) is not
  /// drawn again: its texels, kept at that read-back when no carve came
  /// before it, are written into `rT`, the same bytes.
  void InitRTWithMat(platform::RenderTarget& rT, platform::Material& mat, level::BuildingBlock::Category bBC);
  /// Every value the init pass reads from `lists`, the quad, the range and
  /// the target's size, bit for bit: equal keys draw equal fields.
  static std::vector<uint32_t> FieldKey(const ShapeLists& lists, vec4 posScale, float fieldRange,
                                        const platform::RenderTarget& rT);
  /// Writes the field that a material of `material`'s name and shader
  /// sources last drew from `key` into `rT`; false (nothing written) when
  /// none is kept.
  static bool WriteDrawnField(const platform::Material& material, const std::vector<uint32_t>& key,
                              platform::RenderTarget& rT);
  /// Keeps `copy` as the field `material` drew from `key` (nothing for an
  /// empty key or an invalid material).
  static void KeepDrawnField(const platform::Material& material, const std::vector<uint32_t>& key,
                             const platform::CpuTexture& copy);
  /// Starts the timed routine that fills the CPU copies two frames later.
  void WaitAndInitializeData();
  /// Sets "_Tex", "_posScale", "_radius" and "_range" on both update materials.
  void SetUpdateMat();

  /// Reads the first touch and carves (see the file comment).
  void UpdateTouch();
  /// GPU carve of the capsule of radius digRadius from startPoint to endPoint
  /// (world units): one pass of the dot material when the two are 0.0001 or
  /// less apart, of the segment material otherwise, drawn over CarveRect
  /// only (the texels outside cannot change; the result is the whole
  /// pass's, byte for byte).
  void UpdateTEX(vec2 startPoint, vec2 endPoint);
  /// The texels of the sand target that the carve from startPoint to
  /// endPoint can change: the capsule grown by range, with a margin.
  platform::TexelRect CarveRect(vec2 startPoint, vec2 endPoint) const;
  /// CPU carve of the same capsule on the sand copy; only the texels of the
  /// stroke's bounding box grown by 1.1 * (digRadius + range) are visited,
  /// never the last column or row. Does nothing before the copy is filled.
  void UpdateDataSand(vec2 startPoint, vec2 endPoint);

  /// Sand sample at a world point: (distance, gx, gy), distance positive
  /// inside the sand, gradient pointing into it (not renormalised); (0, 0, 0)
  /// until the CPU copy is filled. The point must lie strictly more than 0.5
  /// world units inside every edge of the quad.
  vec3 GetSandSDFValuesAtPoint(vec2 pos) const;
  /// The same on the rock field.
  vec3 GetRockSDFValuesAtPoint(vec2 pos) const;
  /// For the contact pass: true, with *sample set to exactly
  /// GetSandSDFValuesAtPoint(pos), when that sample's distance is positive;
  /// false (and *sample untouched) otherwise. Cheaper when false.
  bool SandSampleIfInside(vec2 pos, vec3* sample) const;
  /// The same on the rock field.
  bool RockSampleIfInside(vec2 pos, vec3* sample) const;
  /// For the contact pass, many points at once: of points[0 .. count), those
  /// strictly inside the window (x between window.x and window.y, y between
  /// window.z and window.w) for which SandSampleIfInside is true, in order;
  /// writes their positions in `points` to `indices` and their samples to
  /// `samples` (room for `count` each) and returns how many.
  int SandSamplesInside(const vec2* points, int count, vec4 window, int32_t* indices, vec3* samples) const;
  /// The same on the rock field.
  int RockSamplesInside(const vec2* points, int count, vec4 window, int32_t* indices, vec3* samples) const;
};

}  // namespace sb::terrain
