#include "app/scene_config.h"

#include <cmath>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::app {
namespace {

using nlohmann::json;

// True when `v` nests arrays or objects deeper than `limit` levels (walked
// without recursion: a file can nest deeper than the stack allows).
bool NestedDeeperThan(const json& v, int limit) {
  std::vector<std::pair<const json*, int>> stack{{&v, 0}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    if (!value->is_structured()) continue;
    if (depth >= limit) return true;
    for (const json& child : *value) stack.push_back({&child, depth + 1});
  }
  return false;
}

std::string Describe(const json& v) {
  // Writing a value out recurses once per level of nesting.
  if (NestedDeeperThan(v, 8)) return v.is_array() ? "an array nested too deep" : "an object nested too deep";
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Reads one object of the scene file by key; the first problem is kept as
// the message and every later read fails at once.
class Reader {
 public:
  Reader(const std::string& file, std::string* error) : file_(file), error_(error) {}

  bool ok() const { return ok_; }

  bool Fail(const std::string& path, const std::string& what) {
    if (ok_ && error_) *error_ = file_ + ": " + path + ": " + what;
    ok_ = false;
    return false;
  }

  /// The object at `key` of `parent`, checked to hold exactly `keys`.
  const json* Object(const json& parent, const std::string& parentPath, const char* key,
                     std::initializer_list<std::string_view> keys) {
    if (!ok_) return nullptr;
    const std::string path = parentPath.empty() ? key : parentPath + "." + key;
    auto it = parent.find(key);
    if (it == parent.end()) {
      Fail(path, "missing");
      return nullptr;
    }
    if (!it->is_object()) {
      Fail(path, "expected an object, found " + Describe(*it));
      return nullptr;
    }
    const std::set<std::string_view> known(keys);
    for (auto& [k, v] : it->items()) {
      if (known.count(k) == 0) {
        Fail(path + "." + k, "unknown key");
        return nullptr;
      }
    }
    return &*it;
  }

  const json* Get(const json& obj, const std::string& path, const char* key) {
    if (!ok_) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) {
      Fail(path + "." + key, "missing");
      return nullptr;
    }
    return &*it;
  }

  enum class Range { Any, NonNegative, Positive };

  void Number(const json& obj, const std::string& path, const char* key, Range range, float* out) {
    const json* v = Get(obj, path, key);
    if (v == nullptr) return;
    const char* want = range == Range::Positive      ? "expected a number greater than 0"
                       : range == Range::NonNegative ? "expected a number of at least 0"
                                                     : "expected a number";
    const double x = v->is_number() ? v->get<double>() : 0.0;
    const bool good = v->is_number() && std::isfinite(x) && std::fabs(x) < 1e30 &&
                      (range != Range::Positive || static_cast<float>(x) > 0.0f) &&
                      (range != Range::NonNegative || x >= 0.0);
    if (!good) {
      Fail(path + "." + key, std::string(want) + ", found " + Describe(*v));
      return;
    }
    *out = static_cast<float>(x);
  }

  void Integer(const json& obj, const std::string& path, const char* key, int* out) {
    const json* v = Get(obj, path, key);
    if (v == nullptr) return;
    // An unsigned number above the int64 range would wrap to a negative one.
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<uint64_t>() > 1000000) ||
        v->get<int64_t>() < -1000000 || v->get<int64_t>() > 1000000) {
      Fail(path + "." + key, "expected a whole number from -1000000 to 1000000, found " + Describe(*v));
      return;
    }
    *out = static_cast<int>(v->get<int64_t>());
  }

  void Color(const json& obj, const std::string& path, const char* key, vec4* out) {
    const json* v = Get(obj, path, key);
    if (v == nullptr) return;
    bool good = v->is_array() && v->size() == 4;
    for (size_t i = 0; good && i < 4; ++i) {
      good = (*v)[i].is_number() && (*v)[i].get<double>() >= 0.0 && (*v)[i].get<double>() <= 1.0;
    }
    if (!good) {
      Fail(path + "." + key, "expected [r, g, b, a] with four numbers from 0 to 1, found " + Describe(*v));
      return;
    }
    *out = vec4((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>());
  }

 private:
  std::string file_;
  std::string* error_;
  bool ok_ = true;
};

}  // namespace

std::optional<GameConfig> ParseGameConfig(const json& scene, const std::string& file, std::string* error) {
  Reader r(file, error);
  GameConfig c;
  if (!scene.is_object()) {
    r.Fail("(top level)", "expected an object");
    return std::nullopt;
  }
  const json* game = r.Object(scene, "", "game", {"blobCounter", "zoneOutline"});
  if (game == nullptr) return std::nullopt;

  const json* counter =
      r.Object(*game, "game", "blobCounter", {"counterOffset", "fontSize", "spacing", "color", "sortingOrder"});
  if (counter != nullptr) {
    const std::string p = "game.blobCounter";
    r.Number(*counter, p, "counterOffset", Reader::Range::Any, &c.blobCounter.counterOffset);
    r.Number(*counter, p, "fontSize", Reader::Range::Positive, &c.blobCounter.fontSize);
    r.Number(*counter, p, "spacing", Reader::Range::NonNegative, &c.blobCounter.spacing);
    r.Color(*counter, p, "color", &c.blobCounter.color);
    r.Integer(*counter, p, "sortingOrder", &c.blobCounter.sortingOrder);
  }
  const json* outline =
      r.Object(*game, "game", "zoneOutline", {"width", "blueZoneColor", "otherZoneColor", "sortingOrder"});
  if (outline != nullptr) {
    const std::string p = "game.zoneOutline";
    r.Number(*outline, p, "width", Reader::Range::Positive, &c.zoneOutline.width);
    r.Color(*outline, p, "blueZoneColor", &c.zoneOutline.blueZoneColor);
    r.Color(*outline, p, "otherZoneColor", &c.zoneOutline.otherZoneColor);
    r.Integer(*outline, p, "sortingOrder", &c.zoneOutline.sortingOrder);
  }
  if (!r.ok()) return std::nullopt;
  return c;
}

std::optional<HintsConfig> ParseHintsConfig(const json& scene, const std::string& file, std::string* error) {
  Reader r(file, error);
  HintsConfig c;
  if (!scene.is_object()) {
    r.Fail("(top level)", "expected an object");
    return std::nullopt;
  }
  const json* hints = r.Object(scene, "", "hints", {"stroke"});
  if (hints == nullptr) return std::nullopt;
  const json* stroke = r.Object(*hints, "hints", "stroke",
                                {"guideWidth", "guideColor", "lineWidth", "lineColor", "dotSize", "dotColor",
                                 "arrowSize", "arrowColor", "sortingOrder"});
  if (stroke != nullptr) {
    const std::string p = "hints.stroke";
    StrokeLook& s = c.stroke;
    r.Number(*stroke, p, "guideWidth", Reader::Range::Positive, &s.guideWidth);
    r.Color(*stroke, p, "guideColor", &s.guideColor);
    r.Number(*stroke, p, "lineWidth", Reader::Range::Positive, &s.lineWidth);
    r.Color(*stroke, p, "lineColor", &s.lineColor);
    r.Number(*stroke, p, "dotSize", Reader::Range::Positive, &s.dotSize);
    r.Color(*stroke, p, "dotColor", &s.dotColor);
    r.Number(*stroke, p, "arrowSize", Reader::Range::Positive, &s.arrowSize);
    r.Color(*stroke, p, "arrowColor", &s.arrowColor);
    r.Integer(*stroke, p, "sortingOrder", &s.sortingOrder);
  }
  if (!r.ok()) return std::nullopt;
  return c;
}

}  // namespace sb::app
