#pragma once
// The enumerations that every subsystem shares. Their numeric values are part
// of the level files and the scene file and must not change.

#include <cstdint>
#include <optional>
#include <string_view>

namespace sb {

/// The goal of a level.
enum class GameType : int32_t { Reach = 0, Fit = 1, Descent = 2 };

/// The colour of a blob or a zone. Only Blue, Pink, Grey, Orange and
/// FrozenBlue make blobs; the others exist in the level vocabulary.
enum class ElementColor : int32_t {
  Blue = 0,
  Pink = 1,
  Grey = 2,
  Orange = 3,
  Violet = 4,
  Green = 5,
  Red = 6,
  FrozenBlue = 7,
};

/// The second cue of a colour, so that colour is never the only one: the
/// blobs' eyes and the zones' pattern. Round eyes with plain zones, lidded
/// eyes with stripes, dark eyes with dots, closed eyes with checks.
enum class ShapeCue : int32_t { Round = 0, Lidded = 1, Dark = 2, Closed = 3 };
inline constexpr int kNbShapeCues = 4;

/// The cue of a colour: Blue, FrozenBlue (a blue blob frozen) and Violet
/// Round; Pink and Green Lidded; Orange and Red Dark; Grey Closed. Colours
/// that share a cue are far apart in every colour-vision simulation.
ShapeCue CueOf(ElementColor color);
/// The pairing state of a blob: a blue and a pink blob that touch are both
/// paired for good. The values are those of the blob templates' "state" and
/// of the headless state text.
enum class PairingState : int32_t { NotPaired = 0, Paired = 1 };

/// "Reach", "Fit", "Descent".
std::string_view ToString(GameType type);
/// "Blue", "Pink", ... "FrozenBlue".
std::string_view ToString(ElementColor color);
/// The inverse of ToString; nullopt for an unknown name (case-sensitive).
std::optional<GameType> ParseGameType(std::string_view name);
std::optional<ElementColor> ParseElementColor(std::string_view name);

}  // namespace sb
