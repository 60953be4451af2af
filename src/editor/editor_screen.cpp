/*
 * Runs the level editor: touches and buttons become edits of one EditDocument, whose level is
 * shown standing still in the game's own world. An accepted edit goes through RefreshWorld, which
 * loads the document into the game, and Refresh, which copies the editor's state to the widgets.
 * Play saves and hides the panel, the next Update starts a recorded try, and a win stores its
 * proof with the level before EndTry brings the editor back. Update picks its work by the flags
 * tryPending_, trying_ and editing_, in that order. A level can be shared only while its text
 * equals the text its proof belongs to.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "editor/share_code.h"
#include "game/game_manager.h"
#include "game/master.h"
#include "level/level_manager.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "platform/io/share_offer.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/camera_controller.h"
#include "screens/ui_manager.h"
#include "terrain/sdf_manager.h"

namespace sb::editor {
namespace {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;
// A finger that moves less than this (screen pixels) taps.
constexpr float kTapSlop = 24.0f;
// A finger held this long on a terrain shape selects it.
constexpr double kHoldSeconds = 0.5;
// Descent: the shaft's bottom moves by this much per press, within these.
constexpr float kDepthMin = -52.0f;
// Both limits are cameraYMin values, so the smaller one is the deeper. The refusal in ChangeDepth
// spells them out as 8 to 52 and has to change with them.
constexpr float kDepthMax = -8.0f;

// Sizes the palette places (level units; a circle's diameter is x).
vec2 DefaultSize(Tool tool) {
  switch (tool) {
    case Tool::SandBox:
      return {2.0f, 1.0f};
    case Tool::SandCircle:
      return {1.5f, 1.5f};
    case Tool::RockBox:
      return {2.0f, 0.5f};
    case Tool::RockCircle:
      return {1.0f, 1.0f};
    case Tool::Blob:
      return {1.0f, 1.0f};
    case Tool::ObstacleBox:
      return {1.5f, 0.25f};
    case Tool::ObstacleCircle:
      return {0.5f, 0.5f};
    case Tool::RigidBox:
      return {0.75f, 0.75f};
    case Tool::Zone:
      return {1.5f, 1.5f};
    // The polygon tools end up here; their shape comes from the tapped outline, not from a size.
    default:
      return {1.0f, 1.0f};
  }
}

// These tools gather corners in polygon_ tap by tap and place on Done, where the others place on a
// single tap.
bool Polygonal(Tool tool) { return tool == Tool::SandPolygon || tool == Tool::RockPolygon; }

// The colours a blob or zone cycles through.
constexpr ElementColor kColors[] = {ElementColor::Blue,   ElementColor::Pink,      ElementColor::Grey,
                                    ElementColor::Orange, ElementColor::Violet,    ElementColor::Green,
                                    ElementColor::Red,    ElementColor::FrozenBlue};

// The colour's file name, with the frozen blue shortened to fit its button.
std::string ColorName(ElementColor c) {
  return c == ElementColor::FrozenBlue ? std::string("Frozen") : std::string(ToString(c));
}

// Null nodes are skipped, so the screen also runs without some of its widgets. A node already in
// the wanted state is left alone, as Refresh asks again on every call.
void SetActive(platform::Node* n, bool on) {
  if (n != nullptr && n->activeSelf() != on) n->SetActive(on);
}

void Tint(platform::UiImage* img, vec4 color) {
  if (img != nullptr) img->color = color;
}

const platform::Touch* FindTouch(const platform::Input& input, int finger) {
  for (const platform::Touch& t : input.touches()) {
    if (t.fingerId == finger) return &t;
  }
  return nullptr;
}

// A finger missing from the touch list counts as up, so a gesture cannot hang on a finger whose
// end was not seen.
bool Lifted(const platform::Touch* t) {
  return t == nullptr || t->phase == platform::TouchPhase::Ended || t->phase == platform::TouchPhase::Canceled;
}

}  // namespace

// The order matters: tool_ and the builder's buttons refer to a tool by its index here. Labels
// such as "Box" occur twice and cannot identify one.
const std::vector<PaletteTool>& EditorScreen::Palette() {
  static const std::vector<PaletteTool> palette = {
      {Tool::SandBox, "Box"},    {Tool::SandCircle, "Circle"}, {Tool::SandPolygon, "Points"},
      {Tool::RockBox, "Box"},    {Tool::RockCircle, "Circle"}, {Tool::RockPolygon, "Points"},
      {Tool::Blob, "Blob"},      {Tool::ObstacleBox, "Bar"},   {Tool::ObstacleCircle, "Peg"},
      {Tool::RigidBox, "Crate"}, {Tool::Zone, "Zone"},
  };
  return palette;
}

vec2 EditorScreen::LevelPoint(vec2 screen) const {
  const platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr) return screen;
  // The depth passed is the camera's distance to the level's plane at z = 0: a camera at z = -16
  // passes 16.
  const vec3 w = cam->ScreenToWorldPoint(vec3(screen, -cam->node().WorldPosition().z));
  return vec2(w.x, w.y);
}

vec2 EditorScreen::CanvasPoint(vec2 screen) const {
  const platform::Canvas* canvas = panelGO != nullptr ? platform::FindCanvas(*panelGO) : nullptr;
  return canvas != nullptr ? canvas->ScreenToCanvas(screen) : screen;
}

// The position is worked out once per call, so a mark does not follow the camera by itself.
// Whatever moves the view has to call Refresh afterwards.
void EditorScreen::PlaceMark(platform::Node* mark, vec2 levelPoint, bool shown) {
  if (mark == nullptr) return;
  const platform::Camera* cam = platform::Camera::Main();
  SetActive(mark, shown && cam != nullptr);
  if (!shown || cam == nullptr) return;
  const vec3 s = cam->WorldToScreenPoint(vec3(levelPoint, 0.0f));
  if (auto* el = mark->GetComponent<platform::UiElement>()) el->anchoredPosition = CanvasPoint(vec2(s.x, s.y));
}

bool EditorScreen::listShown() const { return listGO != nullptr && platform::IsShownOnCanvas(*listGO); }

// The proof holds for one exact text. An edit that changes the text suspends it, and undoing back
// to that text restores it, unless a Save has dropped the proof in between.
bool EditorScreen::proven() const {
  return own_.proof.has_value() && !provenText_.empty() && provenText_ == doc_.text();
}

// ---- Opening, closing, the player's own levels ----

void EditorScreen::Open() {
  if (editing_ || trying_) return;
  std::vector<std::string> problems;
  listed_ = ListOwnLevels(engine().dataDirectory(), &problems);
  Say(problems.empty() ? "" : problems.front());
  if (listed_.empty()) {
    NewLevel();
  } else {
    // The one written last: where the player left off.
    size_t last = 0;
    std::error_code ec;
    // Starts at the earliest time there is, so the first readable file wins at once. Files whose
    // time cannot be read are passed over; if none can be read, the first level opens.
    fs::file_time_type newest = fs::file_time_type::min();
    for (size_t i = 0; i < listed_.size(); ++i) {
      const auto t = fs::last_write_time(listed_[i].file, ec);
      if (!ec && t > newest) {
        newest = t;
        last = i;
      }
    }
    // editing_ is still false here, so Load leaves the drawing to Show.
    Load(listed_[last]);
  }
  Show();
}

void EditorScreen::Close() {
  if (!editing_) return;
  if (dirty_) Save();
  editing_ = false;
  polygon_.clear();
  SetActive(panelGO, false);
  HideList();
  // The edited level is taken out and the world unpaused before the master sets its level, so that
  // SetLevel does not run with the editor's state still in place.
  if (links.levelManager != nullptr) links.levelManager->customLevel = nullptr;
  engine().SetWorldPaused(false);
  if (links.master != nullptr) links.master->SetLevel();
}

void EditorScreen::Show() {
  // Set before the refresh below, which reads it to decide whether Done shows.
  editing_ = true;
  if (links.uiManager != nullptr) links.uiManager->HideScreens();
  SetActive(panelGO, true);
  engine().SetWorldPaused(true);
  RefreshWorld();
  Refresh();
}

void EditorScreen::Load(OwnLevel level) {
  std::string error;
  // Parsed into a local first: a refused text leaves the open level, its proof and the selection
  // as they were.
  auto doc = EditDocument::FromLevelText(level.levelText, &error);
  if (!doc) {
    Say(level.file.filename().string() + ": " + error);
    return;
  }
  doc_ = std::move(*doc);
  own_ = std::move(level);
  // Taken from the document, not from the file, because proven() compares with the document's
  // canonical text, which may be written differently.
  provenText_ = own_.proof ? doc_.text() : "";
  selected_.reset();
  polygon_.clear();
  dirty_ = false;
  if (editing_) {
    RefreshWorld();
    Refresh();
  }
}

void EditorScreen::Save() {
  own_.levelText = doc_.text();
  // A proof of an earlier text is dropped here, so that the file does not pair a level with a win
  // on another one.
  if (!proven()) own_.proof.reset();
  if (own_.name.empty()) own_.name = "My level";
  std::string error;
  if (!SaveOwnLevel(engine().dataDirectory(), own_, &error)) Say(error);
  dirty_ = false;
}

void EditorScreen::NewLevel() {
  if (dirty_) Save();
  std::vector<std::string> problems;
  listed_ = ListOwnLevels(engine().dataDirectory(), &problems);
  // "My level N", N the first number no own level uses.
  std::string name;
  // With "My level 1" and "My level 3" present this stops at 2. The list is finite, so some number
  // is always free.
  for (int n = 1;; ++n) {
    name = "My level " + std::to_string(n);
    if (std::none_of(listed_.begin(), listed_.end(), [&](const OwnLevel& l) { return l.name == name; })) break;
  }
  OwnLevel level;
  level.name = name;
  level.levelText = EditDocument(GameType::Reach).text();
  Load(std::move(level));
  Save();
  HideList();
}

void EditorScreen::ShowList() {
  if (!editing_) return;
  // Saved first, as the list is read back from disk and would otherwise show the open level's
  // older state.
  if (dirty_) Save();
  std::vector<std::string> problems;
  listed_ = ListOwnLevels(engine().dataDirectory(), &problems);
  if (!problems.empty()) Say(problems.front());
  // At least 1, so that the page count does not divide by zero when there are no row widgets.
  const size_t rows = std::max<size_t>(listRows.size(), 1);
  // Rounds up: 17 levels in 8 rows give (17 + 7) / 8 = 3 pages.
  const int pages = static_cast<int>((listed_.size() + rows - 1) / rows);
  // A deletion can empty the last page: with 16 levels left, page index 2 falls back to 1.
  if (listPage_ >= pages) listPage_ = std::max(pages - 1, 0);
  const size_t first = static_cast<size_t>(listPage_) * rows;
  for (size_t i = 0; i < listRows.size(); ++i) {
    const size_t at = first + i;
    const bool shown = at < listed_.size();
    SetActive(listRows[i].node, shown);
    if (shown && listRows[i].name != nullptr) {
      std::string text = listed_[at].name;
      if (listed_[at].proof) text += "  (won)";
      if (listed_[at].file == own_.file) text += "  (open)";
      listRows[i].name->text = text;
    }
  }
  SetActive(listMoreGO, pages > 1);
  if (listMoreTxt != nullptr) {
    listMoreTxt->text = "Page " + std::to_string(listPage_ + 1) + " of " + std::to_string(pages) + "  >";
  }
  SetActive(listGO, true);
}

void EditorScreen::HideList() {
  SetActive(listGO, false);
  // The next opening starts at the first page. ShowList keeps the page, because paging and
  // deleting call it again with the list open.
  listPage_ = 0;
}

void EditorScreen::NextListPage() {
  const size_t rows = std::max<size_t>(listRows.size(), 1);
  const int pages = static_cast<int>((listed_.size() + rows - 1) / rows);
  listPage_ = pages > 0 ? (listPage_ + 1) % pages : 0;
  ShowList();
}

void EditorScreen::OpenListed(int index) {
  // Row 3 on page index 1 with 8 rows is level 11. The max keeps a negative index from turning
  // into a huge unsigned number before the next line refuses it.
  const size_t at = static_cast<size_t>(listPage_) * listRows.size() + static_cast<size_t>(std::max(index, 0));
  if (index < 0 || at >= listed_.size()) return;
  if (dirty_) Save();
  Load(listed_[at]);
  HideList();
  // Load refreshes only on success; this call also brings its message to the screen when the text
  // was refused.
  Refresh();
}

void EditorScreen::DeleteListed(int index) {
  const size_t at = static_cast<size_t>(listPage_) * listRows.size() + static_cast<size_t>(std::max(index, 0));
  if (index < 0 || at >= listed_.size()) return;
  const fs::path file = listed_[at].file;
  std::error_code ec;
  // A file that is already gone is no error here: the list is simply read again.
  fs::remove(file, ec);
  if (ec) {
    Say("cannot delete " + file.filename().string() + ": " + ec.message());
    return;
  }
  if (own_.file == file) {
    // The open level is gone: its file is not written again.
    own_.file.clear();
    dirty_ = false;
    // The editor keeps a level open, so a new one takes the deleted one's place. NewLevel hides
    // the list, and ShowList below brings it back.
    NewLevel();
  }
  ShowList();
}

// ---- Edits ----

void EditorScreen::Apply(const EditResult& r) {
  // A refusal changed nothing in the document, so the world is not reloaded and dirty_ stays as it
  // was. Undo and Redo pass an empty result, which counts as ok.
  if (!r.ok) {
    Say(r.message);
    Refresh();
    return;
  }
  Say("");
  dirty_ = true;
  RefreshWorld();
  Refresh();
}

void EditorScreen::SelectTool(int paletteIndex) {
  if (paletteIndex < 0 || static_cast<size_t>(paletteIndex) >= Palette().size()) return;
  tool_ = paletteIndex;
  // Corners tapped so far are dropped with the tool change, so they cannot end up in a shape of
  // another material.
  polygon_.clear();
  const Tool t = Palette()[static_cast<size_t>(tool_)].tool;
  Say(Polygonal(t) ? "Tap the corners, then Done" : "Tap the level to place it");
  Refresh();
}

void EditorScreen::ToggleCut() {
  cut_ = !cut_;
  Refresh();
}

void EditorScreen::NextColor() {
  const auto* at = std::find(std::begin(kColors), std::end(kColors), color_);
  // Wraps from the last colour to the first; a colour not in the list also continues with the
  // first.
  color_ = (at == std::end(kColors) || at + 1 == std::end(kColors)) ? kColors[0] : *(at + 1);
  Refresh();
}

void EditorScreen::SetGoal(GameType type) {
  if (type == doc_.gameType()) return;
  Apply(doc_.SetGameType(type));
}

void EditorScreen::Undo() {
  if (doc_.Undo()) {
    // A reference is a group and an index, and after a step through the history that index may
    // belong to another element.
    selected_.reset();
    Apply({});
  }
}

void EditorScreen::Redo() {
  if (doc_.Redo()) {
    selected_.reset();
    Apply({});
  }
}

void EditorScreen::ToggleSnap() {
  doc_.SetSnap(!doc_.snap());
  Refresh();
}

void EditorScreen::DeleteSelected() {
  if (!selected_) {
    Say("Select something first: touch it");
    Refresh();
    return;
  }
  const EditResult r = doc_.Delete(*selected_);
  // Cleared before Apply, whose Refresh would otherwise mark whatever element has moved up to the
  // deleted index.
  if (r.ok) selected_.reset();
  Apply(r);
}

void EditorScreen::FinishPolygon() {
  Placement p;
  p.tool = Palette()[static_cast<size_t>(tool_)].tool;
  p.cut = cut_;
  p.outline = polygon_;
  const EditResult r = doc_.Place(p);
  // Cleared after a refusal too: the player taps a new outline instead of mending the old one.
  polygon_.clear();
  if (r.ok) selected_ = r.placed;
  Apply(r);
}

void EditorScreen::ChangePairs(int delta) { Apply(doc_.SetDescent(doc_.nbBlobsNeeded() + delta, doc_.cameraYMin())); }

void EditorScreen::ChangeDepth(float delta) {
  const float next = doc_.cameraYMin() + delta;
  // Pressing minus at -8 asks for -4 and is refused here, before the document is touched.
  if (next < kDepthMin || next > kDepthMax) {
    Say("the shaft is 8 to 52 deep");
    Refresh();
    return;
  }
  Apply(doc_.SetDescent(doc_.nbBlobsNeeded(), next));
}

// ---- Try it, share ----

void EditorScreen::Play() {
  if (!editing_ || trying_) return;
  Save();
  polygon_.clear();
  editing_ = false;
  SetActive(panelGO, false);
  HideList();
  // The try starts in this frame's per-frame step (Update), as a fresh game
  // starts its level: the proof's first frame is the next one.
  tryPending_ = true;
}

void EditorScreen::StartTry() {
  tryPending_ = false;
  if (links.master == nullptr || links.levelManager == nullptr) return;
  engine().SetWorldPaused(false);
  engine().SetFixedFrames(true);
  links.levelManager->customLevel = doc_.shared();
  // Recording starts and the win count is read before the master starts the try, so that the
  // recording misses nothing of it and Update can tell a new win by the count rising.
  recording_.Start(engine());
  trying_ = true;
  winsAtStart_ = links.master->nbWins;
  links.master->StartTry(own_.name, [this] { EndTry(); });
}

void EditorScreen::EndTry() {
  trying_ = false;
  // Needed for a try left without a win; after a win Update has already stopped the recording.
  recording_.Stop(engine());
  engine().SetFixedFrames(false);
  if (recording_.won()) {
    // A win without a new proof can still count as proven, if an earlier proof belongs to the same
    // text. The message is set before Show, whose Refresh displays it.
    Say(proven() ? "Won! Share it, or edit on" : "Won, but too long or too many fingers to prove: try again");
  } else {
    Say("");
  }
  Show();
}

void EditorScreen::Share() {
  // This check also guarantees that own_.proof holds a value, which is read below.
  if (!proven()) {
    Say("Win it with Play first: only a won level can be shared");
    Refresh();
    return;
  }
  const std::string code = EncodeShareCode(own_.name, doc_.text(), *own_.proof);
  Say(platform::OfferShare(code));
  Refresh();
}

// ---- The frame ----

void EditorScreen::Update() {
  platform::Input& input = engine().input();
  if (tryPending_) {
    StartTry();
    return;
  }
  if (trying_) {
    recording_.Observe(engine(), links.sdfManager != nullptr && links.sdfManager->diggingOn);
    // The test on won() makes this run once per try, as the win count stays above its starting
    // value afterwards.
    if (links.master != nullptr && links.master->nbWins > winsAtStart_ && !recording_.won()) {
      recording_.Won(engine());
      recording_.Stop(engine());
      if (recording_.hasProof()) {
        // The strokes become the level's hint; the proof stays with the
        // level as it now reads.
        const EditResult r = doc_.SetHintStrokes(recording_.HintStrokes());
        if (!r.ok) Say(r.message);
        own_.proof = recording_.proof();
        // Read after the hint went in: that edit changes the text, and the text from before it
        // would leave proven() false right after the win.
        provenText_ = doc_.text();
        Save();
      }
    }
    if (input.BackPressed() && links.master != nullptr) {
      input.ConsumeBack();
      // The screen's own part of ending the try is in EndTry, the callback handed to StartTry.
      links.master->EndTry();
    }
    return;
  }
  // A level waiting to be opened is reached only when no try is pending or running, so it does not
  // replace the document in the middle of a recording.
  if (pendingOpen_) {
    OwnLevel level = std::move(*pendingOpen_);
    pendingOpen_.reset();
    if (dirty_) Save();
    Load(std::move(level));
    Say(own_.name + (proven() ? ": won by its maker" : ""));
    if (!editing_) Show();
    Refresh();
  }
  if (!editing_) return;
  if (input.BackPressed()) {
    input.ConsumeBack();
    if (listShown()) {
      HideList();
    } else {
      Close();
    }
    return;
  }
  if (listShown()) return;
  HandleTouches();
  // Waits until no finger is down, so that the previews of a drag are not each written to disk.
  if (dirty_ && input.TouchCount() == 0 && gesture_ == Gesture::None) Save();
}

void EditorScreen::HandleTouches() {
  const platform::Input& input = engine().input();
  // A new finger starts as Tap or Drag. Tap can turn into Drag by holding still or into Pan by
  // moving in a Descent level, and a second finger makes any of them a Turn. The steps below run
  // in order within one call, so a gesture can begin and change in the same frame.
  if (gesture_ == Gesture::None) {
    for (const platform::Touch& t : input.touches()) {
      if (t.phase != platform::TouchPhase::Began) continue;
      finger0_ = t.fingerId;
      finger1_ = -1;
      start0_ = LevelPoint(t.position);
      startScreen0_ = t.position;
      previewed_ = false;
      const bool points = Polygonal(Palette()[static_cast<size_t>(tool_)].tool);
      // With a polygon tool nothing is hit, so a tap on an existing element sets a corner instead
      // of grabbing it.
      const std::optional<ElementRef> hit = points ? std::nullopt : doc_.ElementAt(start0_);
      gesture_ = Gesture::Tap;
      tapHit_.reset();
      tapTime_ = engine().time().time;
      // A finger on the ground places: a terrain shape moves only once
      // selected (just placed, or held still for a moment).
      if (hit && ((hit->group != "Sand" && hit->group != "Rock") || hit == selected_)) {
        gesture_ = Gesture::Drag;
        selected_ = hit;
      } else {
        tapHit_ = hit;
      }
      break;
    }
    if (gesture_ == Gesture::None) return;
    Refresh();
  }
  const platform::Touch* t0 = FindTouch(input, finger0_);
  // A second finger turns and scales.
  if (finger1_ < 0 && !Lifted(t0)) {
    for (const platform::Touch& t : input.touches()) {
      if (t.fingerId == finger0_ || t.phase != platform::TouchPhase::Began) continue;
      // The one-finger preview is withdrawn and both start points are taken anew, so the turn is
      // measured from this moment on the element as it was before the drag.
      if (previewed_) doc_.DiscardLast();
      previewed_ = false;
      // Has to come before start0_ is overwritten. If nothing lies under the first finger, the
      // gesture stays without effect until both fingers are up.
      if (!selected_) selected_ = doc_.ElementAt(start0_);
      finger1_ = t.fingerId;
      start0_ = LevelPoint(t0->position);
      start1_ = LevelPoint(t.position);
      gesture_ = Gesture::Turn;
      break;
    }
  }
  const platform::Touch* t1 = finger1_ >= 0 ? FindTouch(input, finger1_) : nullptr;
  // Shows a change while fingers move without setting dirty_; the end of the gesture does that.
  // After a refusal the element is back where the gesture found it, since the earlier preview was
  // already taken back.
  auto preview = [&](const EditResult& r) {
    if (r.ok) {
      previewed_ = true;
      Say("");
    } else {
      Say(r.message);
    }
    RefreshWorld();
    Refresh();
  };
  if (gesture_ == Gesture::Drag && t0 != nullptr && t0->phase == platform::TouchPhase::Moved && selected_) {
    const vec2 delta = LevelPoint(t0->position) - start0_;
    // The delta counts from the start of the gesture, so the last preview has to go first. A
    // finger at 1 and then 3 units moves the element by 3, not by 4, and leaves a single undo
    // step.
    if (previewed_) doc_.DiscardLast();
    previewed_ = false;
    preview(doc_.Move(*selected_, delta));
  }
  if (gesture_ == Gesture::Turn && selected_ && t0 != nullptr && t1 != nullptr &&
      (t0->phase == platform::TouchPhase::Moved || t1->phase == platform::TouchPhase::Moved)) {
    const vec2 from = start1_ - start0_;
    const vec2 to = LevelPoint(t1->position) - LevelPoint(t0->position);
    const float lenFrom = Length(from);
    // Fingers almost on one spot give no usable angle, and a zero starting length would divide by
    // zero.
    if (lenFrom > 1e-3f && Length(to) > 1e-3f) {
      // From (2, 0) to (0, 3) this gives 90 degrees and a factor of 1.5.
      const float degrees = (std::atan2(to.y, to.x) - std::atan2(from.y, from.x)) * 180.0f / kPi;
      const float factor = Length(to) / lenFrom;
      if (previewed_) doc_.DiscardLast();
      previewed_ = false;
      preview(doc_.Transform(*selected_, degrees, factor));
    }
  }
  // The gesture ends when its fingers are up.
  // Held still on a terrain shape: it is selected.
  if (gesture_ == Gesture::Tap && tapHit_ && t0 != nullptr && !Lifted(t0) &&
      Length(t0->position - startScreen0_) <= kTapSlop && engine().time().time - tapTime_ >= kHoldSeconds) {
    selected_ = tapHit_;
    // The same finger can go on to drag; the move is still measured from where it landed.
    gesture_ = Gesture::Drag;
    Say("Selected: drag it, turn it with two fingers, or bin it");
    Refresh();
  }
  // Descent: a finger moved on empty ground scrolls the shaft.
  if (gesture_ == Gesture::Tap && t0 != nullptr && doc_.gameType() == GameType::Descent &&
      !Polygonal(Palette()[static_cast<size_t>(tool_)].tool) && Length(t0->position - startScreen0_) > kTapSlop) {
    gesture_ = Gesture::Pan;
    panStartY_ = viewY_;
  }
  if (gesture_ == Gesture::Pan && t0 != nullptr) {
    const platform::Camera* cam = platform::Camera::Main();
    // The height seen at the level's plane is 2 * distance * tan(half the field of view), here
    // divided by the screen's pixels. At distance 10 and 60 degrees, 1000 pixels give about 0.0115
    // units each.
    const float unitsPerPixel = cam != nullptr ? 2.0f * -cam->node().localPosition.z *
                                                     std::tan(0.5f * cam->fieldOfView * kPi / 180.0f) /
                                                     static_cast<float>(engine().screen().height)
                                               : 0.0f;
    viewY_ = panStartY_ - (t0->position.y - startScreen0_.y) * unitsPerPixel;
    // Clamps viewY_ and moves the camera. The level itself is unchanged, so it is not reloaded,
    // but Refresh has to set the marks again.
    FrameLevel();
    Refresh();
  }
  const bool up0 = Lifted(t0);
  const bool up1 = finger1_ < 0 || Lifted(t1);
  if (gesture_ == Gesture::Tap && up0) {
    // A finger that has left the list has no position any more; its starting point stands in, so
    // it counts as a tap.
    const vec2 endScreen = t0 != nullptr ? t0->position : startScreen0_;
    if (Length(endScreen - startScreen0_) <= kTapSlop) {
      const Tool tool = Palette()[static_cast<size_t>(tool_)].tool;
      if (Polygonal(tool)) {
        polygon_.push_back(LevelPoint(endScreen));
        Say(std::to_string(polygon_.size()) +
            (polygon_.size() < 3 ? " corners: tap more" : " corners: Done closes it"));
        Refresh();
      } else {
        Placement p;
        p.tool = tool;
        p.cut = cut_;
        // Places where the finger landed, not where it lifted within the slop.
        p.position = start0_;
        p.size = DefaultSize(tool);
        p.color = color_;
        const EditResult r = doc_.Place(p);
        if (r.ok) selected_ = r.placed;
        Apply(r);
      }
    }
    gesture_ = Gesture::None;
  } else if (gesture_ == Gesture::Pan && up0) {
    gesture_ = Gesture::None;
  } else if ((gesture_ == Gesture::Drag || gesture_ == Gesture::Turn) && up0 && up1) {
    // Only a preview that stands is an edit to save; a gesture that was refused or never moved
    // leaves dirty_ alone. Clearing previewed_ then keeps this step from being discarded by the
    // next gesture.
    if (previewed_) dirty_ = true;
    previewed_ = false;
    gesture_ = Gesture::None;
    finger1_ = -1;
    Refresh();
  }
}

// ---- What shows ----

void EditorScreen::RefreshWorld() {
  if (links.levelManager == nullptr || links.master == nullptr) return;
  links.levelManager->customLevel = doc_.shared();
  if (!links.levelManager->Load(0).ok()) return;
  // Comes before the switches below, so that anything it turns on is off again when the editor
  // shows the level.
  links.master->ResetAll();
  // The level stands still: no steps, no goal that could end it.
  if (links.physicsManager != nullptr) links.physicsManager->SimulationOff();
  if (links.gameManager != nullptr) {
    for (platform::Node* goal : links.gameManager->gameplayGO) SetActive(goal, false);
  }
  if (links.sdfManager != nullptr) links.sdfManager->diggingOn = false;
  if (links.uiManager != nullptr) links.uiManager->HideBlobCounter();
  FrameLevel();
}

void EditorScreen::FrameLevel() {
  platform::Camera* cam = platform::Camera::Main();
  const platform::Canvas* canvas = panelGO != nullptr ? platform::FindCanvas(*panelGO) : nullptr;
  if (cam == nullptr || canvas == nullptr) return;
  // The camera controller would follow a Descent level's blobs.
  if (links.cameraController != nullptr) links.cameraController->gameType = GameType::Reach;
  const float h = canvas->Size().y;
  // The height left between the bands. If it is 1200 of 1920 units, the distance below becomes 10
  // * 1920 / 1200 = 16.
  const float band = h - kEditorTopBand - kEditorBottomBand;
  if (h <= 0.0f || band <= 0.0f) return;
  // Distance scales the view; the play screen's view (at 10) fills the band.
  const float distance = 10.0f * h / band;
  const float viewHeight = 2.0f * distance * std::tan(0.5f * cam->fieldOfView * kPi / 180.0f);
  // How far the band's centre lies above the screen's centre, as a share of its height. The camera
  // is lowered by that share of the view, so that viewY_ appears in the middle of the band.
  const float bandCentre = (kEditorBottomBand + 0.5f * band) / h - 0.5f;
  if (doc_.gameType() != GameType::Descent) viewY_ = 0.0f;
  // The inner min keeps the lower bound from exceeding 0, as std::clamp needs its bounds in order.
  viewY_ = std::clamp(viewY_, std::min(doc_.cameraYMin(), 0.0f), 0.0f);
  cam->node().localPosition = vec3(0.0f, viewY_ - bandCentre * viewHeight, -distance);
}

void EditorScreen::Refresh() {
  // Say alone does not reach the screen: the text appears with the next Refresh.
  if (messageTxt != nullptr) messageTxt->text = message_;
  if (cutTxt != nullptr) cutTxt->text = cut_ ? "Cut" : "Add";
  if (colorTxt != nullptr) colorTxt->text = ColorName(color_);
  const GameType goal = doc_.gameType();
  for (size_t i = 0; i < goalImages.size(); ++i) {
    Tint(goalImages[i], static_cast<size_t>(goal) == i ? onColor : offColor);
  }
  for (size_t i = 0; i < toolImages.size() && i < toolColors.size(); ++i) {
    // Starts from the stored colour each time, so that repeated dimming does not add up.
    vec4 c = toolColors[i];
    if (static_cast<int>(i) != tool_) c.a *= 0.45f;
    Tint(toolImages[i], c);
  }
  SetActive(descentGO, goal == GameType::Descent);
  if (pairsTxt != nullptr) pairsTxt->text = "Pairs " + std::to_string(doc_.nbBlobsNeeded());
  if (depthTxt != nullptr) {
    depthTxt->text = "Depth " + std::to_string(static_cast<int>(std::lround(-doc_.cameraYMin())));
  }
  auto dim = [this](platform::UiImage* img, bool on) {
    vec4 c = onColor;
    if (!on) c.a *= 0.4f;
    Tint(img, c);
  };
  dim(shareImage, proven());
  dim(snapImage, doc_.snap());
  dim(undoImage, doc_.CanUndo());
  dim(redoImage, doc_.CanRedo());
  SetActive(doneGO, editing_ && Polygonal(Palette()[static_cast<size_t>(tool_)].tool) && !polygon_.empty());
  const std::optional<vec2> at = selected_ ? doc_.PositionOf(*selected_) : std::nullopt;
  // A selection whose element no longer exists has no position, which hides the ring.
  PlaceMark(selectionMark, at.value_or(vec2(0.0f)), at.has_value());
  for (size_t i = 0; i < pointMarks.size(); ++i) {
    PlaceMark(pointMarks[i], i < polygon_.size() ? polygon_[i] : vec2(0.0f), i < polygon_.size());
  }
}

}  // namespace sb::editor
