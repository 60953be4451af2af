#pragma once
// The level being edited and its history. Every edit makes a new level tree
// that the strict level loader accepts, or is refused with a short message
// and changes nothing; undo and redo step through the accepted trees.
//
// The document is kept as the level file's JSON (positions, degrees and
// scales as an author writes them). Its canonical text (level_writer) is
// what is played, proven and shared, so that a tried level and a shared one
// are the same to the bit.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/level_data.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::editor {

/// An element of the document: its group ("Sand", "Rock", "Blobs",
/// "Obstacles", "Rigids", "Zones") and its index among the group's children.
struct ElementRef {
  std::string group;
  int index = -1;
  bool operator==(const ElementRef&) const = default;
};

/// The things a palette places.
enum class Tool {
  SandBox,
  SandCircle,
  SandPolygon,
  RockBox,
  RockCircle,
  RockPolygon,
  Blob,
  ObstacleBox,
  ObstacleCircle,
  RigidBox,
  Zone,
};

struct Placement {
  Tool tool = Tool::SandBox;
  /// Cuts (Minus) instead of adds, for sand and rock shapes.
  bool cut = false;
  vec2 position{0.0f};
  /// Full width and height (a circle's diameter is size.x).
  vec2 size{1.0f, 1.0f};
  float degrees = 0.0f;
  /// Blobs and zones.
  ElementColor color = ElementColor::Blue;
  /// Polygon shapes: the outline in level coordinates, counter-clockwise or
  /// not (it is turned counter-clockwise).
  std::vector<vec2> outline;
};

/// A stroke of the level's hint: its points (level units) and the seconds
/// before it is shown.
struct HintStroke {
  std::vector<vec2> points;
  float delay = 0.0f;
};

/// What an edit did: ok, or the short message of its refusal.
struct EditResult {
  bool ok = true;
  std::string message;
  /// The element placed, where the edit placed one.
  std::optional<ElementRef> placed;
};

/// Grid step of the snap (level units) and how many undo steps are kept.
inline constexpr float kSnapStep = 0.25f;
inline constexpr size_t kUndoSteps = 200;

class EditDocument {
 public:
  /// A new level of `type`: sand over a rock floor, no blobs.
  explicit EditDocument(GameType type);
  /// A document of a level file's text, or nullopt with the loader's reason.
  static std::optional<EditDocument> FromLevelText(const std::string& text, std::string* error);

  EditResult Place(Placement placement);
  EditResult Move(const ElementRef& element, vec2 delta);
  /// Turns by `degrees` and multiplies the size by `factor` (two fingers).
  EditResult Transform(const ElementRef& element, float degrees, float factor);
  EditResult Delete(const ElementRef& element);
  EditResult SetGameType(GameType type);
  EditResult SetDescent(int nbBlobsNeeded, float cameraYMin);
  /// Replaces the level's hint strokes ("Hint"; a Descent level's
  /// "Solution"), in play order; strokes of fewer than 2 points are left out.
  EditResult SetHintStrokes(const std::vector<HintStroke>& strokes);
  /// The descent values (nbBlobsNeeded, cameraYMin) as the level holds them.
  int nbBlobsNeeded() const { return level_->nbBlobsNeeded; }
  float cameraYMin() const { return level_->cameraYMin; }

  bool Undo();
  bool Redo();
  /// Takes back the last edit and forgets it (no redo): a gesture's
  /// preview, replaced while the fingers move, stays one step.
  bool DiscardLast();
  bool CanUndo() const { return !past_.empty(); }
  bool CanRedo() const { return !future_.empty(); }

  void SetSnap(bool on) { snap_ = on; }
  bool snap() const { return snap_; }

  /// The topmost element under a level point (blobs first, then rigid
  /// boxes, obstacles, zones, rock and sand), or nullopt.
  std::optional<ElementRef> ElementAt(vec2 point) const;
  /// An element's level position, or nullopt for a reference to nothing.
  std::optional<vec2> PositionOf(const ElementRef& element) const;
  int Count(const std::string& group) const;

  /// The canonical level file text: what is played, proven and shared.
  const std::string& text() const { return text_; }
  const level::LevelData& level() const { return *level_; }
  std::shared_ptr<const level::LevelData> shared() const { return level_; }
  GameType gameType() const { return level_->gameType; }

 private:
  EditDocument() = default;
  EditResult Commit(nlohmann::json next, std::optional<ElementRef> placed = std::nullopt);
  nlohmann::json* Element(nlohmann::json& doc, const ElementRef& element) const;
  vec2 Snapped(vec2 v) const;

  nlohmann::json doc_;
  std::string text_;
  std::shared_ptr<const level::LevelData> level_;
  std::deque<nlohmann::json> past_;
  std::vector<nlohmann::json> future_;
  bool snap_ = true;
};

/// Ramer-Douglas-Peucker: the points of `line` that keep it within
/// `tolerance` (the ends always kept).
std::vector<vec2> SimplifyLine(const std::vector<vec2>& line, float tolerance);

/// True when two edges of the closed outline that do not share a corner
/// meet (or an outline of fewer than 3 distinct points).
bool OutlineCrossesItself(const std::vector<vec2>& outline);

}  // namespace sb::editor
