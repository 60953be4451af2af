/*
 * Checks and converts values of a parsed JSON document, turning the first problem into one
 * message. A JsonSection looks a key up with Get, which yields a pointer into the document or
 * null, and passes it with its key path to the matching JsonFields reader. Sections share the
 * JsonFields they came from, so one failure quiets the reads that follow in all of them. Null
 * means the problem is already reported or the section is absent, so readers return zero without a
 * second message. RejectUnknown belongs after a section's last read.
 */
#include "platform/io/json_fields.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace sb::platform {
namespace {

using nlohmann::json;

// Finite and within the range of a float (a larger number would be kept as
// infinity).
bool FloatRange(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max(); }

// A whole number from lo to hi, as written (an unsigned number above the
// signed 64-bit range would read as a negative one).
bool WholeNumberIn(const json& v, int32_t lo, int32_t hi) {
  // The unsigned test comes first because 18446744073709551615 would read as -1 through int64_t
  // and could pass a range that includes -1. The hi >= 0 guard keeps a negative hi from turning
  // into a huge unsigned bound. 2.0 is refused, being stored as a float.
  return v.is_number_integer() &&
         (!v.is_number_unsigned() || (hi >= 0 && v.get<uint64_t>() <= static_cast<uint64_t>(hi))) &&
         v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
}

// A bound for a message: 0, 1, 0.5, 1e+06.
std::string Bound(double x) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", x);
  return buf;
}

}  // namespace

// The outermost value has depth 0, and an array or object found at depth `limit` settles the
// answer, even an empty one. With limit 1, [1] passes but [[1]] is too deep.
bool JsonNestedDeeperThan(const json& value, int limit) {
  std::vector<std::pair<const json*, int>> stack{{&value, 0}};
  while (!stack.empty()) {
    // Copied out, not referenced, because pop_back destroys the entry.
    auto [v, depth] = stack.back();
    stack.pop_back();
    if (!v->is_structured()) continue;
    if (depth >= limit) return true;
    for (const json& child : *v) stack.push_back({&child, depth + 1});
  }
  return false;
}

std::string DescribeJson(const json& value) {
  // Writing a value out recurses once per level of nesting.
  if (JsonNestedDeeperThan(value, 8))
    return value.is_array() ? "an array nested too deep" : "an object nested too deep";
  std::string s = value.dump();
  // 37 characters plus three dots make exactly 40.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// An infinite bound passes its comparison, so a one-sided range needs no extra case. The isfinite
// test is still needed, since infinity itself would satisfy such a bound.
bool NumberRange::Holds(float x) const {
  const double d = x;
  return std::isfinite(x) && (loOpen ? d > lo : d >= lo) && (hiOpen ? d < hi : d <= hi);
}

std::string NumberRange::Text() const {
  const bool hasLo = std::isfinite(lo), hasHi = std::isfinite(hi);
  if (hasLo && hasHi) {
    return "a number in " + std::string(loOpen ? "(" : "[") + Bound(lo) + ", " + Bound(hi) + (hiOpen ? ")" : "]");
  }
  if (hasLo) return (loOpen ? "a number greater than " : "a number of at least ") + Bound(lo);
  if (hasHi) return (hiOpen ? "a number below " : "a number of at most ") + Bound(hi);
  return "a number";
}

bool JsonFields::Fail(const std::string& path, const std::string& what) {
  // Must run before ok_ is cleared, as ok_ still being true marks this as the first problem. A
  // null error_ loses the message but not the failure.
  if (ok_ && error_ != nullptr) *error_ = file_ + ": " + path + ": " + what;
  ok_ = false;
  return false;
}

JsonSection JsonFields::Root(const json& document) {
  if (!document.is_object()) {
    Fail("(top level)", "expected an object, found " + DescribeJson(document));
    return JsonSection(*this, nullptr, "");
  }
  return JsonSection(*this, &document, "");
}

float JsonFields::Number(const json* v, const std::string& path, NumberRange range) {
  if (!ok_ || v == nullptr) return 0.0f;
  // Infinity stands for a value that is no number or too large for a float. Holds refuses it in
  // every range, so one branch below reports all the cases. The range check comes before the cast
  // because converting an out-of-range double to float is undefined.
  const float f = v->is_number() && FloatRange(v->get<double>()) ? static_cast<float>(v->get<double>())
                                                                 : std::numeric_limits<float>::infinity();
  if (!range.Holds(f)) {
    Fail(path, "expected " + range.Text() + ", found " + DescribeJson(*v));
    return 0.0f;
  }
  return f;
}

int32_t JsonFields::Integer(const json* v, const std::string& path, int32_t lo, int32_t hi) {
  if (!ok_ || v == nullptr) return 0;
  if (!WholeNumberIn(*v, lo, hi)) {
    Fail(path, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                   DescribeJson(*v));
    return 0;
  }
  return static_cast<int32_t>(v->get<int64_t>());
}

bool JsonFields::Bool(const json* v, const std::string& path) {
  if (!ok_ || v == nullptr) return false;
  if (!v->is_boolean()) {
    Fail(path, "expected true or false, found " + DescribeJson(*v));
    return false;
  }
  return v->get<bool>();
}

vec2 JsonFields::Vector(const json* v, const std::string& path, NumberRange range) {
  if (!ok_ || v == nullptr) return vec2(0.0f);
  bool good = v->is_array() && v->size() == 2;
  vec2 out(0.0f);
  // The size is settled before indexing, and the loop stops at the first bad element. A
  // half-filled `out` is never returned, since failure gives a zero vector.
  for (size_t i = 0; good && i < 2; ++i) {
    const json& e = (*v)[i];
    good = e.is_number() && FloatRange(e.get<double>()) && range.Holds(static_cast<float>(e.get<double>()));
    if (good) out[static_cast<int>(i)] = static_cast<float>(e.get<double>());
  }
  if (!good) {
    // An unlimited range adds nothing to the message; Closed(0, 1) adds ", each a number in [0,
    // 1]".
    const std::string each = range.Text() == "a number" ? "" : ", each " + range.Text();
    Fail(path, "expected [x, y] with two numbers" + each + ", found " + DescribeJson(*v));
    return vec2(0.0f);
  }
  return out;
}

std::array<int32_t, 2> JsonFields::IntegerPair(const json* v, const std::string& path, int32_t lo, int32_t hi) {
  if (!ok_ || v == nullptr) return {0, 0};
  bool good = v->is_array() && v->size() == 2;
  std::array<int32_t, 2> out{0, 0};
  for (size_t i = 0; good && i < 2; ++i) {
    const json& e = (*v)[i];
    good = WholeNumberIn(e, lo, hi);
    if (good) out[i] = static_cast<int32_t>(e.get<int64_t>());
  }
  if (!good) {
    Fail(path, "expected two whole numbers from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                   DescribeJson(*v));
    return {0, 0};
  }
  return out;
}

std::string JsonFields::Text(const json* v, const std::string& path) {
  if (!ok_ || v == nullptr) return {};
  if (!v->is_string()) {
    Fail(path, "expected a text, found " + DescribeJson(*v));
    return {};
  }
  return v->get<std::string>();
}

vec4 JsonFields::Color(const json* v, const std::string& path) {
  if (!ok_ || v == nullptr) return vec4(0.0f);
  bool good = v->is_array() && v->size() == 4;
  for (size_t i = 0; good && i < 4; ++i) {
    // Tested as doubles, before rounding to float, so 1.00000000001 is refused although it would
    // become 1.
    good = (*v)[i].is_number() && (*v)[i].get<double>() >= 0.0 && (*v)[i].get<double>() <= 1.0;
  }
  if (!good) {
    Fail(path, "expected [r, g, b, a] with four numbers from 0 to 1, found " + DescribeJson(*v));
    return vec4(0.0f);
  }
  return vec4((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>());
}

std::string JsonSection::Path(std::string_view key) const {
  // The top level has an empty path, which gives "game" and not ".game"; one level down it gives
  // "game.zoneOutline".
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const json* JsonSection::Get(std::string_view key) {
  if (object_ == nullptr || !fields_->ok()) return nullptr;
  // Recorded before the value is checked, so asking for a key is enough to make it known to
  // RejectUnknown.
  read_.insert(std::string(key));
  auto it = object_->find(key);
  if (it == object_->end()) {
    fields_->Fail(Path(key), "missing");
    return nullptr;
  }
  return &*it;
}

JsonSection JsonSection::Section(std::string_view key) {
  const json* v = Get(key);
  if (v != nullptr && !v->is_object()) {
    fields_->Fail(Path(key), "expected an object, found " + DescribeJson(*v));
    v = nullptr;
  }
  // The new section starts with its own empty set of read keys. RejectUnknown on the parent
  // doesn't look inside it, so each section needs its own call.
  return JsonSection(*fields_, v, Path(key));
}

bool JsonSection::Has(std::string_view key) const {
  // Doesn't mark the key as read; only Get does. After a failure it answers false even for a key
  // that is present.
  return object_ != nullptr && fields_->ok() && object_->find(key) != object_->end();
}

JsonSection JsonSection::OptionalSection(std::string_view key) {
  // Has goes first because Section would report an absent key as missing.
  if (!Has(key)) return JsonSection(*fields_, nullptr, Path(key));
  return Section(key);
}

void JsonSection::RejectUnknown() {
  if (object_ == nullptr || !fields_->ok()) return;
  for (auto it = object_->begin(); it != object_->end(); ++it) {
    // Stops at the first unread key, as Fail would ignore later ones anyway.
    if (read_.count(it.key()) == 0) {
      fields_->Fail(Path(it.key()), "unknown key");
      return;
    }
  }
}

}  // namespace sb::platform
