#pragma once
// The world's looks in the play scene, built as authored content (what a
// scene editor would hold): the drawing parts of the blob and rigid
// templates (renderers, body meshes, eyes), the obstacle displays, the
// shaders and pictures of the zone outlines, the hint strokes and the
// Descent counter, the camera's setting and controller, and the iris. The
// physics, goals and hints copy or link these; nothing here runs game logic.
//
// Draw order (sortingOrder): terrain 0, obstacles, rigid bodies, blobs (eyes
// just in front of the bodies), then the zone outlines, the counter and the
// hint strokes of the game's keys, the iris over everything; the interface
// after all.
//
// Without a GPU (CPU-only tests) the same nodes and components are made,
// with materials that hold their parameters only and no pictures.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/gpu/material.h"
#include "presentation/presentation_config.h"
#include "shared/types.h"

namespace sb::physics {
class Blob;
class Rigid;
}  // namespace sb::physics
namespace sb::platform {
class Node;
class TextRenderer;
}  // namespace sb::platform

namespace sb::presentation {

class CameraController;
class Diaphragm;
class MaterialClock;

/// The game's templates and nodes that the looks dress; any may be null.
struct WorldParts {
  /// By template slot: Blue, Pink, Grey, Orange, FrozenBlue.
  std::array<physics::Blob*, 5> blobTemplates{};
  /// 0 box, 1 circle.
  std::array<physics::Rigid*, 2> rigidTemplates{};
  /// The obstacle display templates, 0 box, 1 circle (unit size: the
  /// population scales them); a null slot gets a new template.
  std::array<platform::Node*, 2> obstacleTemplates{};
  /// The hint stroke template: "LR1", "LR2" lines, "Dot", "Arrow" sprites.
  platform::Node* strokeTemplate = nullptr;
  /// The Fit outline template (a closed line) and its two materials, which
  /// are replaced by the outline shader's in the same colours.
  platform::Node* zoneLineTemplate = nullptr;
  std::array<std::shared_ptr<platform::Material>, 2>* zoneMats = nullptr;
  /// The colour of Fit zone k (the goal's list); with it, zones of a third
  /// colour get outlines of their own colour (ZoneOutline).
  std::function<std::optional<ElementColor>(int index)> zoneColor;
  /// The Descent counter's node (its texts "Current", "Slash", "Target").
  platform::Node* blobCounterNode = nullptr;
  /// The main camera's node.
  platform::Node* cameraNode = nullptr;
};

struct WorldLooks {
  CameraController* cameraController = nullptr;
  Diaphragm* diaphragm = nullptr;
  MaterialClock* clock = nullptr;
};

/// Dresses `parts` (renderers, meshes, materials and pictures) and builds
/// the camera's setting and controller, the iris and the material clock.
/// With a GPU, a shader that does not compile gives nullopt and a message
/// naming its file.
std::optional<WorldLooks> BuildWorldLooks(platform::Engine& engine, const PresentationConfig& config, WorldParts& parts,
                                          std::string* error);

}  // namespace sb::presentation
