/*
 * Converts the shared enumerations to and from text through one name table each, maps colours to
 * shape cues, and supplies two stateless quaternion helpers. Both directions of the text
 * conversion use an enum's numeric value as its table index, so a name that is written out parses
 * back to the same value.
 */
#include "shared/types.h"

#include <array>

namespace sb {
namespace {

// Entry order must match the enum's values: index 2 is Descent because Descent = 2.
constexpr std::array<std::string_view, 3> kGameTypeNames{"Reach", "Fit", "Descent"};
constexpr std::array<std::string_view, 8> kColorNames{"Blue",   "Pink",  "Grey", "Orange",
                                                      "Violet", "Green", "Red",  "FrozenBlue"};

template <class Enum, size_t N>
std::optional<Enum> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

template <size_t N>
std::string_view Name(const std::array<std::string_view, N>& names, int32_t value) {
  // Values read from data may lie outside the enum; 8 as a colour gives "?", which Parse rejects.
  if (value < 0 || static_cast<size_t>(value) >= N) return "?";
  return names[static_cast<size_t>(value)];
}

}  // namespace

ShapeCue CueOf(ElementColor color) {
  switch (color) {
    case ElementColor::Pink:
    case ElementColor::Green:
      return ShapeCue::Lidded;
    case ElementColor::Orange:
    case ElementColor::Red:
      return ShapeCue::Dark;
    case ElementColor::Grey:
      return ShapeCue::Closed;
    case ElementColor::Blue:
    case ElementColor::Violet:
    case ElementColor::FrozenBlue:
      break;
  }
  // Values outside the enum also end up here.
  return ShapeCue::Round;
}

std::string_view ToString(GameType type) { return Name(kGameTypeNames, static_cast<int32_t>(type)); }
std::string_view ToString(ElementColor color) { return Name(kColorNames, static_cast<int32_t>(color)); }
std::optional<GameType> ParseGameType(std::string_view name) { return Parse<GameType>(kGameTypeNames, name); }
std::optional<ElementColor> ParseElementColor(std::string_view name) { return Parse<ElementColor>(kColorNames, name); }

}  // namespace sb

#include "shared/math.h"

namespace sb {

quat FromToRotation(vec3 from, vec3 to) {
  vec3 a = Normalize(from);
  vec3 b = Normalize(to);
  if (a == vec3(0.0f) || b == vec3(0.0f)) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  float d = glm::dot(a, b);
  if (d >= 1.0f - 1e-6f) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any axis perpendicular to a.
    vec3 axis = glm::cross(vec3(1.0f, 0.0f, 0.0f), a);
    // When a lies along x the first cross product vanishes, so y serves instead.
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(vec3(0.0f, 1.0f, 0.0f), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  vec3 axis = glm::cross(a, b);
  // With unit inputs, (1 + cos t, axis * sin t) is a multiple of the half-angle quaternion: at 90
  // degrees, (1, axis) normalizes to w = 0.707 = cos 45. Near 180 degrees it shrinks to zero,
  // hence the branch above.
  quat q(1.0f + d, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

// Expects a unit quaternion; the result lies in [0, 360), so a turn of -90 gives 270.
float AngleZDegrees(quat q) {
  // Z angle of the Z-X-Y Euler decomposition used for level rotations: for a
  // pure turn about z this is the turn itself.
  float sinz = 2.0f * (q.w * q.z + q.x * q.y);
  float cosz = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float deg = glm::degrees(std::atan2(sinz, cosz));
  deg = std::fmod(deg, 360.0f);
  if (deg < 0.0f) deg += 360.0f;
  // A tiny negative angle such as -1e-6 rounds to exactly 360 after the addition; this brings it
  // to 0.
  if (deg >= 360.0f) deg -= 360.0f;
  return deg;
}

}  // namespace sb
