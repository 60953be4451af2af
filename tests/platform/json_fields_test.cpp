// The typed field reader of the scene file's sections: what each kind of
// field accepts and keeps, and that a refusal names the file and the key
// path of the first problem only.

#include "platform/io/json_fields.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace sb::platform {
namespace {

using nlohmann::json;

// Reads field "v" of {"v": <value>} in section "s" of a file "f.json".
struct FieldCase {
  const char* value;  // JSON text
  // Each reader boils its result down to one float, so numbers, booleans, vector components and
  // text lengths share one table and one comparison.
  std::function<float(JsonSection&)> read;
  bool accepted;
  float kept;  // when accepted
};

float Num(JsonSection& s, NumberRange r) { return s.Number("v", r); }

// Each row gets its own file, error string and JsonFields, because a reader that has met a problem
// stays failed and would spoil the rows after it.
TEST(JsonFields, EachKindOfFieldKeepsWhatItAcceptsAndRefusesTheRest) {
  const auto any = [](JsonSection& s) { return Num(s, NumberRange::Any()); };
  const auto positive = [](JsonSection& s) { return Num(s, NumberRange::Positive()); };
  const auto atLeast0 = [](JsonSection& s) { return Num(s, NumberRange::AtLeast(0.0)); };
  const auto unit = [](JsonSection& s) { return Num(s, NumberRange::Closed(0.0, 1.0)); };
  const auto unitOpen = [](JsonSection& s) { return Num(s, NumberRange::HalfOpen(0.0, 1.0)); };
  // The bounds straddle zero on purpose: 18446744073709551615 wrapped to a signed integer is -1,
  // which lies within -5 to 5 and would slip through the range check.
  const auto small = [](JsonSection& s) { return static_cast<float>(s.Integer("v", -5, 5)); };
  const auto count = [](JsonSection& s) { return static_cast<float>(s.Integer("v", 4, 1000)); };
  // A refused value and a plain false both give 0 here, so only fields.ok() tells the rows "false"
  // and "1" apart.
  const auto flag = [](JsonSection& s) { return s.Bool("v") ? 1.0f : 0.0f; };
  const auto vectorY = [](JsonSection& s) { return s.Vector("v").y; };
  const auto colorB = [](JsonSection& s) { return s.Color("v").b; };
  // In the row [2, 0] only y is out of range, yet x must come back as 0 too: one bad component
  // refuses the whole vector.
  const auto positiveX = [](JsonSection& s) { return s.Vector("v", NumberRange::Positive()).x; };
  const auto pairB = [](JsonSection& s) { return static_cast<float>(s.IntegerPair("v", 8, 8192)[1]); };
  const auto textLength = [](JsonSection& s) { return static_cast<float>(s.Text("v").size()); };
  const FieldCase cases[] = {
      {"-2.5", any, true, -2.5f},
      {"\"2\"", any, false, 0},
      {"null", any, false, 0},
      {"1e39", any, false, 0},  // beyond the float range: it would be kept as infinity
      {"-1e39", any, false, 0},
      {"3e38", any, true, 3e38f},
      {"2", positive, true, 2.0f},
      {"0", positive, false, 0},
      {"1e-50", positive, false, 0},  // 0 as a float
      {"-1", positive, false, 0},
      {"0", atLeast0, true, 0.0f},
      {"-0.5", atLeast0, false, 0},
      {"1", unit, true, 1.0f},
      {"1.5", unit, false, 0},
      {"-0.01", unit, false, 0},
      {"0.5", unitOpen, true, 0.5f},
      {"1", unitOpen, false, 0},
      {"0.99999999999", unitOpen, false, 0},  // below 1, but the kept float is 1
      {"5", small, true, 5.0f},
      {"-5", small, true, -5.0f},
      {"6", small, false, 0},
      {"-6", small, false, 0},
      {"2.5", small, false, 0},
      {"2.0", small, false, 0},  // written as a fraction
      {"\"3\"", small, false, 0},
      {"18446744073709551615", small, false, 0},  // -1 if it wrapped around
      {"18446744073709551615", count, false, 0},
      {"3", count, false, 0},
      {"1000", count, true, 1000.0f},
      {"true", flag, true, 1.0f},
      {"false", flag, true, 0.0f},
      {"1", flag, false, 0},
      {"[1, -9.81]", vectorY, true, -9.81f},
      {"[1]", vectorY, false, 0},
      {"[1, 2, 3]", vectorY, false, 0},
      {"[1, \"x\"]", vectorY, false, 0},
      {"[1e39, 0]", vectorY, false, 0},
      {"{\"x\": 1, \"y\": 2}", vectorY, false, 0},
      {"[0, 0.5, 0.25, 1]", colorB, true, 0.25f},
      {"[0, 0, 2, 1]", colorB, false, 0},
      {"[0, 0, -0.5, 1]", colorB, false, 0},
      {"[1, 1, 1]", colorB, false, 0},
      {"\"white\"", colorB, false, 0},
      {"[2, 3]", positiveX, true, 2.0f},
      {"[2, 0]", positiveX, false, 0},  // each component in the range
      {"[256, 512]", pairB, true, 512.0f},
      {"[256, 4]", pairB, false, 0},
      {"[256, 512.5]", pairB, false, 0},
      {"[256]", pairB, false, 0},
      {"\"paired\"", textLength, true, 6.0f},
      {"5", textLength, false, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is pasted in as JSON text, so that differences of spelling such as 2 and 2.0 reach
    // the parser as they would from a real file.
    const json file = json::parse(std::string(R"({"s": {"v": )") + c.value + "}}");
    std::string error;
    // The reader writes its message through this pointer, so the string is declared first and
    // outlives it.
    JsonFields fields("f.json", &error);
    JsonSection s = fields.Root(file).Section("s");
    const float got = c.read(s);
    EXPECT_EQ(fields.ok(), c.accepted) << error;
    if (c.accepted) {
      // Exact comparison is right here: the expected value is the same decimal written as a float,
      // and a tolerance could hide a lossy conversion.
      EXPECT_EQ(got, c.kept);
      EXPECT_TRUE(error.empty()) << error;
    } else {
      // With position 0, rfind can match only at the start, so this is a prefix test; the wording
      // after the key path is left open.
      EXPECT_EQ(error.rfind("f.json: s.v: ", 0), 0u) << error;
      EXPECT_EQ(got, 0.0f) << "a refused value reads as zero";
    }
  }
}

TEST(JsonFields, SectionsAreObjectsWithOnlyTheKeysRead) {
  struct Case {
    const char* file;
    const char* place;  // the key path the message names; "" when accepted
  } cases[] = {
      {R"({"a": {"b": {"x": 1}}})", ""},
      {R"({"a": {"b": {"x": 1}}, "other": 3})", ""},  // the top level is shared with other readers
      {R"({})", "a: missing"},
      {R"({"a": 3})", "a: expected an object"},
      {R"({"a": {}})", "a.b: missing"},
      {R"({"a": {"b": []}})", "a.b: expected an object"},
      {R"({"a": {"b": {}}})", "a.b.x: missing"},
      {R"({"a": {"b": {"x": 1, "y": 2}}})", "a.b.y: unknown key"},
      {R"({"a": {"b": {"x": 1}, "c": 2}})", "a.c: unknown key"},
      {R"([1, 2])", "(top level): expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    JsonFields fields("f.json", &error);
    const json file = json::parse(c.file);
    // A section that is missing or of the wrong type still yields a JsonSection that can be used.
    // For {} the calls below all run, and the message must remain "a: missing".
    JsonSection a = fields.Root(file).Section("a");
    JsonSection b = a.Section("b");
    const float x = b.Number("x", NumberRange::Any());
    // This has to follow the reads, since a key counts as known once it has been asked for; called
    // before Number, it would report x itself.
    b.RejectUnknown();
    // Opening section b made that key known in a, so only strays such as c are reported.
    a.RejectUnknown();
    if (c.place[0] == '\0') {
      EXPECT_TRUE(fields.ok()) << error;
      EXPECT_EQ(x, 1.0f);
    } else {
      EXPECT_FALSE(fields.ok());
      EXPECT_EQ(error.rfind(std::string("f.json: ") + c.place, 0), 0u) << error;
    }
  }
}

// Absent and null are different: {} keeps the default quietly, while {"a": null} has the key with
// a value of the wrong kind and is refused.
TEST(JsonFields, OptionalSectionsAndFieldsKeepTheirDefaultsWhenAbsent) {
  struct Case {
    const char* file;
    float kept;         // what x holds afterwards (default 7)
    const char* place;  // the key path the message names; "" when accepted
  } cases[] = {
      {R"({})", 7.0f, ""},
      {R"({"a": {}})", 7.0f, ""},
      {R"({"a": {"x": 2}})", 2.0f, ""},
      {R"({"a": {"x": -2}})", 7.0f, "a.x: expected a number greater than 0"},
      {R"({"a": {"y": 2}})", 7.0f, "a.y: unknown key"},
      {R"({"a": null})", 7.0f, "a: expected an object"},
      {R"({"a": [1]})", 7.0f, "a: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    JsonFields fields("f.json", &error);
    const json file = json::parse(c.file);
    // When the key is absent this gives a section without keys: Has is false, RejectUnknown finds
    // nothing, and no problem is recorded.
    JsonSection a = fields.Root(file).OptionalSection("a");
    // 7 occurs in none of the files and differs from the 0 of a refused read, so a kept default
    // can't be mistaken for either.
    float x = 7.0f;
    // Number treats an absent key as a problem, so an optional field is asked for with Has first.
    if (a.Has("x")) {
      const float read = a.Number("x", NumberRange::Positive());
      // A refused number reads as 0, so the result may replace the default only after ok() is
      // checked: for -2, read is 0 and x stays 7.
      if (fields.ok()) x = read;
    }
    a.RejectUnknown();
    EXPECT_EQ(x, c.kept);
    if (c.place[0] == '\0') {
      EXPECT_TRUE(fields.ok()) << error;
    } else {
      EXPECT_FALSE(fields.ok());
      EXPECT_EQ(error.rfind(std::string("f.json: ") + c.place, 0), 0u) << error;
    }
  }
}

TEST(JsonFields, TheFirstProblemIsKeptAndLaterReadsDoNothing) {
  const json file = json::parse(R"({"s": {"a": "x", "b": "y", "c": 2, "zz": 0}})");
  std::string error;
  JsonFields fields("f.json", &error);
  JsonSection s = fields.Root(file).Section("s");
  // This is the first problem, text where an integer belongs; the checks below must leave its
  // message in place.
  EXPECT_EQ(s.Integer("a", 0, 9), 0);
  EXPECT_EQ(s.Number("b", NumberRange::Any()), 0.0f);
  EXPECT_EQ(s.Integer("c", 0, 9), 0) << "a good value after a problem is not read";
  // Sections opened after a problem can still be chained without checks: Get finds nothing and
  // returns null.
  EXPECT_EQ(s.Section("missing").Get("k"), nullptr);
  s.RejectUnknown();
  // Fail returns false even when an earlier problem is already kept and its own message is
  // dropped.
  EXPECT_FALSE(fields.Fail("s.other", "another problem"));
  EXPECT_FALSE(fields.ok());
  EXPECT_EQ(error.rfind("f.json: s.a: ", 0), 0u) << error;
}

TEST(JsonFields, ADeeplyNestedValueIsDescribedWithoutRecursion) {
  // Writing the value out for the message would recurse once per level.
  json deep = json::array();
  // Moving matters: copying the value on each pass would walk all the levels built so far.
  // Starting from an empty array, the loop ends with 100001 nested arrays.
  for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});
  EXPECT_TRUE(JsonNestedDeeperThan(deep, 8));
  json file = json::object();
  // The move empties deep, so the depth check above has to come first.
  file["s"]["v"] = std::move(deep);
  std::string error;
  JsonFields fields("f.json", &error);
  JsonSection s = fields.Root(file).Section("s");
  // The outer array has one element where a colour takes four, so it is refused and the message
  // has to describe the value.
  s.Color("v");
  EXPECT_FALSE(fields.ok());
  EXPECT_EQ(error.rfind("f.json: s.v: ", 0), 0u) << error;
  // Written out in full, the value would need over 200000 brackets; the loose bound leaves room to
  // reword the message.
  EXPECT_LT(error.size(), 200u) << error;
}

TEST(JsonFields, NestingDepthAndDescriptions) {
  struct Case {
    const char* value;
    int limit;
    bool deeper;
  } cases[] = {
      {"1", 0, false},
      {"[]", 0, true},
      {"[]", 1, false},
      {"[[1], 2]", 1, true},
      {"[[1], 2]", 2, false},
      {R"({"a": {"b": []}})", 2, true},
      {R"({"a": {"b": []}})", 3, false},
  };
  for (const Case& c : cases) {
    // A scalar has depth 0 and each enclosing array or object adds one, even an empty one. The
    // test is strict: [[1], 2] has depth 2, so it is deeper than 1 but not deeper than 2.
    EXPECT_EQ(JsonNestedDeeperThan(json::parse(c.value), c.limit), c.deeper) << c.value << " limit " << c.limit;
  }
  EXPECT_EQ(DescribeJson(json::parse(R"([1, "x"])")), R"([1,"x"])");
  const std::string longText = DescribeJson(json(std::string(100, 'a')));
  EXPECT_EQ(longText.size(), 40u);
  // The limit of 40 includes the dots: 37 characters of text and then three dots.
  EXPECT_EQ(longText.substr(37), "...");
  // This value would fit in 40 characters, so it is the depth and not the length that brings up
  // the fixed phrase.
  EXPECT_EQ(DescribeJson(json::parse("[[[[[[[[[[1]]]]]]]]]]")), "an array nested too deep");
}

TEST(JsonFields, RangesNameTheirBounds) {
  // Messages say what a field takes; the bounds are written as authored.
  EXPECT_EQ(NumberRange::HalfOpen(0.0, 1.0).Text(), "a number in [0, 1)");
  EXPECT_EQ(NumberRange::Closed(0.0, 0.5).Text(), "a number in [0, 0.5]");
  // The same phrase follows "expected" in the refusal of a.x in the optional fields test, so
  // rewording it breaks that row too.
  EXPECT_EQ(NumberRange::Positive().Text(), "a number greater than 0");
  EXPECT_EQ(NumberRange::AtLeast(0.0).Text(), "a number of at least 0");
  EXPECT_EQ(NumberRange::Any().Text(), "a number");
}

}  // namespace
}  // namespace sb::platform
