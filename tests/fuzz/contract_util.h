#pragma once
// Helpers shared by the contract checks (tests/fuzz/contracts.h).

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/math.h"

namespace sb::fuzz {

/// Reports a broken promise to the violation handler; does not return.
[[noreturn]] void Violation(const std::string& what);

/// Reports `what` unless `ok`.
inline void Require(bool ok, std::string_view what) {
  if (!ok) Violation(std::string(what));
}

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(double v) { return std::isfinite(v); }
inline bool Finite(vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool Finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// A refusal's message: not empty, and starting with `prefix`.
inline void RequireMessage(const std::string& error, std::string_view prefix, std::string_view reader) {
  Require(!error.empty(), std::string(reader) + " refused without a message");
  Require(error.starts_with(prefix),
          std::string(reader) + ": the message \"" + error + "\" does not start with \"" + std::string(prefix) + "\"");
}

/// The input as text (JSON readers take any bytes).
inline std::string Text(std::span<const uint8_t> bytes) {
  return bytes.empty() ? std::string() : std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace sb::fuzz
