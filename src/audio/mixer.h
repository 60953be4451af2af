#pragma once
// Mixer: renders the game's sound as float stereo at 48 kHz from a fixed
// pool of synthesised voices (sound_patch.h).
//
// Render, block by block (at most kBlock frames):
//   1. each voice that has started adds its samples, panned with equal
//      power (pan -1 left .. 1 right), into the block;
//   2. the master gain follows its switch with a linear fade of kFadeSeconds
//      (so switching sound on or off never clicks);
//   3. the limiter: a peak limiter with an instant attack and a smooth
//      release keeps every sample within kCeiling, so the sum never clips
//      however many voices sound at once.
// When the master is off and its fade is over, voices are dropped and the
// output is exact zeros (digital silence).
//
// Play takes a free voice or steals the quietest one (gain times envelope;
// a voice still waiting for its delay counts at its full gain). Everything
// lives in fixed arrays: Play, SetLevel and Render allocate nothing. The
// mixer is deterministic: the same calls between the same Render calls give
// the same samples (noise comes from each voice's own generator, seeded in
// the order voices start).

#include <array>
#include <cstdint>

#include "audio/sound_patch.h"

namespace sb::audio {

/// A playing voice, as Play handed it out; stale once the voice has ended
/// or been stolen.
struct VoiceId {
  int16_t slot = -1;
  uint32_t generation = 0;
  bool valid() const { return slot >= 0; }
};

class Mixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kVoices = 24;
  static constexpr int kBlock = 64;
  static constexpr float kFadeSeconds = 0.02f;
  static constexpr float kCeiling = 0.95f;
  static constexpr float kLimiterRelease = 0.15f;  // seconds to recover about 63 %

  explicit Mixer(uint32_t seed = 0x5b1ab5u);

  /// Starts `patch` at `gain`, `pan` (-1 .. 1) and `pitch` (frequency factor,
  /// 1 as written) after `delayFrames` sample frames. A continuous patch
  /// starts at level 0: set its level with SetLevel.
  VoiceId Play(const SoundPatch& patch, float gain, float pan, float pitch, int delayFrames = 0);
  /// The level (0 .. 1) a continuous voice follows; false for a stale id.
  /// Once raised and back at 0, the voice ends when it has faded out.
  bool SetLevel(VoiceId id, float level);
  /// Whether the voice is still playing.
  bool Playing(VoiceId id) const;

  /// Master switch: on fades in, off fades out (kFadeSeconds); `at once`
  /// jumps (used at start so that a game started with sound off is silent
  /// from its first sample).
  void SetMasterOn(bool on, bool atOnce = false);
  bool masterOn() const { return masterTarget_ > 0.0f; }

  /// Renders `frames` stereo frames into `out` (2 * frames floats,
  /// interleaved L, R), replacing what was there.
  void Render(float* out, int frames);

  /// Voices playing or waiting for their delay.
  int ActiveVoices() const;
  /// The limiter's gain now (1 when it is not holding the sum down).
  float limiterGain() const { return limiterGain_; }

 private:
  struct Voice {
    bool active = false;
    uint32_t generation = 0;
    SoundPatch p;
    float gain = 0.0f, panL = 0.0f, panR = 0.0f;
    int delay = 0;
    int64_t age = 0;
    int attackFrames = 1;
    int64_t lifeFrames = 0;  // attack + decay (ends after); continuous: none
    float env = 0.0f;
    float decayMul = 1.0f;
    // oscillator (cycles per sample) and filter cutoff (hertz) with their glides
    float phase = 0.0f, phase2 = 0.0f;
    float freq = 0.0f, freqMul = 1.0f;
    float cutoff = 0.0f, cutoffMul = 1.0f;
    int glideLeft = 0;
    // state-variable filter
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
    uint32_t rng = 1;
    // continuous
    float level = 0.0f, target = 0.0f, up = 1.0f, down = 1.0f;
    bool raised = false;  // its level has been set above 0 (only then can it end)
  };

  void RenderVoice(Voice& v, float* out, int frames);
  float Loudness(const Voice& v) const;

  std::array<Voice, kVoices> voices_{};
  uint32_t nextSeed_;
  uint32_t generation_ = 0;
  float master_ = 0.0f;
  float masterTarget_ = 0.0f;
  float limiterGain_ = 1.0f;
  float limiterRecover_ = 0.0f;
};

}  // namespace sb::audio
