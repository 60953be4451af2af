#include "fuzz/json_mutator.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sb::fuzz {
namespace {

using nlohmann::json;

// Deeper documents are left to the byte mutations: writing one back
// recurses once per level, and the fuzzers run on a small stack.
constexpr int kMaxDepth = 200;

class Random {
 public:
  explicit Random(unsigned seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }
  bool OneIn(uint32_t n) { return Next() % n == 0; }

 private:
  uint32_t state_;
};

struct Place {
  json* value;
  int depth;
};

// Every value of the document with its depth, without recursion; false when
// the document is deeper than kMaxDepth.
bool Collect(json& doc, std::vector<Place>* out) {
  std::vector<Place> stack{{&doc, 0}};
  while (!stack.empty()) {
    Place p = stack.back();
    stack.pop_back();
    if (p.depth > kMaxDepth) return false;
    out->push_back(p);
    if (p.value->is_array() || p.value->is_object()) {
      for (json& child : *p.value) stack.push_back({&child, p.depth + 1});
    }
  }
  return true;
}

json EdgeNumber(Random& r) {
  switch (r.Below(22)) {
    case 0:
      return 0;
    case 1:
      return -0.0;
    case 2:
      return 1;
    case 3:
      return -1;
    case 4:
      return 1e39;
    case 5:
      return -1e39;
    case 6:
      return 1e300;
    case 7:
      return 1e-50;
    case 8:
      return 3.4028235e38;
    case 9:
      return -3.4028235e38;
    case 10:
      return 2147483647;
    case 11:
      return int64_t{2147483648};
    case 12:
      return int64_t{-2147483649};
    case 13:
      return std::numeric_limits<int64_t>::max();
    case 14:
      return std::numeric_limits<int64_t>::min();
    case 15:
      return std::numeric_limits<uint64_t>::max();
    case 16:
      return 1e20;
    case 17:
      return 0.5;
    case 18:
      return 1e-30;
    case 19:
      return int64_t(r.Below(64)) - 8;
    case 20:
      return double(int32_t(r.Next())) / 1024.0;
    default:
      return 4294967296.0;
  }
}

json AnyScalar(Random& r, std::span<const std::string_view> words) {
  switch (r.Below(6)) {
    case 0:
      return nullptr;
    case 1:
      return r.OneIn(2);
    case 2:
      return std::string();
    case 3:
      return words.empty() ? json("x") : json(std::string(words[r.Below(words.size())]));
    case 4:
      return json::array();
    default:
      return EdgeNumber(r);
  }
}

// A value to be nested deeper than the document may be when it is written
// back: it is written in its place as a marker string, which is then
// replaced by the brackets and the value's own text.
struct Deep {
  size_t levels = 0;
  std::string inner;
};
constexpr std::string_view kDeepMarker =
    "\x01"
    "deep"
    "\x01";

void MutateValue(json& doc, std::vector<Place>& places, Random& r, std::span<const std::string_view> words,
                 Deep* deep) {
  // One mutation in three sets a number to an edge value: the readers'
  // range checks are where the faults hide.
  if (r.OneIn(3)) {
    std::vector<json*> numbers;
    for (const Place& p : places) {
      if (p.value->is_number()) numbers.push_back(p.value);
    }
    if (!numbers.empty()) {
      *numbers[r.Below(numbers.size())] = EdgeNumber(r);
      return;
    }
  }
  Place target = places[r.Below(places.size())];
  json& v = *target.value;
  const json& other = *places[r.Below(places.size())].value;
  switch (r.Below(10)) {
    case 0:  // a number to an edge value
      v = EdgeNumber(r);
      return;
    case 1:  // another type
      v = AnyScalar(r, words);
      return;
    case 2:  // a copy of another value (not one that holds this one)
      if (&other != &doc) v = json(other);
      return;
    case 3:  // a string to a known name
      if (!words.empty()) v = std::string(words[r.Below(words.size())]);
      return;
    case 4:  // nested in arrays: a few levels, or past what the fuzzers' stack holds
      if (r.OneIn(4)) {
        if (deep->levels == 0) {
          deep->levels = 300 + r.Below(1700);
          deep->inner = v.dump(-1, ' ', false, json::error_handler_t::replace);
          v = std::string(kDeepMarker);
        }
      } else if (target.depth < kMaxDepth / 2) {
        const size_t levels = 1 + r.Below(3);
        json inner = std::move(v);
        for (size_t i = 0; i < levels; ++i) inner = json::array({std::move(inner)});
        v = std::move(inner);
      }
      return;
    default:
      break;
  }
  if (v.is_array()) {
    const size_t n = v.size();
    switch (r.Below(4)) {
      case 0:
        if (n > 0) v.erase(v.begin() + static_cast<std::ptrdiff_t>(r.Below(n)));
        return;
      case 1: {  // one element repeated, up to past a capacity
        if (n == 0) {
          v.push_back(AnyScalar(r, words));
          return;
        }
        const json copy = v[r.Below(n)];
        const size_t times = r.OneIn(3) ? 1 + r.Below(40) : 1;
        for (size_t i = 0; i < times; ++i) v.push_back(copy);
        return;
      }
      case 2:
        v.push_back(AnyScalar(r, words));
        return;
      default:
        if (n > 1) std::swap(v[r.Below(n)], v[r.Below(n)]);
        return;
    }
  }
  if (v.is_object()) {
    switch (r.Below(3)) {
      case 0:
        if (!v.empty()) {
          auto it = v.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(r.Below(v.size())));
          v.erase(it);
        }
        return;
      case 1:
        if (!words.empty()) {
          v[std::string(words[r.Below(words.size())])] = r.OneIn(2) ? AnyScalar(r, words) : json(other);
        }
        return;
      default:
        if (!v.empty()) {  // a key renamed
          auto it = v.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(r.Below(v.size())));
          json moved = std::move(it.value());
          v.erase(it);
          v[words.empty() ? std::string("x") : std::string(words[r.Below(words.size())])] = std::move(moved);
        }
        return;
    }
  }
  v = EdgeNumber(r);
}

}  // namespace

size_t MutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed, std::span<const std::string_view> words,
                  ByteMutator bytes) {
  Random r(seed);
  if (r.OneIn(4)) return bytes(data, size, maxSize);
  json doc = json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return bytes(data, size, maxSize);
  std::vector<Place> places;
  if (!Collect(doc, &places)) return bytes(data, size, maxSize);
  const size_t rounds = 1 + r.Below(3);
  Deep deep;
  for (size_t i = 0; i < rounds; ++i) {
    MutateValue(doc, places, r, words, &deep);
    places.clear();
    if (!Collect(doc, &places)) return bytes(data, size, maxSize);
  }
  std::string text = doc.dump(r.OneIn(2) ? 1 : -1, ' ', false, json::error_handler_t::replace);
  if (deep.levels > 0) {
    const std::string marker = json(std::string(kDeepMarker)).dump();
    const size_t at = text.find(marker);
    if (at != std::string::npos) {
      text.replace(at, marker.size(), std::string(deep.levels, '[') + deep.inner + std::string(deep.levels, ']'));
    }
  }
  if (text.size() > maxSize) return bytes(data, size, maxSize);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

}  // namespace sb::fuzz
