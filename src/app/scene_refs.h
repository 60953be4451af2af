#pragma once
// SceneRefs: the managers and template nodes of the play scene, handed from
// one part of the scene builder to the next. BuildPlayScene fills the game's
// part (progress, levels, terrain, physics, hints, goals, controller), then
// hands the struct to the presentation's builder (presentation_scene.h),
// which decorates the templates (blob and rigid renderers, obstacle
// displays), builds the camera controller, the iris and the screens, and
// fills in the presentation fields at the end. BuildPlayScene then
// wires those into the controller and the goals.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "terrain/terrain_scene.h"

namespace sb::level {
class LevelManager;
}  // namespace sb::level
namespace sb::game {
class BlobCounter;
class GameManager;
class Game_Descent;
class Game_Fit;
class Game_Reach;
class Master;
class PlayDataSP;
class SettingsStore;
class ScreenFlow;
}  // namespace sb::game
namespace sb::hints {
class HintManager;
class HintPlayer;
}  // namespace sb::hints
namespace sb::physics {
class Blob;
class PhysicsManager;
class Rigid;
}  // namespace sb::physics
namespace sb::platform {
class Camera;
class Engine;
class Node;
}  // namespace sb::platform
namespace sb::presentation {
class CameraController;
class Diaphragm;
}  // namespace sb::presentation
namespace sb::screens {
class SettingsPanel;
}
namespace sb::audio {
class AudioSystem;
}
namespace sb::editor {
class EditorScreen;
}

namespace sb::app {

struct SceneRefs {
  platform::Engine* engine = nullptr;
  /// The parsed content/scene.json, and its file name for messages.
  const nlohmann::json* sceneFile = nullptr;
  std::string sceneFileName;

  /// The node "Main Camera" (at (0, 0, -10)) and its camera.
  platform::Node* cameraNode = nullptr;
  platform::Camera* camera = nullptr;

  game::PlayDataSP* playData = nullptr;
  game::SettingsStore* settings = nullptr;
  level::LevelManager* levelManager = nullptr;
  /// "SDF_Manager", "SDF_ReadWrite" and "Terrain Quad".
  terrain::TerrainScene terrain;

  physics::PhysicsManager* physicsManager = nullptr;
  /// Templates copied by the world population, by slot (see PhysicsManager):
  /// blobs 0 Blue, 1 Pink, 2 Grey, 3 Orange, 4 FrozenBlue; rigids and
  /// obstacle displays 0 box, 1 circle. Each blob template wants a BlobView
  /// and each rigid template a RigidView on its node.
  std::array<physics::Blob*, 5> blobTemplates{};
  std::array<physics::Rigid*, 2> rigidTemplates{};
  std::array<platform::Node*, 2> obstacleTemplates{};

  hints::HintManager* hintManager = nullptr;
  hints::HintPlayer* hintPlayer = nullptr;
  /// The stroke template ("LR1", "LR2", "Dot", "Arrow").
  platform::Node* strokeTemplate = nullptr;

  game::Master* master = nullptr;
  game::GameManager* gameManager = nullptr;
  game::Game_Reach* reach = nullptr;
  game::Game_Fit* fit = nullptr;
  game::Game_Descent* descent = nullptr;
  /// The Descent counter and its node (built switched off; the screens show
  /// and hide it: ScreenFlow::ShowBlobCounter / HideBlobCounter).
  game::BlobCounter* blobCounter = nullptr;
  platform::Node* blobCounterGO = nullptr;
  /// The Fit zones' outline template.
  platform::Node* zoneLineTemplate = nullptr;

  // Filled in by the presentation's builder; null where it builds none (the
  // game then skips the calls).
  presentation::CameraController* cameraController = nullptr;
  presentation::Diaphragm* diaphragm = nullptr;
  game::ScreenFlow* uiManager = nullptr;
  screens::SettingsPanel* settingsPanel = nullptr;

  /// The sound (built after the world, so that its steps follow the world's).
  audio::AudioSystem* audioSystem = nullptr;

  /// What the start screen's editor button calls; bound once the editor is
  /// built (the screens are built before it).
  std::shared_ptr<std::function<void()>> openEditor;
  /// The level editor (built last: it watches the frame after every other
  /// part).
  editor::EditorScreen* editor = nullptr;
};

}  // namespace sb::app
