/*
 * Holds a level under edit and applies changes to it with undo and redo. The JSON in doc_ is the
 * source; level_ is its parsed form, used for picking and queries, and text_ is the canonical text
 * written from level_. An edit copies doc_, changes the copy and hands it to Commit, which checks
 * it, parses it and only then replaces the three together, so a refused edit leaves no trace.
 * Elements are addressed by group name and index, which must mean the same child in doc_ and
 * level_. A pocket in the sand is tied to its body by name alone.
 */
#include "editor/edit_document.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry_helper.h"
#include "level/level_file.h"
#include "level/level_writer.h"

namespace sb::editor {
namespace {

using nlohmann::json;
namespace G = geometry::GeometryHelper;

constexpr float kPi = 3.14159265358979f;
// Limits for one side or diameter, applied when an element is placed and when it is scaled.
constexpr float kMinSize = 0.2f;
constexpr float kMaxSize = 16.0f;
// Where elements may stand: the side walls' span, and the terrain quad's
// height (Descent levels reach far down).
constexpr float kHalfWidth = 3.0f;
constexpr float kTop = 8.0f;
constexpr float kBottomReachFit = -8.0f;
constexpr float kBottomDescent = -56.0f;
// A blob or a rigid box is placed in a pocket of its own, cut from the sand
// this much larger than itself, which moves and goes with it.
constexpr float kPocketScale = 1.5f;
// Place, Move, Transform and Delete find a body's pocket by this prefix plus the body's name, and
// ElementAt skips names that start with it.
constexpr const char* kPocketPrefix = "pocket of ";

json Point(vec2 p) { return json::array({p.x, p.y}); }
json Size(vec2 s) { return json::array({s.x, s.y}); }

// Anything but an array of two or more values reads as the origin. Entries that are not numbers
// make the JSON library throw.
vec2 ReadPoint(const json& v) {
  if (!v.is_array() || v.size() < 2) return vec2(0.0f);
  return vec2(v[0].get<float>(), v[1].get<float>());
}

// The operation and the color are left out of the JSON when not given, rather than written as
// null.
json Block(const char* category, const char* geometry, const char* operation = nullptr,
           std::optional<ElementColor> color = std::nullopt) {
  json b = {{"category", category}, {"geometry", geometry}};
  if (operation) b["operation"] = operation;
  if (color) b["color"] = std::string(ToString(*color));
  return b;
}

// Counterclockwise with sides of 1, so that an element's scale is its real size.
json UnitSquare() { return json::array({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}); }

// Diameter 1, one corner each 22.5 degrees, counterclockwise.
json UnitCircle() {
  json pts = json::array();
  for (int i = 0; i < 16; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / 16.0f;
    // Rounded so that the outline reads as an author would write it.
    pts.push_back({std::round(0.5f * std::cos(a) * 1e4f) / 1e4f, std::round(0.5f * std::sin(a) * 1e4f) / 1e4f});
  }
  return pts;
}

// Positive for a counterclockwise outline, negative for a clockwise one; the last point joins the
// first. Summed in double to keep small areas exact enough for their sign.
float SignedArea(const std::vector<vec2>& p) {
  double a = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const vec2 u = p[i], v = p[(i + 1) % p.size()];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return static_cast<float>(a / 2.0);
}

// Returns the children of the first group called `name` and adds the group at the end if there is
// none. The result refers into `doc`, so writing to it changes the document.
json& Group(json& doc, const std::string& name) {
  json& children = doc["tree"]["children"];
  for (json& g : children) {
    if (g.value("name", "") == name) {
      if (!g.contains("children")) g["children"] = json::array();
      return g["children"];
    }
  }
  children.push_back({{"name", name}, {"children", json::array()}});
  return children.back()["children"];
}

// For sand and rock Place also uses this name as the block's category, so the two must stay the
// same.
const char* GroupOf(Tool tool) {
  switch (tool) {
    case Tool::SandBox:
    case Tool::SandCircle:
    case Tool::SandPolygon:
      return "Sand";
    case Tool::RockBox:
    case Tool::RockCircle:
    case Tool::RockPolygon:
      return "Rock";
    case Tool::Blob:
      return "Blobs";
    case Tool::ObstacleBox:
    case Tool::ObstacleCircle:
      return "Obstacles";
    case Tool::RigidBox:
      return "Rigids";
    case Tool::Zone:
      return "Zones";
  }
  return "Sand";
}

// The loader's message without its file name ("level: Sand/2: ...").
std::string ShortReason(const std::string& error) {
  // Has to match the name that Commit gives to ParseLevel.
  const std::string prefix = "edit: ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

}  // namespace

// Builds the starting level as JSON and derives level_ and text_ from it, without an undo step.
// The starting values must parse, since level_ is used right away.
EditDocument::EditDocument(GameType type) {
  const bool descent = type == GameType::Descent;
  json doc = {{"gameType", std::string(ToString(type))}};
  if (descent) {
    // The same defaults as in SetGameType.
    doc["nbBlobsNeeded"] = 1;
    doc["cameraYMin"] = -48.0;
  }
  doc["tree"] = {{"name", "My level"}, {"children", json::array()}};
  json& sand = Group(doc, "Sand");
  json& rock = Group(doc, "Rock");
  if (descent) {
    // Spans y from -55 to 7, so its lower edge meets the top of the floor at -55. The width of 8.4
    // reaches 4.2 to each side, past the span where elements may stand.
    sand.push_back({{"name", "fill"},
                    {"block", Block("Sand", "Box", "Plus")},
                    {"position", Point({0.0f, -24.0f})},
                    {"scale", Size({8.4f, 62.0f})}});
    rock.push_back({{"name", "floor"},
                    {"block", Block("Rock", "Box", "Plus")},
                    {"position", Point({0.0f, -55.6f})},
                    {"scale", Size({8.4f, 1.2f})}});
  } else {
    // Spans y from -8 to 5; the floor's top at -7 lies inside it.
    sand.push_back({{"name", "fill"},
                    {"block", Block("Sand", "Box", "Plus")},
                    {"position", Point({0.0f, -1.5f})},
                    {"scale", Size({8.4f, 13.0f})}});
    rock.push_back({{"name", "floor"},
                    {"block", Block("Rock", "Box", "Plus")},
                    {"position", Point({0.0f, -7.6f})},
                    {"scale", Size({8.4f, 1.2f})}});
  }
  Group(doc, "Blobs");
  if (type == GameType::Fit) Group(doc, "Zones");
  doc_ = doc;
  std::string text = doc_.dump();
  level::LevelResult r = level::ParseLevel(text, "edit");
  level_ = r.level;
  text_ = level::WriteLevel(*level_);
}

// On failure the reason goes to *error, which must not be null. On success a fresh document has
// its text, JSON and parsed level replaced together, so they describe the same level.
std::optional<EditDocument> EditDocument::FromLevelText(const std::string& text, std::string* error) {
  level::LevelResult r = level::ParseLevel(text, "level");
  if (!r.ok()) {
    *error = r.error;
    return std::nullopt;
  }
  EditDocument d;
  // The document is the canonical text's JSON: every number as the loader
  // will read it.
  d.text_ = level::WriteLevel(*r.level);
  d.doc_ = json::parse(d.text_);
  d.level_ = r.level;
  return d;
}

// Rounds to the nearest multiple of kSnapStep, or returns `v` unchanged with snapping off. With a
// step of 0.25, 0.4 would become 0.5.
vec2 EditDocument::Snapped(vec2 v) const {
  if (!snap_) return v;
  return vec2(std::round(v.x / kSnapStep) * kSnapStep, std::round(v.y / kSnapStep) * kSnapStep);
}

// The one way an edit takes effect. All checks come before the first member changes, so on a
// refusal the document and its history stay as they were. `placed` is passed through to a
// successful result.
EditResult EditDocument::Commit(json next, std::optional<ElementRef> placed) {
  // Everything the editor makes stays on the level's width and height.
  const float bottom = next.value("gameType", "") == "Descent" ? kBottomDescent : kBottomReachFit;
  for (const json& g : next["tree"]["children"]) {
    if (!g.contains("children")) continue;
    for (const json& e : g["children"]) {
      if (!e.contains("position")) continue;
      const vec2 p = ReadPoint(e["position"]);
      // Only the position is limited, not the extent: a wide element may reach past the edges.
      // Hint strokes have no position and are not checked here.
      if (std::fabs(p.x) > kHalfWidth || p.y > kTop || p.y < bottom) {
        return {false, "that is off the level", std::nullopt};
      }
      // Tested in the element's own coordinates, since moving an outline does not change whether
      // it crosses itself.
      if (e.contains("polygon") && g.value("name", "") != "Obstacles" && g.value("name", "") != "Zones") {
        std::vector<vec2> outline;
        for (const json& q : e["polygon"]) outline.push_back(ReadPoint(q));
        if (OutlineCrossesItself(outline)) return {false, "an outline must not cross itself", std::nullopt};
      }
    }
  }
  const std::string text = next.dump();
  level::LevelResult r = level::ParseLevel(text, "edit");
  if (!r.ok()) return {false, ShortReason(r.error), std::nullopt};
  // The old document becomes an undo step, and beyond kUndoSteps the oldest is dropped. The redo
  // steps go, because they follow from a state that this edit has left.
  past_.push_back(std::move(doc_));
  if (past_.size() > kUndoSteps) past_.pop_front();
  future_.clear();
  doc_ = std::move(next);
  level_ = r.level;
  text_ = level::WriteLevel(*level_);
  return {true, "", placed};
}

// Points into `doc`, or is null for an unknown group or an index out of range. The pointer is void
// once the group's array grows or shrinks.
json* EditDocument::Element(json& doc, const ElementRef& element) const {
  for (json& g : doc["tree"]["children"]) {
    if (g.value("name", "") != element.group || !g.contains("children")) continue;
    json& children = g["children"];
    if (element.index < 0 || element.index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(element.index)];
  }
  return nullptr;
}

EditResult EditDocument::Place(Placement p) {
  json next = doc_;
  p.position = Snapped(p.position);
  if (p.tool != Tool::SandPolygon && p.tool != Tool::RockPolygon) {
    // Clamped after snapping, so a size that snaps to 0 still comes out as kMinSize. Polygons take
    // their size from the outline instead.
    p.size = glm::clamp(Snapped(p.size), vec2(kMinSize), vec2(kMaxSize));
  }
  const char* group = GroupOf(p.tool);
  json& children = Group(next, group);
  const char* op = p.cut ? "Minus" : "Plus";
  json e;
  int pocketOf = -1;
  switch (p.tool) {
    case Tool::SandBox:
    case Tool::RockBox:
      e = {{"block", Block(group, "Box", op)}, {"position", Point(p.position)}, {"scale", Size(p.size)}};
      break;
    case Tool::SandCircle:
    case Tool::RockCircle:
      e = {{"block", Block(group, "Circle", op)}, {"position", Point(p.position)}, {"scale", p.size.x}};
      break;
    case Tool::SandPolygon:
    case Tool::RockPolygon: {
      std::vector<vec2> outline = p.outline;
      if (outline.size() < 3) return {false, "a polygon needs 3 points or more", std::nullopt};
      if (OutlineCrossesItself(outline)) return {false, "an outline must not cross itself", std::nullopt};
      // Stored outlines run counterclockwise, whichever way they were drawn.
      if (SignedArea(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
      vec2 centre(0.0f);
      for (vec2 q : outline) centre += q;
      // The mean of the corners, not the centre of area. The points are stored relative to the
      // snapped centre, so snapping does not shift the shape: (0,0), (3,0), (0,3) around (1,1)
      // become (-1,-1), (2,-1), (-1,2).
      centre = Snapped(centre / static_cast<float>(outline.size()));
      json pts = json::array();
      for (vec2 q : outline) pts.push_back(Point(q - centre));
      e = {{"block", Block(group, "Polygon", op)}, {"position", Point(centre)}, {"polygon", pts}};
      break;
    }
    case Tool::Blob:
      e = {{"block", Block("Blob", "Circle", nullptr, p.color)}, {"position", Point(p.position)}, {"scale", p.size.x}};
      // Only marks that a pocket is needed; the value itself is not used beyond being 0 or more.
      pocketOf = static_cast<int>(children.size());
      break;
    case Tool::ObstacleBox:
    case Tool::ObstacleCircle:
      // An obstacle carries its outline and a scale of three parts. A circle uses the width for
      // both sides, so it stays round.
      e = {{"block", Block("Rigid", p.tool == Tool::ObstacleBox ? "Box" : "Circle")},
           {"position", Point(p.position)},
           {"rotation", p.degrees},
           {"scale", json::array({p.size.x, p.tool == Tool::ObstacleBox ? p.size.y : p.size.x, 1.0f})},
           {"polygon", p.tool == Tool::ObstacleBox ? UnitSquare() : UnitCircle()}};
      break;
    case Tool::RigidBox:
      e = {{"block", Block("Rigid", "Box")},
           {"position", Point(p.position)},
           {"rotation", p.degrees},
           {"scale", Size(p.size)}};
      pocketOf = static_cast<int>(children.size());
      break;
    case Tool::Zone:
      e = {{"block", Block("Zone", "Polygon", nullptr, p.color)},
           {"position", Point(p.position)},
           {"scale", Size(p.size)},
           {"polygon", UnitSquare()}};
      break;
  }
  // Names tie a body to its pocket: "blue 2" and "pocket of blue 2".
  std::string name = std::string(p.tool == Tool::RigidBox ? "box" : group) + " " + std::to_string(children.size());
  if (p.tool == Tool::Blob) name = std::string(ToString(p.color)) + " " + std::to_string(children.size());
  e["name"] = name;
  children.push_back(e);
  const ElementRef placed{group, static_cast<int>(children.size()) - 1};
  if (pocketOf >= 0) {
    // The pocket is a circle, 1.5 times the longer side across. That holds a box at any angle: the
    // worst case, a square of side 1, has a diagonal of about 1.41.
    const float d = std::max(p.size.x, p.size.y) * kPocketScale;
    // Added in the same edit as the body, so one undo removes both.
    Group(next, "Sand")
        .push_back({{"name", kPocketPrefix + name},
                    {"block", Block("Sand", "Circle", "Minus")},
                    {"position", Point(p.position)},
                    {"scale", d}});
  }
  return Commit(std::move(next), placed);
}

EditResult EditDocument::Move(const ElementRef& element, vec2 delta) {
  json next = doc_;
  json* e = Element(next, element);
  if (!e) return {false, "nothing there", std::nullopt};
  const vec2 from = ReadPoint(e->value("position", json::array({0, 0})));
  // The target is snapped, not the step, so an element off the grid lands on it.
  const vec2 to = Snapped(from + delta);
  (*e)["position"] = Point(to);
  const std::string pocket = kPocketPrefix + e->value("name", "");
  for (json& s : Group(next, "Sand")) {
    // The pocket moves by the distance really covered, not by `delta`, and so keeps its place
    // around the body after snapping.
    if (s.value("name", "") == pocket) s["position"] = Point(ReadPoint(s["position"]) + (to - from));
  }
  return Commit(std::move(next));
}

EditResult EditDocument::Transform(const ElementRef& element, float degrees, float factor) {
  json next = doc_;
  json* e = Element(next, element);
  if (!e) return {false, "nothing there", std::nullopt};
  // Written as a negation so that a factor that is not a number is refused too.
  if (!(factor > 0.0f) || !std::isfinite(factor) || !std::isfinite(degrees)) return {false, "not a size", std::nullopt};
  const std::string geometry = (*e)["block"].value("geometry", "");
  const bool terrainShape = element.group == "Sand" || element.group == "Rock";
  // Sand and rock boxes and circles, and blobs, are never turned: their
  // readers take position and size alone.
  const bool turns = !(terrainShape && geometry != "Polygon") && element.group != "Blobs";
  if (turns && degrees != 0.0f) {
    const float now = e->contains("rotation") && (*e)["rotation"].is_number() ? (*e)["rotation"].get<float>() : 0.0f;
    // fmod keeps the angle within one turn either way: 350 + 30 gives 20, which snapping then
    // rounds to 15.
    float next_deg = std::fmod(now + degrees, 360.0f);
    if (snap_) next_deg = std::round(next_deg / 15.0f) * 15.0f;
    (*e)["rotation"] = next_deg;
  }
  json& s = (*e)["scale"];
  // Each side is clamped by itself, so a shape's proportions can change at the limits.
  auto grow = [&](float v) { return std::clamp(v * factor, kMinSize, kMaxSize); };
  if (!e->contains("scale")) {
    s = grow(1.0f);
  } else if (s.is_number()) {
    s = grow(s.get<float>());
  } else {
    for (auto& c : s) {
      // The last part of a three-part scale stays as it is: [2, 1, 1] times 1.5 is [3, 1.5, 1].
      if (&c != &s.back() || s.size() < 3) c = grow(c.get<float>());
    }
  }
  const std::string pocket = kPocketPrefix + e->value("name", "");
  // Taken after clamping, so the pocket follows the size the body really has, by the same rule as
  // in Place.
  const float size = s.is_number() ? s.get<float>() : std::max(s[0].get<float>(), s[1].get<float>());
  for (json& sand : Group(next, "Sand")) {
    if (sand.value("name", "") == pocket) sand["scale"] = size * kPocketScale;
  }
  return Commit(std::move(next));
}

EditResult EditDocument::Delete(const ElementRef& element) {
  json next = doc_;
  json* e = Element(next, element);
  if (!e) return {false, "nothing there", std::nullopt};
  // Read before the erase, after which `e` no longer points to this element.
  const std::string pocket = kPocketPrefix + e->value("name", "");
  for (json& g : next["tree"]["children"]) {
    if (g.value("name", "") != element.group) continue;
    // Later elements of the group move down by one, and removing a pocket does the same in the
    // sand, so an ElementRef taken before may now name another element.
    g["children"].erase(static_cast<size_t>(element.index));
    break;
  }
  json& sand = Group(next, "Sand");
  for (size_t i = 0; i < sand.size(); ++i) {
    if (sand[i].value("name", "") == pocket) {
      sand.erase(i);
      break;
    }
  }
  return Commit(std::move(next));
}

// Descent values already present are kept, and leaving Descent removes them. Commit applies the
// new type's lower limit, so a level with an element below -8 cannot leave Descent.
EditResult EditDocument::SetGameType(GameType type) {
  json next = doc_;
  next["gameType"] = std::string(ToString(type));
  if (type == GameType::Descent) {
    if (!next.contains("nbBlobsNeeded")) next["nbBlobsNeeded"] = 1;
    if (!next.contains("cameraYMin")) next["cameraYMin"] = -48.0;
  } else {
    next.erase("nbBlobsNeeded");
    next.erase("cameraYMin");
  }
  if (type == GameType::Fit) Group(next, "Zones");
  return Commit(std::move(next));
}

EditResult EditDocument::SetDescent(int nbBlobsNeeded, float cameraYMin) {
  if (gameType() != GameType::Descent) return {false, "only a Descent level has a shaft", std::nullopt};
  if (nbBlobsNeeded < 1 || nbBlobsNeeded > 50) return {false, "pairs needed: 1 to 50", std::nullopt};
  // Allows -52 to 0. The negated form also refuses a value that is not a number.
  if (!(cameraYMin >= kBottomDescent + 4.0f && cameraYMin <= 0.0f)) {
    return {false, "the shaft's bottom must lie within the level", std::nullopt};
  }
  json next = doc_;
  next["nbBlobsNeeded"] = nbBlobsNeeded;
  next["cameraYMin"] = cameraYMin;
  return Commit(std::move(next));
}

// Replaces the whole list of strokes in one undo step; an empty list clears it.
EditResult EditDocument::SetHintStrokes(const std::vector<HintStroke>& strokes) {
  json next = doc_;
  const char* group = gameType() == GameType::Descent ? "Solution" : "Hint";
  json& children = Group(next, group);
  children = json::array();
  for (const HintStroke& stroke : strokes) {
    if (stroke.points.size() < 2) continue;
    json line = json::array();
    for (vec2 p : stroke.points) line.push_back(Point(p));
    // Counts the strokes kept so far, so the indices have no gaps where a stroke of fewer than two
    // points was skipped.
    const int index = static_cast<int>(children.size());
    children.push_back({{"name", "stroke " + std::to_string(index)},
                        {"line", std::move(line)},
                        {"stroke", {{"strokeIndex", index}, {"timeBeforeStroke", std::max(stroke.delay, 0.0f)}}}});
  }
  return Commit(std::move(next));
}

// The history holds only JSON, so the parsed level and the text are made anew. Documents in it
// were parsed once before they got there.
bool EditDocument::Undo() {
  if (past_.empty()) return false;
  future_.push_back(std::move(doc_));
  doc_ = std::move(past_.back());
  past_.pop_back();
  level_ = level::ParseLevel(doc_.dump(), "edit").level;
  text_ = level::WriteLevel(*level_);
  return true;
}

// Unlike Undo, the current document is dropped and cannot be brought back with Redo.
bool EditDocument::DiscardLast() {
  if (past_.empty()) return false;
  doc_ = std::move(past_.back());
  past_.pop_back();
  level_ = level::ParseLevel(doc_.dump(), "edit").level;
  text_ = level::WriteLevel(*level_);
  return true;
}

bool EditDocument::Redo() {
  if (future_.empty()) return false;
  // Needs no limit: a redo only returns a step that Undo took out of past_.
  past_.push_back(std::move(doc_));
  doc_ = std::move(future_.back());
  future_.pop_back();
  level_ = level::ParseLevel(doc_.dump(), "edit").level;
  text_ = level::WriteLevel(*level_);
  return true;
}

// Counts the children of the parsed level, pockets included for the sand; a missing group counts
// as 0.
int EditDocument::Count(const std::string& group) const {
  const level::LevelNode* g = level_->initTemplate ? level_->initTemplate->FindChild(group) : nullptr;
  return g ? g->ChildCount() : 0;
}

std::optional<vec2> EditDocument::PositionOf(const ElementRef& element) const {
  const level::LevelNode* g = level_->initTemplate ? level_->initTemplate->FindChild(element.group) : nullptr;
  if (!g || element.index < 0 || element.index >= g->ChildCount()) return std::nullopt;
  return g->Child(element.index)->LevelPosition();
}

std::optional<ElementRef> EditDocument::ElementAt(vec2 point) const {
  if (!level_->initTemplate) return std::nullopt;
  const level::LevelNode& root = *level_->initTemplate;
  // The order decides who wins where elements overlap: bodies come before the terrain they lie in,
  // and the sand, which fills most of a new level, comes last.
  for (const char* group : {"Blobs", "Rigids", "Obstacles", "Zones", "Rock", "Sand"}) {
    const level::LevelNode* g = root.FindChild(group);
    if (!g) continue;
    // The last placed is drawn on top: it is found first.
    for (int i = g->ChildCount() - 1; i >= 0; --i) {
      const level::LevelNode& e = *g->Child(i);
      if (!e.buildingBlock) continue;
      // A pocket is picked with its body, never alone.
      if (e.name.rfind(kPocketPrefix, 0) == 0) continue;
      const auto geo = e.buildingBlock->geometry;
      const vec2 c = e.LevelPosition();
      bool hit = false;
      if (e.polygon) {
        std::vector<vec2> outline;
        // The point is in level coordinates, so the outline is brought there before the test.
        for (vec2 q : *e.polygon) outline.push_back(e.ToLevel(q));
        hit = G::PointInPolygon(point, outline);
      } else if (geo == level::BuildingBlock::Geometry::Circle || std::string(group) == "Blobs") {
        // The scale is a diameter, hence the half.
        hit = Length(point - c) <= e.localScale.x * 0.5f;
      } else {
        // Boxes: in the element's own frame.
        const float a = -e.LevelAngleDegrees() * kPi / 180.0f;
        const vec2 d = point - c;
        // Turns the offset back by the element's angle. For a box 2 by 1 turned 90 degrees, a
        // point 0.8 above the centre becomes (0.8, 0), which lies within 1 and 0.5.
        const vec2 local(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
        hit = std::fabs(local.x) <= e.localScale.x * 0.5f && std::fabs(local.y) <= e.localScale.y * 0.5f;
      }
      if (hit) return ElementRef{group, i};
    }
  }
  return std::nullopt;
}

std::vector<vec2> SimplifyLine(const std::vector<vec2>& line, float tolerance) {
  if (line.size() <= 2) return line;
  std::vector<bool> keep(line.size(), false);
  keep.front() = keep.back() = true;
  // A list of open spans instead of recursion, so a long line cannot exhaust the call stack.
  std::vector<std::pair<size_t, size_t>> spans = {{0, line.size() - 1}};
  while (!spans.empty()) {
    auto [a, b] = spans.back();
    spans.pop_back();
    // Below any distance, so a span of two neighbours, with nothing between them, is not split for
    // a tolerance of 0 or more.
    float worst = -1.0f;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const float d = Length(line[i] - G::GetClosestPointOnEdge(line[i], line[a], line[b]));
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance) {
      keep[at] = true;
      spans.push_back({a, at});
      spans.push_back({at, b});
    }
  }
  std::vector<vec2> out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) out.push_back(line[i]);
  }
  return out;
}

// Compares each pair of edges that share no corner, so the work grows with the square of the
// corners. In (0,0), (1,1), (1,0), (0,1) the first and third edges meet at (0.5, 0.5), and the
// answer is true.
bool OutlineCrossesItself(const std::vector<vec2>& outline) {
  const size_t n = outline.size();
  if (n < 3) return true;
  for (size_t i = 0; i < n; ++i) {
    const vec2 a0 = outline[i], a1 = outline[(i + 1) % n];
    // An edge without length counts as a crossing, which also covers an outline whose last point
    // repeats its first.
    if (a0 == a1) return true;
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // they share the first corner
      const vec2 b0 = outline[j], b1 = outline[(j + 1) % n];
      // Edges that merely touch count as crossing too, with a small margin for rounding.
      if (G::GetDistanceBetweenSegments(a0, a1, b0, b1) <= 1e-6f) return true;
    }
  }
  return false;
}

}  // namespace sb::editor
