/*
 * Turns the text of a script into a list of checked actions, all or nothing: the first bad action
 * ends the parse and no partial list is returned. ParseScript walks the JSON array and gives each
 * element to ParseAction, which picks the kind from "do" and reads just the fields that kind
 * needs. Numbers pass through ReadNumber or ReadPoint, so what ScriptPlayer receives is finite and
 * fits its types.
 */
#include "cli/script.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/io/echo.h"

namespace sb::tools {
namespace {

using nlohmann::json;

// The result is false in every case, so a caller can report and give up in one return statement.
// The index counts from 0: the second action is "action 1".
bool Fail(std::string* error, size_t index, const std::string& what) {
  if (error) *error = "action " + std::to_string(index) + ": " + what;
  return false;
}

// *out is written only after every test has passed, so on failure the caller's value stays as it
// was.
bool ReadNumber(const json& o, const char* key, size_t index, double* out, std::string* error) {
  auto it = o.find(key);
  if (it == o.end()) return Fail(error, index, std::string("missing \"") + key + "\"");
  if (!it->is_number()) return Fail(error, index, std::string("\"") + key + "\" must be a number");
  double v = it->get<double>();
  if (!std::isfinite(v)) return Fail(error, index, std::string("\"") + key + "\" must be finite");
  *out = v;
  return true;
}

// Points and speeds are kept as floats: a larger number would become
// infinite.
bool FitsFloat(double v) { return std::abs(v) <= std::numeric_limits<float>::max(); }

bool ReadPoint(const json& p, size_t index, vec2* out, std::string* error) {
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
    return Fail(error, index, "a point must be [x, y]");
  }
  double x = p[0].get<double>(), y = p[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y) || !FitsFloat(x) || !FitsFloat(y)) {
    return Fail(error, index, "a point must be finite and within float range");
  }
  *out = vec2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

// On failure *out may be half filled; ParseScript then throws it away. Keys that the chosen kind
// does not use are ignored without a message.
bool ParseAction(const json& a, size_t index, ScriptAction* out, std::string* error) {
  if (!a.is_object()) return Fail(error, index, "must be an object");
  auto d = a.find("do");
  if (d == a.end() || !d->is_string()) return Fail(error, index, "missing \"do\"");
  std::string what = d->get<std::string>();
  // Without "t" the field stays empty, which ScriptPlayer reads as the time its cursor has
  // reached.
  if (a.contains("t")) {
    double t = 0;
    if (!ReadNumber(a, "t", index, &t, error)) return false;
    if (t < 0) return Fail(error, index, "\"t\" must not be negative");
    out->t = t;
  }
  using K = ScriptAction::Kind;
  if (what == "play")
    out->kind = K::Play;
  else if (what == "hint")
    out->kind = K::Hint;
  else if (what == "reset")
    out->kind = K::Reset;
  else if (what == "skip")
    out->kind = K::Skip;
  else if (what == "next")
    out->kind = K::Next;
  else if (what == "levels")
    out->kind = K::Levels;
  else if (what == "choose") {
    out->kind = K::Choose;
    double level = 0;
    if (!ReadNumber(a, "level", index, &level, error)) return false;
    // The range is tested before the cast, as converting a double that int cannot hold is
    // undefined. 3.0 passes as 3; 2.5 fails because its floor is 2.
    if (level < 1 || level > 1e9 || level != std::floor(level)) {
      return Fail(error, index, "\"level\" must be a whole level number of 1 or more");
    }
    out->level = static_cast<int>(level);
  } else if (what == "settings")
    out->kind = K::Settings;
  else if (what == "back")
    out->kind = K::Back;
  else if (what == "setting") {
    out->kind = K::Setting;
    auto n = a.find("name");
    // Only the type is checked here, not whether a row of that name exists.
    if (n == a.end() || !n->is_string()) return Fail(error, index, "missing \"name\"");
    out->name = n->get<std::string>();
  } else if (what == "touch" || what == "touch2") {
    out->kind = K::Touch;
    // Also the index into ScriptPlayer's fingers_, which has two places.
    out->finger = what == "touch2" ? 1 : 0;
    auto ph = a.find("phase");
    if (ph == a.end() || !ph->is_string()) return Fail(error, index, "missing \"phase\"");
    std::string phase = ph->get<std::string>();
    using P = ScriptAction::Phase;
    if (phase == "began")
      out->phase = P::Began;
    else if (phase == "moved")
      out->phase = P::Moved;
    else if (phase == "stationary")
      out->phase = P::Stationary;
    else if (phase == "ended")
      out->phase = P::Ended;
    else
      return Fail(error, index, "unknown phase \"" + platform::Echo(phase) + "\"");
    double x = 0, y = 0;
    if (!ReadNumber(a, "x", index, &x, error) || !ReadNumber(a, "y", index, &y, error)) return false;
    if (!FitsFloat(x) || !FitsFloat(y)) return Fail(error, index, "\"x\" and \"y\" must be within float range");
    out->point = vec2(static_cast<float>(x), static_cast<float>(y));
  } else if (what == "drag" || what == "drag2") {
    out->kind = K::Drag;
    out->finger = what == "drag2" ? 1 : 0;
    auto to = a.find("to");
    // An empty list has to be refused, because ScriptPlayer takes the first point of the path when
    // it presses the finger.
    if (to == a.end() || !to->is_array() || to->empty()) return Fail(error, index, "\"to\" must be a list of points");
    for (const json& p : *to) {
      vec2 v;
      if (!ReadPoint(p, index, &v, error)) return false;
      out->to.push_back(v);
    }
    if (a.contains("speed")) {
      // A speed of 0 would give AdvanceDrag no distance to spend, and the drag would never reach
      // its end.
      double s = 0;
      if (!ReadNumber(a, "speed", index, &s, error)) return false;
      // Positive once it is a float, too (1e-50 would become 0).
      if (s <= 0 || !FitsFloat(s) || !(static_cast<float>(s) > 0.0f)) {
        return Fail(error, index, "\"speed\" must be positive");
      }
      out->speed = static_cast<float>(s);
    }
  } else {
    return Fail(error, index, "unknown action \"" + platform::Echo(what) + "\"");
  }
  return true;
}

}  // namespace

std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string* error) {
  // With exceptions switched off (the last argument), broken JSON comes back as a discarded value,
  // not as a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  if (!doc.is_array()) {
    if (error) *error = "a script is a JSON array of actions";
    return std::nullopt;
  }
  std::vector<ScriptAction> actions;
  for (size_t i = 0; i < doc.size(); ++i) {
    // A new object each time, so no field set by one action leaks into the next.
    ScriptAction a;
    if (!ParseAction(doc[i], i, &a, error)) return std::nullopt;
    actions.push_back(std::move(a));
  }
  return actions;
}

}  // namespace sb::tools
