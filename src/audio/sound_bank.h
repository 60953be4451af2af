#pragma once
// SoundBank: every cue's sound and the few values that turn the world's
// motion into sound, read from content/sounds.json.
//
// The file is one object: a section per cue, named as in kSoundCueNames
// ("dig", "squish", "pop", ...), each with any of the SoundPatch and
// SoundDef fields (absent fields keep their defaults; an unknown key is
// refused), and a section "world":
//   digFullSpeed           world units carved per second for the full scrape
//   squishMinSpeed         approach speed (world units / s) below which a
//                          blob makes no squish
//   squishFullSpeed        approach speed of the loudest squish
//   squishInterval         seconds between two squishes of one blob, at least
// A wrong file is refused with "sounds.json: <key path>: <what is wrong>".

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "audio/sound_patch.h"
#include "shared/sound_cue.h"

namespace sb::platform {
class AssetStore;
}

namespace sb::audio {

struct WorldSoundTuning {
  float digFullSpeed = 6.0f;
  float squishMinSpeed = 1.2f;
  float squishFullSpeed = 7.0f;
  float squishInterval = 0.25f;
};

struct SoundBank {
  std::array<SoundDef, kSoundCueCount> sounds{};
  WorldSoundTuning world;

  const SoundDef& operator[](SoundCue cue) const { return sounds[static_cast<size_t>(cue)]; }
};

/// Reads a parsed sounds file; `fileName` names it in the message.
std::optional<SoundBank> ParseSoundBank(const nlohmann::json& document, const std::string& fileName,
                                        std::string* error);

/// Reads content/sounds.json from the asset store.
std::optional<SoundBank> LoadSoundBank(const platform::AssetStore& assets, std::string* error);

}  // namespace sb::audio
