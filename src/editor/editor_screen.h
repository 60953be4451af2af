#pragma once
// EditorScreen: the level editor in the game, over the world that shows the
// level being edited (the play scene's own terrain, blobs and bodies, the
// world paused). Opened by the start screen's pencil; Back (or the back
// key) returns to the start screen of the level the player was on.
//
// The camera stands back while editing: the level as the play screen shows
// it fits between the controls at the top and the palette at the bottom,
// with the sky beyond the side walls around it.
//
// Touches that no control takes edit the level, in level units under the
// finger (grid snap when the snap switch is on):
//   a tap on empty ground     places the palette's element there
//   a finger on an element    selects it and drags it; the level follows
//                             the finger and the whole drag is one undo step
//                             (sand and rock shapes: once selected, by being
//                             just placed or by a finger held still 0.5 s)
//   two fingers               turn and scale the selected element (or the
//                             one under the first finger), one undo step
//   the points tool           each tap adds a corner; Done makes the polygon
//   a finger moved on empty   (Descent) scrolls the view up and down the
//   ground                    shaft
// The bin deletes the selected element. An edit the level loader would
// refuse (editor/edit_document.h) changes nothing and its message shows on
// the message line. Every accepted gesture is written to the player's own
// level file (editor/level_store.h) when the fingers are lifted.
//
// Play tries the level through the game controller (Master::StartTry): the
// start screen, the in-game screen, the goals, the iris and the end screen
// of any level, as a replay that writes no progress. The try is recorded
// (editor/try_recording.h) with the engine's frames fixed to one step each,
// so that the proof replays frame for frame. The end screen's Continue, the
// skip button or the back key return to the editor with the edit intact; a
// won try keeps its proof with the level and its strokes as the level's
// hint. Share (only for a level won as it stands) makes the share code and
// offers it through the engine (platform::OfferShare).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit_document.h"
#include "editor/level_store.h"
#include "editor/try_recording.h"
#include "platform/scene/component.h"

namespace sb::platform {
class Node;
class UiImage;
class UiText;
}  // namespace sb::platform
namespace sb::game {
class GameManager;
class Master;
}  // namespace sb::game
namespace sb::level {
class LevelManager;
}
namespace sb::physics {
class PhysicsManager;
}
namespace sb::terrain {
class SDF_Manager;
}
namespace sb::screens {
class UIManager;
}
namespace sb::presentation {
class CameraController;
}

namespace sb::editor {

/// The managers of the play scene the editor works with.
struct EditorLinks {
  game::Master* master = nullptr;
  game::GameManager* gameManager = nullptr;
  level::LevelManager* levelManager = nullptr;
  physics::PhysicsManager* physicsManager = nullptr;
  terrain::SDF_Manager* sdfManager = nullptr;
  screens::UIManager* uiManager = nullptr;
  presentation::CameraController* cameraController = nullptr;
};

/// Canvas units the editor's controls take at the top and the bottom of
/// the screen; the edited level is shown whole between them.
inline constexpr float kEditorTopBand = 420.0f;
inline constexpr float kEditorBottomBand = 355.0f;

/// A palette entry: the tool, and whether it cuts.
struct PaletteTool {
  Tool tool = Tool::SandBox;
  const char* label = "";
};

class EditorScreen : public platform::ComponentOf<EditorScreen> {
 public:
  EditorLinks links;

  // The interface (editor_builder.h builds it).
  platform::Node* panelGO = nullptr;
  platform::Node* listGO = nullptr;
  platform::Node* descentGO = nullptr;
  platform::Node* doneGO = nullptr;
  platform::UiText* messageTxt = nullptr;
  platform::UiText* cutTxt = nullptr;
  platform::UiText* colorTxt = nullptr;
  platform::UiText* pairsTxt = nullptr;
  platform::UiText* depthTxt = nullptr;
  /// Bright while on, dim while off.
  platform::UiImage* snapImage = nullptr;
  platform::UiImage* shareImage = nullptr;
  platform::UiImage* undoImage = nullptr;
  platform::UiImage* redoImage = nullptr;
  std::vector<platform::UiImage*> goalImages;  // Reach, Fit, Descent
  std::vector<platform::UiImage*> toolImages;  // by palette entry
  std::vector<vec4> toolColors;
  /// The selection ring and the points of a polygon being tapped.
  platform::Node* selectionMark = nullptr;
  std::vector<platform::Node*> pointMarks;
  struct ListRow {
    platform::Node* node = nullptr;
    platform::UiText* name = nullptr;
  };
  std::vector<ListRow> listRows;
  /// Shown when the list has more levels than rows: the next page.
  platform::Node* listMoreGO = nullptr;
  platform::UiText* listMoreTxt = nullptr;
  vec4 onColor{1.0f}, offColor{1.0f};

  /// The palette, in the order of its buttons.
  static const std::vector<PaletteTool>& Palette();

  // Controls (the buttons call them; tests too).
  /// From the start screen: the last own level edited, or a new one.
  void Open();
  /// Back to the start screen.
  void Close();
  /// Opens `level` (one just opened from a link) in the editor at the next
  /// frame, once the game has shown its first screen.
  void OpenOwnLevel(const OwnLevel& level) { pendingOpen_ = level; }
  void SelectTool(int paletteIndex);
  void ToggleCut();
  void NextColor();
  void SetGoal(GameType type);
  void Undo();
  void Redo();
  void ToggleSnap();
  /// The bin: deletes the selected element.
  void DeleteSelected();
  /// Closes the polygon being tapped.
  void FinishPolygon();
  void ChangePairs(int delta);
  void ChangeDepth(float delta);
  void Play();
  void Share();
  void ShowList();
  void HideList();
  /// The list's next page of levels (after the last, the first again).
  void NextListPage();
  void NewLevel();
  /// Opens / deletes the level in row `index` of the list's page shown.
  void OpenListed(int index);
  void DeleteListed(int index);

  // What the editor shows, for tests and the runner.
  bool editing() const { return editing_; }
  bool trying() const { return trying_; }
  bool listShown() const;
  const EditDocument& document() const { return doc_; }
  const OwnLevel& ownLevel() const { return own_; }
  const std::string& message() const { return message_; }
  std::optional<ElementRef> selected() const { return selected_; }
  /// The level as it stands has been won (its proof is kept): Share works.
  bool proven() const;
  const std::vector<OwnLevel>& listed() const { return listed_; }
  int listPage() const { return listPage_; }

  void Update() override;

 private:
  void Show();
  void RefreshWorld();
  /// The camera drawn back so that the play screen's view of the level
  /// fits between the editor's controls.
  void FrameLevel();
  void Refresh();
  void Apply(const EditResult& r);
  void Say(std::string text) { message_ = std::move(text); }
  void Save();
  void Load(OwnLevel level);
  void StartTry();
  void EndTry();
  void HandleTouches();
  vec2 LevelPoint(vec2 screen) const;
  vec2 CanvasPoint(vec2 screen) const;
  void PlaceMark(platform::Node* mark, vec2 levelPoint, bool shown);

  EditDocument doc_{GameType::Reach};
  OwnLevel own_;
  std::vector<OwnLevel> listed_;
  int listPage_ = 0;
  int tool_ = 0;
  bool cut_ = false;
  ElementColor color_ = ElementColor::Blue;
  std::optional<ElementRef> selected_;
  std::vector<vec2> polygon_;
  std::string message_;
  bool editing_ = false;
  bool trying_ = false;
  bool tryPending_ = false;
  std::optional<OwnLevel> pendingOpen_;
  int winsAtStart_ = 0;
  TryRecording recording_;
  /// The text a won try proved (with its hint strokes), or empty.
  std::string provenText_;
  bool dirty_ = false;

  // The gesture of the fingers now down.
  enum class Gesture { None, Tap, Drag, Turn, Pan };
  Gesture gesture_ = Gesture::None;
  int finger0_ = -1, finger1_ = -1;
  vec2 start0_{0.0f}, start1_{0.0f}, startScreen0_{0.0f};
  bool previewed_ = false;
  /// The terrain shape under a tap's finger and when it went down.
  std::optional<ElementRef> tapHit_;
  double tapTime_ = 0.0;
  /// The level height at the middle of the view (Descent scrolls it).
  float viewY_ = 0.0f;
  float panStartY_ = 0.0f;
};

}  // namespace sb::editor
