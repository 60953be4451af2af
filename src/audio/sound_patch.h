#pragma once
// SoundPatch: the recipe of one synthesised voice, and SoundDef: a cue's
// whole sound (the patch, the notes it plays and its per-instance spread).
// Every value comes from content/sounds.json (sound_bank.h); units are
// seconds, hertz and linear gains.
//
// A voice is the sum of two sources under one envelope:
//   noise  white noise through a state-variable filter (low-, band- or
//          high-pass) whose cutoff glides from filterHz to filterEndHz;
//   tone   a sine (or triangle) gliding from toneHz to toneEndHz, with an
//          optional partial at partialRatio times its frequency;
// Frequencies glide exponentially (evenly in pitch) over `glide` seconds
// and then hold. The envelope rises linearly over `attack`, then decays
// exponentially to -60 dB over `decay` (the voice then ends). A continuous
// patch (the dig scrape) holds instead, at a level the game sets each
// frame, followed with `follow` seconds of smoothing up and `release`
// seconds down.

#include <array>
#include <cstdint>

namespace sb::audio {

enum class FilterMode : uint8_t { LowPass, BandPass, HighPass };
enum class Waveform : uint8_t { Sine, Triangle };

struct SoundPatch {
  float gain = 0.5f;
  // noise
  float noise = 0.0f;
  FilterMode filter = FilterMode::LowPass;
  float filterHz = 2000.0f;
  float filterEndHz = 2000.0f;
  float resonance = 0.7f;  // the filter's Q, 0.5 .. 10
  // tone
  float tone = 0.0f;
  Waveform wave = Waveform::Sine;
  float toneHz = 440.0f;
  float toneEndHz = 440.0f;
  float partial = 0.0f;  // gain of the partial
  float partialRatio = 2.0f;
  float glide = 0.05f;
  // envelope
  float attack = 0.005f;
  float decay = 0.2f;
  bool continuous = false;
  float follow = 0.02f;
  float release = 0.025f;
};

/// One note of a sound: when (seconds after the cue) and how far from the
/// patch's pitch (semitones).
struct SoundNote {
  float delay = 0.0f;
  float semitones = 0.0f;
};

struct SoundDef {
  SoundPatch patch;
  static constexpr int kMaxNotes = 8;
  std::array<SoundNote, kMaxNotes> notes{};
  int nbNotes = 1;
  /// Each instance's pitch is moved by up to this many semitones either
  /// way, and its gain by up to this share (deterministic per instance).
  float pitchSpread = 0.0f;
  float gainSpread = 0.0f;
  /// How much of the gain follows the cue's strength: gain * (1 - s + s *
  /// strength), and the pitch rises by up to this many semitones with it.
  float strengthToGain = 0.0f;
  float strengthToPitch = 0.0f;
  /// Vibration on this cue (milliseconds, 0 none) while vibration is on.
  int vibrateMs = 0;
};

}  // namespace sb::audio
