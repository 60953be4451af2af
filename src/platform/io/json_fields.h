#pragma once
// Typed fields of a parsed JSON file (the sections of content/scene.json).
// Every problem becomes one message "<file>: <key path>: <what is wrong>",
// saying what was expected and, in short, what was found:
//   scene.json: game.blobCounter.fontSize: expected a number greater than 0, found "big"
// The first problem is kept. Every read after it does nothing and returns a
// zero value, so a loader reads all its fields in a row and asks ok() once:
//
//   JsonFields fields("content/scene.json", &error);
//   JsonSection outline = fields.Root(scene).Section("game").Section("zoneOutline");
//   look.width = outline.Number("width", NumberRange::Positive());
//   look.sortingOrder = outline.Integer("sortingOrder", -1000, 1000);
//   outline.RejectUnknown();  // a key that no read asked for (a typo) is refused
//   if (!fields.ok()) return std::nullopt;
//
// Numbers are kept as floats: a number must stay finite as a float, and its
// range holds for the float that is kept (0.99999999999 becomes 1, 1e-50
// becomes 0). A whole number must be written as one and is read as written
// (an unsigned number beyond the signed 64-bit range does not wrap around).
// Values are described in messages in at most 40 characters, without
// recursion: a file may nest deeper than the stack allows.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared/math.h"

namespace sb::platform {

/// True when `value` nests arrays or objects more than `limit` levels deep
/// (walked with a list, not recursion).
bool JsonNestedDeeperThan(const nlohmann::json& value, int limit);
/// `value` written out for a message, at most 40 characters ("..." at the
/// cut); a value nested more than 8 levels deep is named, not written.
std::string DescribeJson(const nlohmann::json& value);

/// The numbers a field accepts; the message names the range.
struct NumberRange {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool loOpen = false;
  bool hiOpen = false;

  /// Any finite number: "expected a number".
  static NumberRange Any() { return {}; }
  /// Above 0: "expected a number greater than 0".
  static NumberRange Positive() { return {0.0, std::numeric_limits<double>::infinity(), true, false}; }
  /// At least `lo`: "expected a number of at least 0".
  static NumberRange AtLeast(double lo) { return {lo, std::numeric_limits<double>::infinity(), false, false}; }
  /// lo <= x <= hi: "expected a number in [0, 1]".
  static NumberRange Closed(double lo, double hi) { return {lo, hi, false, false}; }
  /// lo <= x < hi: "expected a number in [0, 1)".
  static NumberRange HalfOpen(double lo, double hi) { return {lo, hi, false, true}; }

  bool Holds(float x) const;
  /// "a number in [0, 1)" and the like.
  std::string Text() const;
};

class JsonSection;

/// The reader of one file: keeps the first problem as the message.
class JsonFields {
 public:
  /// `file` names the file in the message, which goes to *error (may be null).
  JsonFields(std::string file, std::string* error) : file_(std::move(file)), error_(error) {}

  bool ok() const { return ok_; }
  /// Keeps "<file>: <path>: <what>" unless a problem is already kept; false.
  bool Fail(const std::string& path, const std::string& what);

  /// The whole file, which must be an object (else "(top level)" fails).
  JsonSection Root(const nlohmann::json& document);

  // The values themselves, at `path` (a missing value, null, was already
  // refused by whoever looked it up, and gives the zero value quietly).
  float Number(const nlohmann::json* value, const std::string& path, NumberRange range);
  int32_t Integer(const nlohmann::json* value, const std::string& path, int32_t lo, int32_t hi);
  bool Bool(const nlohmann::json* value, const std::string& path);
  /// [x, y] with two numbers, each finite as a float and within `range`.
  vec2 Vector(const nlohmann::json* value, const std::string& path, NumberRange range = NumberRange::Any());
  /// [a, b] with two whole numbers from lo to hi.
  std::array<int32_t, 2> IntegerPair(const nlohmann::json* value, const std::string& path, int32_t lo, int32_t hi);
  /// A JSON string.
  std::string Text(const nlohmann::json* value, const std::string& path);
  /// [r, g, b, a] with four numbers from 0 to 1.
  vec4 Color(const nlohmann::json* value, const std::string& path);

 private:
  std::string file_;
  std::string* error_;
  bool ok_ = true;
};

/// One object of the file at its key path ("game.zoneOutline"; empty for
/// the top level). Fields are read by key; each key read is remembered so
/// that RejectUnknown() can refuse the others. A section that failed (it was
/// missing or not an object) reads nothing. It points into the parsed
/// document, which must outlive it (not a temporary).
class JsonSection {
 public:
  JsonSection(JsonFields& fields, const nlohmann::json* object, std::string path)
      : fields_(&fields), object_(object), path_(std::move(path)) {}

  JsonFields& fields() const { return *fields_; }
  /// The key path of `key` in this section.
  std::string Path(std::string_view key) const;

  /// The value at `key`, or null (and "missing") when there is none.
  const nlohmann::json* Get(std::string_view key);
  /// The object at `key`.
  JsonSection Section(std::string_view key);
  /// Whether `key` is present, for optional fields:
  ///   if (camera.Has("delay")) look.delay = camera.Number("delay", range);
  bool Has(std::string_view key) const;
  /// The object at `key` when present; otherwise a section in which nothing
  /// is present (its fields keep their defaults).
  JsonSection OptionalSection(std::string_view key);
  float Number(std::string_view key, NumberRange range) { return fields_->Number(Get(key), Path(key), range); }
  int32_t Integer(std::string_view key, int32_t lo, int32_t hi) {
    return fields_->Integer(Get(key), Path(key), lo, hi);
  }
  bool Bool(std::string_view key) { return fields_->Bool(Get(key), Path(key)); }
  vec2 Vector(std::string_view key, NumberRange range = NumberRange::Any()) {
    return fields_->Vector(Get(key), Path(key), range);
  }
  std::array<int32_t, 2> IntegerPair(std::string_view key, int32_t lo, int32_t hi) {
    return fields_->IntegerPair(Get(key), Path(key), lo, hi);
  }
  std::string Text(std::string_view key) { return fields_->Text(Get(key), Path(key)); }
  vec4 Color(std::string_view key) { return fields_->Color(Get(key), Path(key)); }

  /// Refuses the first key that no read asked for: "<path>.<key>: unknown key".
  void RejectUnknown();

 private:
  JsonFields* fields_;
  const nlohmann::json* object_;  // null once failed
  std::string path_;
  std::set<std::string, std::less<>> read_;
};

}  // namespace sb::platform
