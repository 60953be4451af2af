/*
 * Turns a level's JSON text into a LevelData, or into an error message naming the place that is
 * wrong. ParseLevelText parses the JSON, lets Parser::Record fill the record and its node tree,
 * and passes the result to CheckLevel, which tests the values and the tree against the level
 * limits. Both stages stop at the first problem, and the level is handed over only when both have
 * passed. LoadLevelFile and LoadLevelAsset differ in where the text comes from and share
 * ParseLevel. NodePath gives both stages the same way of naming a node.
 */
#include "level/level_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/level_names.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "shared/message_text.h"

namespace sb::level {
namespace {

using nlohmann::json;
using Category = BuildingBlock::Category;
using Geometry = BuildingBlock::Geometry;
using Operation = BuildingBlock::Operation;

// The position of a name in the table is cast straight to the enum, so each table must list its
// names in enumerator order, from value 0 and without gaps. The comparison is exact, including
// case.
template <class Enum, size_t N>
std::optional<Enum> ParseName(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

template <size_t N>
std::string NameList(const std::string_view (&names)[N]) {
  std::string s;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) s += ", ";
    s += '"';
    s.append(names[i]);
    s += '"';
  }
  return s;
}

// The name table is indexed by the enum value. CheckTerrain uses the result as the name of the
// group to look up, so a category and its terrain group share one name.
std::string GroupOf(Category c) { return std::string(kCategoryNames[static_cast<int>(c)]); }

// ---------------------------------------------------------------------------
// Stage 1: JSON to LevelData. Each reader returns false after recording the
// first problem in the Parser; nothing is read after a failure.

class Parser {
 public:
  // Returning false lets a reader write return Fail(...) in one step. The first message is kept,
  // so a caller further up cannot replace the more exact place recorded deeper down.
  bool Fail(const std::string& place, const std::string& what) {
    if (error_.empty()) error_ = place + ": " + what;
    return false;
  }
  const std::string& error() const { return error_; }

  /// Refuses keys of `obj` outside `allowed` (a misspelt key would otherwise
  /// be silently ignored).
  bool OnlyKeys(const json& obj, const std::string& place, std::initializer_list<std::string_view> allowed) {
    // obj must already be known to be an object, since key() is not available on the elements of
    // other JSON values; the callers test is_object first.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (std::string_view k : allowed) known = known || k == it.key();
      if (!known) return Fail(Join(place, it.key()), "unknown key");
    }
    return true;
  }

  // Join("Sand/2", "block") gives "Sand/2/block". The empty place is that of the record itself, so
  // a key there is named without a leading slash.
  static std::string Join(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "/" + std::string(key);
  }

  bool Float(const json& v, const std::string& place, float* out) {
    if (!v.is_number()) return Fail(place, "must be a number");
    double d = v.get<double>();
    // Both widths are tested: 1e39 is a finite double but lies beyond the float range of about
    // 3.4e38. The output is written after the tests, so a refused value leaves it as it was.
    float f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f)) return Fail(place, "must be a finite number");
    *out = f;
    return true;
  }

  bool Int32(const json& v, const std::string& place, int32_t* out) {
    if (!v.is_number_integer()) return Fail(place, "must be a whole number");
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // The library keeps non-negative whole numbers as unsigned. They are compared as uint64_t,
    // because 18446744073709551615 read as int64_t would be -1 and would be accepted. 3000000000
    // is refused as above 2147483647.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(kMax)) return Fail(place, "is out of range");
      *out = static_cast<int32_t>(u);
      return true;
    }
    int64_t i = v.get<int64_t>();
    if (i < kMin || i > kMax) return Fail(place, "is out of range");
    *out = static_cast<int32_t>(i);
    return true;
  }

  bool String(const json& v, const std::string& place, std::string* out) {
    if (!v.is_string()) return Fail(place, "must be a text");
    *out = v.get<std::string>();
    return true;
  }

  template <class Enum, size_t N>
  bool EnumName(const json& v, const std::string& place, const std::string_view (&names)[N], Enum* out) {
    std::string name;
    if (!String(v, place, &name)) return false;
    auto e = ParseName<Enum>(names, name);
    if (!e) return Fail(place, "unknown name \"" + name + "\" (one of " + NameList(names) + ")");
    *out = *e;
    return true;
  }

  /// [x, y] when `allowZ` is false; [x, y] or [x, y, z] otherwise (z = 0).
  bool Point(const json& v, const std::string& place, bool allowZ, vec3* out) {
    if (!v.is_array() || v.size() < 2 || v.size() > (allowZ ? 3u : 2u)) {
      return Fail(place, allowZ ? "must be a point [x, y] or [x, y, z]" : "must be a point [x, y]");
    }
    vec3 p(0.0f);
    for (size_t i = 0; i < v.size(); ++i) {
      if (!Float(v[i], place, &p[static_cast<int>(i)])) return false;
    }
    *out = p;
    return true;
  }

  bool Path2(const json& v, const std::string& place, std::vector<vec2>* out) {
    // An empty list or one of two points is accepted here. Whether an outline has enough points
    // depends on the element, so that is left to the checks of the second stage.
    if (!v.is_array()) return Fail(place, "must be a list of points [[x, y], ...]");
    out->clear();
    out->reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      vec3 p(0.0f);
      if (!Point(v[i], Join(place, std::to_string(i)), false, &p)) return false;
      out->push_back(vec2(p.x, p.y));
    }
    return true;
  }

  /// A number (degrees about z) or a quaternion {"x", "y", "z", "w"}.
  bool Rotation(const json& v, const std::string& place, quat* out) {
    if (v.is_number()) {
      float deg = 0.0f;
      if (!Float(v, place, &deg)) return false;
      *out = RotationZ(deg);
      return true;
    }
    if (!v.is_object()) return Fail(place, "must be degrees about z or a quaternion {\"x\", \"y\", \"z\", \"w\"}");
    if (!OnlyKeys(v, place, {"x", "y", "z", "w"})) return false;
    float c[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
      auto it = v.find(keys[i]);
      if (it == v.end()) return Fail(Join(place, keys[i]), "missing");
      if (!Float(*it, Join(place, keys[i]), &c[i])) return false;
    }
    // The length in double: the squares of large components overflow a
    // float, which would normalise the rotation to zero.
    const double len = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2] + double(c[3]) * c[3]);
    // {0, 0, 2, 2} has length 2.83 and becomes z = w = 0.707, a quarter turn about z. The division
    // needs a length clearly above zero. The quat constructor takes w first, which is why c[3]
    // leads although keys lists it last.
    if (!(len > 1e-6)) return Fail(place, "a rotation quaternion must not be zero");
    *out = quat(float(c[3] / len), float(c[0] / len), float(c[1] / len), float(c[2] / len));
    return true;
  }

  /// A number (the same on all axes), [x, y] (z = 1) or [x, y, z].
  bool Scale(const json& v, const std::string& place, vec3* out) {
    // Zero and negative factors pass here; the checks of blobs, rigid bodies and terrain later
    // refuse them where a positive size is needed.
    if (v.is_number()) {
      float s = 1.0f;
      if (!Float(v, place, &s)) return false;
      *out = vec3(s);
      return true;
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return Fail(place, "must be a number, [x, y] or [x, y, z]");
    vec3 s(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
      if (!Float(v[i], place, &s[static_cast<int>(i)])) return false;
    }
    *out = s;
    return true;
  }

  bool Block(const json& v, const std::string& place, BuildingBlock* out) {
    if (!v.is_object()) return Fail(place, "must be an object");
    if (!OnlyKeys(v, place, {"category", "geometry", "operation", "color"})) return false;
    BuildingBlock b;
    auto cat = v.find("category");
    if (cat == v.end()) return Fail(Join(place, "category"), "missing");
    if (!EnumName(*cat, Join(place, "category"), kCategoryNames, &b.category)) return false;
    auto geo = v.find("geometry");
    if (geo == v.end()) return Fail(Join(place, "geometry"), "missing");
    if (!EnumName(*geo, Join(place, "geometry"), kGeometryNames, &b.geometry)) return false;
    // The terrain reads the operation and the blobs and zones read the
    // colour: there they must be written out; elsewhere they keep the
    // record's defaults (Plus, Blue).
    const bool terrain = b.category == Category::Sand || b.category == Category::Rock;
    const bool coloured = b.category == Category::Blob || b.category == Category::Zone;
    auto op = v.find("operation");
    // An operation that is given is checked even for blocks that do not need one, so a misspelt
    // name is reported for any category.
    if (op != v.end()) {
      if (!EnumName(*op, Join(place, "operation"), kOperationNames, &b.operation)) return false;
    } else if (terrain) {
      return Fail(Join(place, "operation"), "missing (\"Plus\" or \"Minus\")");
    }
    auto col = v.find("color");
    if (col != v.end()) {
      std::string name;
      if (!String(*col, Join(place, "color"), &name)) return false;
      auto c = ParseElementColor(name);
      if (!c) {
        return Fail(Join(place, "color"), "unknown name \"" + name +
                                              "\" (one of \"Blue\", \"Pink\", \"Grey\", \"Orange\", \"Violet\", "
                                              "\"Green\", \"Red\", \"FrozenBlue\")");
      }
      b.color = *c;
    } else if (coloured) {
      return Fail(Join(place, "color"), "missing");
    }
    *out = b;
    return true;
  }

  bool Stroke(const json& v, const std::string& place, StrokeData* out) {
    if (!v.is_object()) return Fail(place, "must be an object");
    if (!OnlyKeys(v, place, {"strokeIndex", "timeBeforeStroke"})) return false;
    StrokeData s;
    auto idx = v.find("strokeIndex");
    if (idx == v.end()) return Fail(Join(place, "strokeIndex"), "missing");
    // The permitted range depends on how many active strokes the group has, so it is left to
    // CheckHint, which runs once the whole tree is read.
    if (!Int32(*idx, Join(place, "strokeIndex"), &s.strokeIndex)) return false;
    auto t = v.find("timeBeforeStroke");
    if (t == v.end()) return Fail(Join(place, "timeBeforeStroke"), "missing");
    if (!Float(*t, Join(place, "timeBeforeStroke"), &s.timeBeforeStroke)) return false;
    if (s.timeBeforeStroke < 0.0f) return Fail(Join(place, "timeBeforeStroke"), "must not be negative");
    *out = s;
    return true;
  }

  /// Fills `node` (already placed in its tree, so that its path is known)
  /// from `v`, then its children.
  /// `indexPlace` is the node's place by index ("Sand/2", "tree/1"; the
  /// root's is "tree"), which holds below the groups.
  bool Node(const json& v, LevelNode* node, int depth, const std::string& indexPlace) {
    if (!v.is_object()) return Fail(indexPlace, "a node must be an object");
    if (auto it = v.find("name"); it != v.end()) {
      if (!String(*it, Join(indexPlace, "name"), &node->name)) return false;
    }
    // A group is named by its name, so that is read first.
    const std::string place = depth == 1 ? NodePath(*node) : indexPlace;
    // From here on messages use place. A direct child of the root named "Sand" appears as
    // "Sand/position" instead of "tree/0/position", provided no earlier sibling has that name.
    if (!OnlyKeys(v, place,
                  {"name", "comment", "active", "position", "rotation", "scale", "block", "polygon", "composite",
                   "line", "stroke", "children"})) {
      return false;
    }
    if (auto it = v.find("comment"); it != v.end()) {
      std::string ignored;
      if (!String(*it, Join(place, "comment"), &ignored)) return false;
    }
    if (auto it = v.find("active"); it != v.end()) {
      if (!it->is_boolean()) return Fail(Join(place, "active"), "must be true or false");
      node->activeSelf = it->get<bool>();
    }
    if (auto it = v.find("position"); it != v.end()) {
      if (!Point(*it, Join(place, "position"), true, &node->localPosition)) return false;
    }
    if (auto it = v.find("rotation"); it != v.end()) {
      if (!Rotation(*it, Join(place, "rotation"), &node->localRotation)) return false;
    }
    if (auto it = v.find("scale"); it != v.end()) {
      if (!Scale(*it, Join(place, "scale"), &node->localScale)) return false;
    }
    if (auto it = v.find("block"); it != v.end()) {
      BuildingBlock b;
      if (!Block(*it, Join(place, "block"), &b)) return false;
      node->buildingBlock = b;
    }
    if (auto it = v.find("polygon"); it != v.end()) {
      std::vector<vec2> points;
      if (!Path2(*it, Join(place, "polygon"), &points)) return false;
      node->polygon = std::move(points);
    }
    if (auto it = v.find("composite"); it != v.end()) {
      const std::string cplace = Join(place, "composite");
      // At least one path is required because CheckTerrain and CheckZones read path 0 without
      // testing for an empty list.
      if (!it->is_array() || it->empty())
        return Fail(cplace, "must be a list of one or more paths [[[x, y], ...], ...]");
      std::vector<std::vector<vec2>> paths(it->size());
      for (size_t i = 0; i < it->size(); ++i) {
        if (!Path2((*it)[i], Join(cplace, std::to_string(i)), &paths[i])) return false;
      }
      node->composite = std::move(paths);
    }
    if (auto it = v.find("line"); it != v.end()) {
      const std::string lplace = Join(place, "line");
      if (!it->is_array()) return Fail(lplace, "must be a list of points [[x, y, z], ...]");
      std::vector<vec3> points(it->size());
      for (size_t i = 0; i < it->size(); ++i) {
        if (!Point((*it)[i], Join(lplace, std::to_string(i)), true, &points[i])) return false;
      }
      node->line = std::move(points);
    }
    if (auto it = v.find("stroke"); it != v.end()) {
      StrokeData s;
      if (!Stroke(*it, Join(place, "stroke"), &s)) return false;
      node->stroke = s;
    }
    if (auto it = v.find("children"); it != v.end()) {
      const std::string chplace = Join(place, "children");
      if (!it->is_array()) return Fail(chplace, "must be a list of nodes");
      // The root has depth 0, so nodes exist down to depth kMaxLevelTreeDepth. The limit bounds
      // the recursion here and in the later walks over the tree, which go as deep as the file is
      // nested. An empty children list on the deepest level is accepted.
      if (!it->empty() && depth + 1 > kMaxLevelTreeDepth) {
        return Fail(chplace, "nodes are nested deeper than " + std::to_string(kMaxLevelTreeDepth) + " levels");
      }
      for (size_t i = 0; i < it->size(); ++i) {
        // The child is attached before it is read because NodePath finds a node through its
        // parent. A failure leaves a partly filled tree behind, which ParseLevelText gives up
        // together with the record.
        LevelNode* child = node->AddChild("");
        const std::string childPlace = (depth == 0 ? std::string("tree") : place) + "/" + std::to_string(i);
        if (!Node((*it)[i], child, depth + 1, childPlace)) return false;
      }
    }
    return true;
  }

  // The order of reading matters: gameType decides whether the next two values are required, and
  // the tree must exist before Twist can look up the elements it names.
  bool Record(const json& doc, LevelData* out, std::shared_ptr<LevelNode>* root) {
    if (!doc.is_object()) return Fail("top level", "must be an object");
    if (!OnlyKeys(doc, "", {"gameType", "nbBlobsNeeded", "cameraYMin", "comment", "twist", "tree"})) return false;
    if (auto it = doc.find("comment"); it != doc.end()) {
      std::string ignored;
      if (!String(*it, "comment", &ignored)) return false;
    }
    auto type = doc.find("gameType");
    if (type == doc.end()) return Fail("gameType", "missing (\"Reach\", \"Fit\" or \"Descent\")");
    std::string typeName;
    if (!String(*type, "gameType", &typeName)) return false;
    auto gameType = ParseGameType(typeName);
    if (!gameType)
      return Fail("gameType", "unknown name \"" + typeName + "\" (one of \"Reach\", \"Fit\", \"Descent\")");
    out->gameType = *gameType;
    // Only Descent levels read these two; there they must be written out.
    const bool descent = out->gameType == GameType::Descent;
    if (auto it = doc.find("nbBlobsNeeded"); it != doc.end()) {
      if (!Int32(*it, "nbBlobsNeeded", &out->nbBlobsNeeded)) return false;
    } else if (descent) {
      return Fail("nbBlobsNeeded", "missing (a Descent level needs it)");
    }
    if (auto it = doc.find("cameraYMin"); it != doc.end()) {
      if (!Float(*it, "cameraYMin", &out->cameraYMin)) return false;
    } else if (descent) {
      return Fail("cameraYMin", "missing (a Descent level needs it)");
    }
    auto tree = doc.find("tree");
    if (tree == doc.end()) return Fail("tree", "missing");
    *root = std::make_shared<LevelNode>();
    if (!Node(*tree, root->get(), 0, "tree")) return false;
    out->initTemplate = *root;
    if (auto it = doc.find("twist"); it != doc.end()) {
      LevelTwist twist;
      if (!Twist(*it, **root, &twist)) return false;
      out->twist = std::move(twist);
    }
    return true;
  }

  // {"idea": text, "without": ["Group/index", ...], "strokes": [i, ...]}:
  // the idea and at least one of the others; every element named exists,
  // every stroke index is a whole number of 0 or more, none twice.
  bool Twist(const json& v, const LevelNode& root, LevelTwist* out) {
    if (!v.is_object()) return Fail("twist", "must be an object");
    if (!OnlyKeys(v, "twist", {"idea", "without", "strokes"})) return false;
    auto idea = v.find("idea");
    if (idea == v.end()) return Fail("twist/idea", "missing (the twist in words)");
    if (!String(*idea, "twist/idea", &out->idea)) return false;
    if (out->idea.empty()) return Fail("twist/idea", "must not be empty");
    if (auto it = v.find("without"); it != v.end()) {
      if (!it->is_array() || it->empty()) return Fail("twist/without", "must be a list of elements (\"Group/index\")");
      for (size_t i = 0; i < it->size(); ++i) {
        const std::string place = "twist/without/" + std::to_string(i);
        std::string path;
        if (!String((*it)[i], place, &path)) return false;
        // "Rigids/2" splits at the last slash into the group "Rigids" and the index "2". A path
        // without a slash leaves group null and is refused below.
        const size_t slash = path.rfind('/');
        const LevelNode* group = slash == std::string::npos ? nullptr : root.FindChild(path.substr(0, slash));
        const std::string index = slash == std::string::npos ? "" : path.substr(slash + 1);
        // Digits alone, and at most five of them, keep std::stoi within int and from throwing: the
        // largest value is 99999. With a sign, a space or an empty index the conversion is not
        // reached, since the || below stops at the first true operand.
        const bool digits =
            !index.empty() && index.size() < 6 && index.find_first_not_of("0123456789") == std::string::npos;
        if (!group || !digits || std::stoi(index) >= group->ChildCount()) {
          return Fail(place, "\"" + path + "\" names no element (\"Group/index\")");
        }
        out->without.push_back(path);
      }
    }
    if (auto it = v.find("strokes"); it != v.end()) {
      if (!it->is_array() || it->empty()) return Fail("twist/strokes", "must be a list of stroke indices");
      for (size_t i = 0; i < it->size(); ++i) {
        const std::string place = "twist/strokes/" + std::to_string(i);
        int32_t index = 0;
        if (!Int32((*it)[i], place, &index)) return false;
        if (index < 0) return Fail(place, "must not be negative");
        if (std::find(out->strokes.begin(), out->strokes.end(), index) != out->strokes.end()) {
          return Fail(place, "stroke " + std::to_string(index) + " is named twice");
        }
        out->strokes.push_back(index);
      }
    }
    // Empty lists were refused above, so both vectors are empty here exactly when neither key was
    // given.
    if (out->without.empty() && out->strokes.empty()) {
      return Fail("twist", "needs \"without\" or \"strokes\" (what the leave-one-out run changes)");
    }
    return true;
  }

 private:
  std::string error_;
};

// "line L, column C" of the 1-based byte position `byte` in `text`.
std::string LineColumn(std::string_view text, size_t byte) {
  size_t end = std::min(byte, text.size());
  size_t line = 1, column = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(std::max<size_t>(column, 1));
}

// The reason part of a JSON parse error, without the library's prefix.
std::string ParseReason(const std::string& what) {
  size_t col = what.find("column ");
  if (col != std::string::npos) {
    size_t colon = what.find(": ", col);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  return what;
}

// ---------------------------------------------------------------------------
// Stage 2: what the readers need. Only the first group of each name is read,
// so only that one is checked; inside it, only the elements a reader takes.

// The place of child `i` of `group` (a direct child of the root).
std::string ElementPath(const LevelNode& group, int i) { return NodePath(group) + "/" + std::to_string(i); }

// Unlike Parser::Fail this overwrites the message, so a check has to return as soon as it gets
// false; otherwise a later problem would replace the first.
bool Fail(std::string* error, const std::string& place, const std::string& what) {
  *error = place + ": " + what;
  return false;
}

// The limit itself still counts as inside; a NaN coordinate does not, because its comparison is
// false.
bool WithinLevel(float x, float y) { return std::abs(x) <= kMaxLevelCoordinate && std::abs(y) <= kMaxLevelCoordinate; }

std::string LevelRange() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(kMaxLevelCoordinate));
  return std::string("outside the level (beyond ") + buf + " world units from its origin)";
}

// The level transform of `node` and of every node below it, and the level
// coordinates of their outlines, are finite (large positions and scales
// multiply past the float range along a path of the tree); with
// `withinLevel`, they also lie within kMaxLevelCoordinate of the origin (a
// pass of its own, after the elements' checks, which name what is wrong
// with an element more exactly).
bool CheckLevelCoordinates(const LevelNode& node, bool withinLevel, std::string* error) {
  // The matrix includes the transforms of the parents, so an overflow that builds up over several
  // levels shows here although each single scale is finite: 1e20 under 1e20 is 1e40, beyond a
  // float.
  const mat4 m = node.LevelMatrix();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) {
        return Fail(error, NodePath(node), "its level transform is not finite (positions or scales too large)");
      }
    }
  }
  if (withinLevel && !WithinLevel(m[3].x, m[3].y))
    return Fail(error, NodePath(node), "its level position is " + LevelRange());
  auto points = [&](const std::vector<vec2>& path, const std::string& field) {
    for (size_t i = 0; i < path.size(); ++i) {
      const vec4 p = m * vec4(path[i], 0.0f, 1.0f);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return Fail(error, NodePath(node) + "/" + field + "/" + std::to_string(i),
                    "its level coordinates are not finite (points or scales too large)");
      }
      if (withinLevel && !WithinLevel(p.x, p.y)) {
        return Fail(error, NodePath(node) + "/" + field + "/" + std::to_string(i), "the point is " + LevelRange());
      }
    }
    return true;
  };
  if (node.polygon && !points(*node.polygon, "polygon")) return false;
  if (node.composite) {
    for (size_t k = 0; k < node.composite->size(); ++k) {
      if (!points((*node.composite)[k], "composite/" + std::to_string(k))) return false;
    }
  }
  for (int i = 0; i < node.ChildCount(); ++i) {
    // Inactive nodes are walked too, unlike in the element checks, so a switched-off node with a
    // bad position still makes the level fail.
    if (!CheckLevelCoordinates(*node.Child(i), withinLevel, error)) return false;
  }
  return true;
}

// Runs check(element, place) on every active element of the first group
// named `group` whose building block is of `category`, in child order,
// until one check fails (it has then written the message).
template <class Check>
bool CheckElements(const LevelNode& root, const char* group, Category category, Check check) {
  const LevelNode* g = root.FindChild(group);
  if (g == nullptr) return true;
  for (int i = 0; i < g->ChildCount(); ++i) {
    const LevelNode& e = *g->Child(i);
    // Once past this line buildingBlock is set, so the callbacks dereference it without a test.
    // Skipped children still count in i, which keeps the reported place equal to the index in the
    // file.
    if (!e.activeSelf || !e.buildingBlock || e.buildingBlock->category != category) continue;
    if (!check(e, ElementPath(*g, i))) return false;
  }
  return true;
}

bool IsBoxOrCircle(const LevelNode& e) {
  const Geometry geo = e.buildingBlock->geometry;
  return geo == Geometry::Box || geo == Geometry::Circle;
}

bool CheckTerrain(const LevelNode& root, Category category, std::string* error) {
  const std::string group = GroupOf(category);
  // counts[0] adds up the Plus blocks and counts[1] the Minus blocks, because each operation has
  // its own capacity. They start at zero in each call, so sand and rock are counted apart.
  struct Counts {
    int boxes = 0, circles = 0, polygons = 0, points = 0;
  } counts[2];
  return CheckElements(root, group.c_str(), category, [&](const LevelNode& e, const std::string& place) {
    const BuildingBlock& b = *e.buildingBlock;
    Counts& c = counts[b.operation == Operation::Minus ? 1 : 0];
    const std::string op = b.operation == Operation::Minus ? "Minus" : "Plus";
    const std::string kind = group + " " + std::string(kGeometryNames[static_cast<int>(b.geometry)]) + " block";
    size_t nbPoints = 0;
    switch (b.geometry) {
      case Geometry::Box:
      case Geometry::Circle:
        if (!(e.localScale.x > 0.0f && e.localScale.y > 0.0f)) {
          return Fail(error, place + "/scale", "a " + kind + " needs a positive width and height");
        }
        // The conditional yields the counter itself, not a copy, so ++ raises the chosen one. The
        // comparison follows the increment, so exactly kMaxTerrainShapes shapes pass and the next
        // one fails.
        if (++(b.geometry == Geometry::Box ? c.boxes : c.circles) > kMaxTerrainShapes) {
          return Fail(error, place,
                      "more than " + std::to_string(kMaxTerrainShapes) + " " + op + " " +
                          (b.geometry == Geometry::Box ? "boxes" : "circles") + " in \"" + group +
                          "\" (the terrain's capacity)");
        }
        return true;
      // A line has no outline to check and counts towards none of the capacities.
      case Geometry::Line:
        return true;
      case Geometry::Polygon:
        if (!e.polygon) return Fail(error, place + "/polygon", "missing: a " + kind + " needs its outline");
        if (e.polygon->size() < 3) return Fail(error, place + "/polygon", "an outline needs at least 3 points");
        nbPoints = e.polygon->size();
        break;
      case Geometry::Composite:
        if (!e.composite) return Fail(error, place + "/composite", "missing: a " + kind + " needs its outline");
        // The first path stands for the whole composite: its points alone are checked and counted.
        if ((*e.composite)[0].size() < 3) {
          return Fail(error, place + "/composite/0", "an outline needs at least 3 points");
        }
        nbPoints = (*e.composite)[0].size();
        break;
    }
    // Polygons and composites reach this point and share one counter; the other geometries have
    // returned.
    if (++c.polygons > kMaxTerrainShapes) {
      return Fail(error, place,
                  "more than " + std::to_string(kMaxTerrainShapes) + " " + op + " polygons in \"" + group +
                      "\" (the terrain's capacity)");
    }
    // Points add up over the blocks of one operation: outlines of 4, 5 and 6 points bring the sum
    // to 15, so many small outlines can fill the capacity as well as a large one.
    c.points += static_cast<int>(nbPoints);
    if (c.points > kMaxTerrainPolygonPoints) {
      return Fail(error, place,
                  "more than " + std::to_string(kMaxTerrainPolygonPoints) + " " + op + " polygon points in \"" + group +
                      "\" (the terrain's capacity)");
    }
    return true;
  });
}

// The size along the node's x (axis 0) or y (axis 1) in level units.
float LevelSize(const LevelNode& e, int axis) { return Length(vec3(e.LevelMatrix()[axis])); }

// The size includes the scale of the parents: a scale of 2 in a group scaled by 0.5 measures 1.
// Both bounds are allowed. With nbAxes 1 just the x axis is measured and the message says "size"
// instead of "width".
bool SizeInRange(const LevelNode& e, int nbAxes, float lo, float hi, const std::string& place, const char* what,
                 std::string* error) {
  for (int axis = 0; axis < nbAxes; ++axis) {
    const float size = LevelSize(e, axis);
    if (size >= lo && size <= hi) continue;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s's level %s is %g; it must lie between %g and %g world units", what,
                  nbAxes == 1 ? "size" : (axis == 0 ? "width" : "height"), static_cast<double>(size),
                  static_cast<double>(lo), static_cast<double>(hi));
    return Fail(error, place + "/scale", buf);
  }
  return true;
}

bool CheckBlobs(const LevelNode& root, std::string* error) {
  return CheckElements(root, "Blobs", Category::Blob, [&](const LevelNode& e, const std::string& place) {
    const ElementColor c = e.buildingBlock->color;
    // Blobs of these three colours pass without a size check; the limits below cover the other
    // colours.
    if (c == ElementColor::Violet || c == ElementColor::Green || c == ElementColor::Red) return true;
    // The sign has to be tested on the local scale: LevelSize is the length of a column, so a
    // scale of -1 would measure 1 and could pass the range.
    if (!(e.localScale.x > 0.0f)) return Fail(error, place + "/scale", "a blob needs a positive size");
    return SizeInRange(e, 1, kMinBlobSize, kMaxBlobSize, place, "a blob", error);
  });
}

bool CheckRigids(const LevelNode& root, std::string* error) {
  return CheckElements(root, "Rigids", Category::Rigid, [&](const LevelNode& e, const std::string& place) {
    if (!IsBoxOrCircle(e)) return true;
    // Tested before the range because a mirrored body has a positive length on both axes and would
    // not be caught there.
    if (!(e.localScale.x > 0.0f && e.localScale.y > 0.0f)) {
      return Fail(error, place + "/scale", "a rigid body needs a positive width and height");
    }
    return SizeInRange(e, 2, kMinRigidSize, kMaxRigidSize, place, "a rigid body", error);
  });
}

bool CheckObstacles(const LevelNode& root, std::string* error) {
  return CheckElements(root, "Obstacles", Category::Rigid, [&](const LevelNode& e, const std::string& element) {
    if (!IsBoxOrCircle(e)) return true;
    // There is no sign test on the scale here. An obstacle mirrored on one axis shows in its
    // outline instead, which then turns the other way and fails below.
    if (!SizeInRange(e, 2, kMinRigidSize, kMaxRigidSize, element, "an obstacle", error)) return false;
    const std::string place = element + "/polygon";
    if (!e.polygon) return Fail(error, place, "missing: an obstacle needs its outline");
    if (e.polygon->size() < 3) return Fail(error, place, "an outline needs at least 3 points");
    // Contacts push out along (edge.y, -edge.x), which points out of the
    // obstacle only when its outline turns counter-clockwise in the level.
    std::vector<vec2> level;
    level.reserve(e.polygon->size());
    for (vec2 p : *e.polygon) level.push_back(e.ToLevel(p));
    // The turn is judged after the transform. The outline (0, 0), (1, 0), (0, 1) turns
    // counter-clockwise, but with an x scale of -1 its points become (0, 0), (-1, 0), (0, 1),
    // which turn clockwise and are refused. A signed area of zero fails too.
    if (!(SignedArea2(level) > 0.0)) {
      return Fail(error, place, "an obstacle's outline must turn counter-clockwise in level coordinates");
    }
    return true;
  });
}

bool CheckZones(const LevelNode& root, std::string* error) {
  return CheckElements(root, "Zones", Category::Zone, [&](const LevelNode& e, const std::string& place) {
    // A zone without its outline is skipped by the Fit goal; one with an
    // outline must enclose something.
    if (e.buildingBlock->geometry == Geometry::Polygon && e.polygon && e.polygon->size() < 3) {
      return Fail(error, place + "/polygon", "an outline needs at least 3 points");
    }
    if (e.buildingBlock->geometry == Geometry::Composite && e.composite && (*e.composite)[0].size() < 3) {
      return Fail(error, place + "/composite/0", "an outline needs at least 3 points");
    }
    return true;
  });
}

bool CheckHint(const LevelNode& root, std::string* error) {
  const LevelNode* g = root.FindChild("Hint");
  if (g == nullptr) return true;
  std::vector<int> strokes;  // child indices of the active strokes
  for (int i = 0; i < g->ChildCount(); ++i) {
    const LevelNode& e = *g->Child(i);
    if (!e.activeSelf) continue;
    if (!e.stroke) {
      return Fail(error, ElementPath(*g, i) + "/stroke", "missing: a hint stroke needs its strokeIndex and delay");
    }
    if (!e.line) return Fail(error, ElementPath(*g, i) + "/line", "missing: a hint stroke needs its points");
    if (e.line->size() < 2) return Fail(error, ElementPath(*g, i) + "/line", "a hint stroke needs at least 2 points");
    strokes.push_back(i);
  }
  // The active strokes take the play order 0 .. m-1, each index once.
  const int m = static_cast<int>(strokes.size());
  // byIndex maps a stroke index to the child that took it, or -1. If children 0, 2 and 3 carry the
  // indices 1, 0 and 1, child 3 finds slot 1 taken by child 0 and is refused. m different values
  // within 0..m-1 leave no gap, which HintManager needs to fill each slot and HintPlayer::Play
  // needs to start.
  std::vector<int> byIndex(static_cast<size_t>(m), -1);
  for (int i : strokes) {
    const int idx = g->Child(i)->stroke->strokeIndex;
    if (idx < 0 || idx >= m) {
      return Fail(error, ElementPath(*g, i) + "/stroke/strokeIndex",
                  std::to_string(idx) + " is outside 0.." + std::to_string(m - 1) + " (the hint has " +
                      std::to_string(m) + " active strokes)");
    }
    int& taken = byIndex[static_cast<size_t>(idx)];
    if (taken >= 0) {
      return Fail(error, ElementPath(*g, i) + "/stroke/strokeIndex",
                  std::to_string(idx) + " is already taken by " + ElementPath(*g, taken));
    }
    taken = i;
  }
  return true;
}

}  // namespace

std::string NodePath(const LevelNode& node) {
  const LevelNode* parent = node.parent();
  if (parent == nullptr) return "tree";
  int index = 0;
  while (index < parent->ChildCount() && parent->Child(index) != &node) ++index;
  if (parent->parent() == nullptr) {
    // FindChild returns the first child of a name, so a second group "Sand" fails the comparison
    // and is called "tree/1" or the like, as is a group without a name. Below the groups the path
    // goes on with indices: the third child of "Sand" is "Sand/2".
    if (!node.name.empty() && parent->FindChild(node.name) == &node) return node.name;
    return "tree/" + std::to_string(index);
  }
  return NodePath(*parent) + "/" + std::to_string(index);
}

// The empty string stands for a level that passes. Messages lack the file name, which
// ParseLevelText puts in front.
std::string CheckLevel(const LevelData& level) {
  if (level.nbBlobsNeeded < 0) return "nbBlobsNeeded: must not be negative";
  if (level.gameType == GameType::Descent && level.nbBlobsNeeded < 1) {
    return "nbBlobsNeeded: a Descent level needs at least 1 paired blob to be won";
  }
  if (!std::isfinite(level.cameraYMin)) return "cameraYMin: must be a finite number";
  // The tree is optional in a LevelData; a record without one has passed once its plain values are
  // in order. A parsed level has a tree, because Record refuses a file without it.
  if (!level.initTemplate) return "";
  const LevelNode& root = *level.initTemplate;
  std::string error;
  // The finite pass comes first so that the sizes and areas computed afterwards rest on finite
  // matrices. The || chain stops at the first failure, which leaves that one message in error.
  if (!CheckLevelCoordinates(root, false, &error) || !CheckTerrain(root, Category::Sand, &error) ||
      !CheckTerrain(root, Category::Rock, &error) || !CheckObstacles(root, &error) || !CheckBlobs(root, &error) ||
      !CheckRigids(root, &error) || !CheckZones(root, &error) || !CheckHint(root, &error) ||
      !CheckLevelCoordinates(root, true, &error)) {
    return error;
  }
  return "";
}

namespace {

// The first error of a JSON text that does not parse, as the JSON library
// reports it: its reader run over the text with a handler that builds
// nothing. The reader's own exceptions would carry the same report; this way
// needs none (the web build is compiled without exceptions).
class FirstJsonError : public json::json_sax_t {
 public:
  // Returning true tells the parser to go on; these handlers drop the values, since the position
  // of the error is what is wanted.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Returning false ends the parse at the first error. The text of the exception is copied because
  // e need not outlive this call.
  bool parse_error(std::size_t position, const std::string&, const json::exception& e) override {
    byte = position;
    id = e.id;
    what = e.what();
    return false;
  }

  std::size_t byte = 0;
  int id = 0;  // the library's error number; 406: a number beyond double range
  std::string what;
};

// The message for a level text that is not JSON: where and why.
std::string JsonErrorMessage(const std::string& text, const std::string& file) {
  FirstJsonError error;
  json::sax_parse(text, &error);
  if (error.id == 406) {
    // A number beyond double range ("1e400"): the parser names the token,
    // not its place, so the place is found from the token.
    const std::string& what = error.what;
    // The library puts the number in single quotes, as in '1e400', and the text between the first
    // two quotes is searched for in the file. In {"a": 1e400} it is found at offset 6; at + 1
    // makes that the 1-based column 7. If no token or match is found, the message goes without a
    // place.
    size_t q1 = what.find('\'');
    size_t q2 = q1 == std::string::npos ? q1 : what.find('\'', q1 + 1);
    std::string token = q2 == std::string::npos ? "" : what.substr(q1 + 1, q2 - q1 - 1);
    size_t at = token.empty() ? std::string::npos : text.find(token);
    return file + ": " + (at == std::string::npos ? std::string("number") : LineColumn(text, at + 1)) +
           ": the number " + (token.empty() ? std::string() : token + " ") + "is too large";
  }
  // An id of 0 means that parse_error was not called, so there is no position to report.
  if (error.id == 0) return file + ": not valid JSON";
  return file + ": " + LineColumn(text, error.byte) + ": " + ParseReason(error.what);
}

LevelResult ParseLevelText(std::string_view text, std::string_view fileName) {
  LevelResult result;
  const std::string file(fileName);
  try {
    // Parsed from a std::string, as the game's other readers parse: the
    // program then holds one instantiation of the JSON parser, not two.
    const std::string whole(text);
    const json doc = json::parse(whole, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error gives a discarded value that carries no reason.
    // JsonErrorMessage therefore reads the text a second time, a cost that a valid level does not
    // pay.
    if (doc.is_discarded()) {
      result.error = JsonErrorMessage(whole, file);
      return result;
    }
    auto level = std::make_shared<LevelData>();
    std::shared_ptr<LevelNode> root;
    Parser parser;
    // Record must succeed before CheckLevel runs: after a failure the tree may be half filled and
    // initTemplate not set.
    if (!parser.Record(doc, level.get(), &root)) {
      result.error = file + ": " + parser.error();
      return result;
    }
    if (std::string problem = CheckLevel(*level); !problem.empty()) {
      result.error = file + ": " + problem;
      return result;
    }
    // The level is handed over as the last step, so the returns above leave result.level empty.
    result.level = std::move(level);
  } catch (const std::exception& e) {
    // Only out-of-memory can get here; it is still reported, not thrown on.
    result.level.reset();
    result.error = file + ": cannot be loaded: " + e.what();
  }
  return result;
}

}  // namespace

LevelResult ParseLevel(std::string_view text, std::string_view fileName) {
  LevelResult result = ParseLevelText(text, fileName);
  // Keys, names and file names come from outside: the message stays one line.
  result.error = OneLine(result.error);
  return result;
}

LevelResult LoadLevelFile(const std::filesystem::path& path) {
  std::string error;
  auto text = platform::ReadTextFile(path, &error);
  if (!text) return LevelResult{nullptr, error};
  return ParseLevel(*text, path.string());
}

LevelResult LoadLevelAsset(const platform::AssetStore& store, std::string_view levelName) {
  const std::string assetPath = "Levels/" + std::string(levelName);
  // Resolve supplies the path shown in parse messages; the text itself comes through the store,
  // under "Levels/" plus the name, so "12" is read as "Levels/12".
  const std::filesystem::path file = store.Resolve(assetPath);
  std::string error;
  auto text = store.LoadText(assetPath, &error);
  if (!text) return LevelResult{nullptr, "no level record \"" + assetPath + "\": " + error};
  return ParseLevel(*text, file.string());
}

}  // namespace sb::level
