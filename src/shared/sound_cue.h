#pragma once
// The game's sound cues: the moments that have a sound of their own. The
// game code emits them (platform::SoundCues); the audio library plays them
// with the parameters of content/sounds.json, whose keys are the names
// below (kSoundCueNames, in the enum's order).

#include <array>
#include <cstdint>
#include <string_view>

namespace sb {

enum class SoundCue : uint8_t {
  Dig,         // the sand scrape while a finger carves (continuous)
  Squish,      // a blob lands or two blobs bump
  Pop,         // two blobs pair
  Crack,       // a frozen blob thaws: the ice cracks...
  Chime,       // ...and rings
  ZoneFilled,  // a Fit zone holds a blob of its colour
  Win,         // the level is won
  Iris,        // the iris closes
  Button,      // an interface button is pressed
  HintStroke,  // a hint stroke is shown
  LevelStart,  // play starts
};

inline constexpr int kSoundCueCount = 11;

inline constexpr std::array<std::string_view, kSoundCueCount> kSoundCueNames = {
    "dig", "squish", "pop", "crack", "chime", "zoneFilled", "win", "iris", "button", "hintStroke", "levelStart"};

}  // namespace sb
