#include "presentation/presentation_config.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace sb::presentation {
namespace {

using nlohmann::json;

/// Reads one object of the scene file, naming its path in every message.
class Section {
 public:
  Section(const json* obj, std::string path, std::string_view file, std::string* error)
      : obj_(obj), path_(std::move(path)), file_(file), error_(error) {}

  bool Fail(const std::string& key, const std::string& what) const {
    if (error_ != nullptr) *error_ = std::string(file_) + ": " + path_ + (key.empty() ? "" : "." + key) + ": " + what;
    return false;
  }

  /// An absent section is fine (defaults); anything but an object is not.
  bool CheckObject() const { return obj_ == nullptr || obj_->is_object() || Fail("", "expected an object"); }

  bool OnlyKeys(std::initializer_list<std::string_view> keys) const {
    if (obj_ == nullptr) return true;
    for (auto& [k, v] : obj_->items()) {
      bool known = false;
      for (std::string_view key : keys) known = known || k == key;
      if (!known) return Fail(k, "unknown key");
    }
    return true;
  }

  const json* Find(const char* key) const {
    if (obj_ == nullptr) return nullptr;
    auto it = obj_->find(key);
    return it == obj_->end() ? nullptr : &*it;
  }

  Section Child(const char* key) const { return Section(Find(key), path_ + "." + key, file_, error_); }

  bool Float(const char* key, float lo, float hi, float* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const std::string range = "expected a number from " + Num(lo) + " to " + Num(hi);
    if (!v->is_number()) return Fail(key, range);
    const float f = v->get<float>();
    if (!std::isfinite(f) || f < lo || f > hi) return Fail(key, range);
    *out = f;
    return true;
  }

  bool Int(const char* key, int lo, int hi, int* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const std::string range = "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!v->is_number_integer() || Beyond(*v, hi)) return Fail(key, range);
    const long long n = v->get<long long>();
    if (n < lo || n > hi) return Fail(key, range);
    *out = static_cast<int>(n);
    return true;
  }

  bool Bool(const char* key, bool* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    if (!v->is_boolean()) return Fail(key, "expected true or false");
    *out = v->get<bool>();
    return true;
  }

  bool Text(const char* key, std::string* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    if (!v->is_string()) return Fail(key, "expected a text");
    *out = v->get<std::string>();
    return true;
  }

  bool Color(const char* key, vec4* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const char* what = "expected a colour [r, g, b, a] with components from 0 to 1";
    if (!v->is_array() || v->size() != 4) return Fail(key, what);
    vec4 c;
    for (int k = 0; k < 4; ++k) {
      const json& e = (*v)[static_cast<size_t>(k)];
      if (!e.is_number()) return Fail(key, what);
      const float f = e.get<float>();
      if (!std::isfinite(f) || f < 0.0f || f > 1.0f) return Fail(key, what);
      c[k] = f;
    }
    *out = c;
    return true;
  }

  bool PositivePair(const char* key, float hi, float* x, float* y) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const std::string what = "expected two numbers greater than 0 and at most " + Num(hi);
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return Fail(key, what);
    const float a = (*v)[0].get<float>(), b = (*v)[1].get<float>();
    if (!(a > 0.0f && a <= hi && b > 0.0f && b <= hi)) return Fail(key, what);
    *x = a;
    *y = b;
    return true;
  }

  /// Two numbers of magnitude at most `limit`.
  bool Pair(const char* key, float limit, vec2* out) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const std::string what = "expected two numbers from -" + Num(limit) + " to " + Num(limit);
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return Fail(key, what);
    const float a = (*v)[0].get<float>(), b = (*v)[1].get<float>();
    if (!(std::fabs(a) <= limit && std::fabs(b) <= limit)) return Fail(key, what);
    *out = vec2(a, b);
    return true;
  }

  bool IntPair(const char* key, int lo, int hi, int* x, int* y) const {
    const json* v = Find(key);
    if (v == nullptr) return true;
    const std::string what =
        "expected two whole numbers from " + std::to_string(lo) + " to " + std::to_string(hi) + " ([width, height])";
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number_integer() || !(*v)[1].is_number_integer() ||
        Beyond((*v)[0], hi) || Beyond((*v)[1], hi)) {
      return Fail(key, what);
    }
    const long long a = (*v)[0].get<long long>(), b = (*v)[1].get<long long>();
    if (a < lo || a > hi || b < lo || b > hi) return Fail(key, what);
    *x = static_cast<int>(a);
    *y = static_cast<int>(b);
    return true;
  }

 private:
  /// An unsigned whole number above `hi` (above the long long range it
  /// would read as a negative number).
  static bool Beyond(const json& v, int hi) {
    return v.is_number_unsigned() && (hi < 0 || v.get<uint64_t>() > static_cast<uint64_t>(hi));
  }

  static std::string Num(float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  const json* obj_;
  std::string path_;
  std::string_view file_;
  std::string* error_;
};

constexpr int kMaxSortingOrder = 1000;
constexpr const char* kBlobSlots[5] = {"Blue", "Pink", "Grey", "Orange", "FrozenBlue"};

bool ReadBlobs(const Section& s, PresentationConfig& c) {
  if (!s.CheckObject()) return false;
  if (!s.OnlyKeys({"Blue", "Pink", "Grey", "Orange", "FrozenBlue", "outline", "eyeSize", "flatEyeScale",
                   "eyeHappyColor", "sortingOrder"})) {
    return false;
  }
  for (size_t k = 0; k < 5; ++k) {
    Section b = s.Child(kBlobSlots[k]);
    BlobLook& look = c.blobs[k];
    if (!b.CheckObject() || !b.OnlyKeys({"color", "volume", "nbLoops", "frost"})) return false;
    if (!b.Color("color", &look.color) || !b.Bool("volume", &look.volume) || !b.Int("nbLoops", 1, 16, &look.nbLoops) ||
        !b.Bool("frost", &look.frost)) {
      return false;
    }
  }
  return s.Float("outline", 0.0f, 1.0f, &c.blobOutline) && s.Float("eyeSize", 0.01f, 5.0f, &c.eyeSize) &&
         s.Float("flatEyeScale", 0.01f, 10.0f, &c.flatEyeScale) && s.Color("eyeHappyColor", &c.eyeHappyColor) &&
         s.Int("sortingOrder", -kMaxSortingOrder, kMaxSortingOrder, &c.blobSortingOrder);
}

/// The "Box" and "Circle" colours of a section (slot 0 and 1).
bool ReadShapeColors(const Section& s, std::array<vec4, 2>& colors) {
  const char* const shapes[2] = {"Box", "Circle"};
  for (size_t k = 0; k < 2; ++k) {
    Section b = s.Child(shapes[k]);
    if (!b.CheckObject() || !b.OnlyKeys({"color"}) || !b.Color("color", &colors[k])) return false;
  }
  return true;
}

}  // namespace

std::optional<PresentationConfig> ParsePresentationConfig(const json& scene, std::string_view file,
                                                          std::string* error) {
  PresentationConfig c;
  Section root(&scene, "", file, error);
  auto section = [&](const char* key) { return Section(root.Find(key), key, file, error); };

  Section looks = section("looks");
  if (!looks.CheckObject() || !looks.OnlyKeys({"blobs", "rigids", "obstacles", "zones", "counter"})) {
    return std::nullopt;
  }
  if (!ReadBlobs(looks.Child("blobs"), c)) return std::nullopt;

  Section rigids = looks.Child("rigids");
  if (!rigids.CheckObject() || !rigids.OnlyKeys({"Box", "Circle", "frame", "sortingOrder"}) ||
      !ReadShapeColors(rigids, c.rigidColors) || !rigids.Float("frame", 0.0f, 2.0f, &c.crateFrame) ||
      !rigids.Int("sortingOrder", -kMaxSortingOrder, kMaxSortingOrder, &c.rigidSortingOrder)) {
    return std::nullopt;
  }

  Section obstacles = looks.Child("obstacles");
  if (!obstacles.CheckObject() || !obstacles.OnlyKeys({"Box", "Circle", "sortingOrder"}) ||
      !ReadShapeColors(obstacles, c.obstacleColors) ||
      !obstacles.Int("sortingOrder", -kMaxSortingOrder, kMaxSortingOrder, &c.obstacleSortingOrder)) {
    return std::nullopt;
  }

  Section zones = looks.Child("zones");
  if (!zones.CheckObject() || !zones.OnlyKeys({"stripeWidth", "stripeColor", "colors"}) ||
      !zones.Float("stripeWidth", 0.0f, 2.0f, &c.stripeWidth) || !zones.Color("stripeColor", &c.stripeColor)) {
    return std::nullopt;
  }
  // Blue and Pink outlines take the game's colours ("game.zoneOutline").
  static const char* const kOtherZones[6] = {"Grey", "Orange", "Violet", "Green", "Red", "FrozenBlue"};
  Section zoneColors = zones.Child("colors");
  if (!zoneColors.CheckObject() || !zoneColors.OnlyKeys({"Grey", "Orange", "Violet", "Green", "Red", "FrozenBlue"})) {
    return std::nullopt;
  }
  for (size_t k = 0; k < 6; ++k) {
    if (!zoneColors.Color(kOtherZones[k], &c.zoneColors[k + 2])) return std::nullopt;
  }

  Section counter = looks.Child("counter");
  if (!counter.CheckObject() || !counter.OnlyKeys({"plaqueSize", "plaqueColor", "caption", "contentOffset"}) ||
      !counter.PositivePair("plaqueSize", 50.0f, &c.counterPlaqueSize.x, &c.counterPlaqueSize.y) ||
      !counter.Color("plaqueColor", &c.counterPlaqueColor) || !counter.Text("caption", &c.counterCaption) ||
      !counter.Pair("contentOffset", 100.0f, &c.counterContentOffset)) {
    return std::nullopt;
  }

  Section camera = section("camera");
  if (!camera.CheckObject() || !camera.OnlyKeys({"yOffset", "maxSpeed", "delay"}) ||
      !camera.Float("yOffset", 0.0f, 100.0f, &c.yOffset) || !camera.Float("maxSpeed", 0.0f, 1000.0f, &c.maxSpeed) ||
      !camera.Float("delay", 0.0f, 10.0f, &c.delay)) {
    return std::nullopt;
  }

  Section iris = section("iris");
  if (!iris.CheckObject() ||
      !iris.OnlyKeys({"dureeAnim_Part1", "dureeAnim_Part2", "quadScale", "target", "range", "color", "rimColor",
                      "sortingOrder"}) ||
      !iris.Float("dureeAnim_Part1", 0.0f, 10.0f, &c.dureeAnim_Part1) ||
      !iris.Float("dureeAnim_Part2", 0.0f, 10.0f, &c.dureeAnim_Part2) ||
      !iris.PositivePair("quadScale", 1000.0f, &c.irisQuadScale.x, &c.irisQuadScale.y) ||
      !iris.IntPair("target", 8, 8192, &c.irisTargetWidth, &c.irisTargetHeight) ||
      !iris.Float("range", 2.5f, 9.99f, &c.irisRange) || !iris.Color("color", &c.irisColor) ||
      !iris.Color("rimColor", &c.irisRimColor) ||
      !iris.Int("sortingOrder", -kMaxSortingOrder, kMaxSortingOrder, &c.irisSortingOrder)) {
    return std::nullopt;
  }

  Section screens = section("screens");
  ScreensLook& s = c.screens;
  if (!screens.CheckObject() ||
      !screens.OnlyKeys({"textColor", "panelColor", "buttonColor", "iconColor", "badgeColor", "tickColor",
                         "levelCaption", "invitation", "levelPrefix", "endTitle", "continueText"}) ||
      !screens.Color("textColor", &s.textColor) || !screens.Color("panelColor", &s.panelColor) ||
      !screens.Color("buttonColor", &s.buttonColor) || !screens.Color("iconColor", &s.iconColor) ||
      !screens.Color("badgeColor", &s.badgeColor) || !screens.Color("tickColor", &s.tickColor) ||
      !screens.Text("levelCaption", &s.levelCaption) || !screens.Text("invitation", &s.invitation) ||
      !screens.Text("levelPrefix", &s.levelPrefix) || !screens.Text("endTitle", &s.endTitle) ||
      !screens.Text("continueText", &s.continueText)) {
    return std::nullopt;
  }
  return c;
}

}  // namespace sb::presentation
