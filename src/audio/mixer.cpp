/*
 * Synthesises voices from a fixed pool and mixes them into interleaved stereo. Play turns a
 * patch's seconds and hertz into per-sample factors, so the loop in RenderVoice mostly multiplies
 * and adds. Render clears each block, lets the active voices add themselves to it, then runs the
 * master fade and the limiter over the sum. SetLevel steers a continuous voice between Render
 * calls. Nothing here locks, so callers must not let these calls overlap.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace sb::audio {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(Mixer::kSampleRate);

/// sin(2 pi t) for t in [0, 1), within about 0.001 (a parabola with one
/// correction step): cheaper than std::sin and the same on every target.
inline float SinTurns(float t) {
  const float x = 2.0f * t - 1.0f;  // sin(pi x) = -sin(2 pi t)
  float y = 4.0f * x * (1.0f - std::fabs(x));
  y = 0.225f * (y * std::fabs(y) - y) + y;
  return -y;
}

inline float Wave(Waveform w, float t) { return w == Waveform::Sine ? SinTurns(t) : 4.0f * std::fabs(t - 0.5f) - 1.0f; }

inline float Wrap(float t) { return t - std::floor(t); }

inline uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

/// Per-sample factor that takes `from` to `to` in `frames` samples.
float GlideFactor(float from, float to, int frames) {
  // A zero-length glide returns 1, so the voice holds its start frequency. Otherwise 440 to 880 Hz
  // over 2400 frames gives 2^(1/2400) per sample.
  if (frames <= 0 || from <= 0.0f || to <= 0.0f) return 1.0f;
  return std::pow(to / from, 1.0f / static_cast<float>(frames));
}

/// One-pole smoothing coefficient for a time constant of `seconds`.
float Smoothing(float seconds) { return seconds <= 0.0f ? 1.0f : 1.0f - std::exp(-1.0f / (seconds * kRate)); }

}  // namespace

Mixer::Mixer(uint32_t seed) : nextSeed_(seed == 0 ? 1u : seed) { limiterRecover_ = Smoothing(kLimiterRelease); }

float Mixer::Loudness(const Voice& v) const {
  if (!v.active) return -1.0f;
  if (v.delay > 0) return v.gain;
  return v.gain * (v.p.continuous ? v.level : v.env);
}

VoiceId Mixer::Play(const SoundPatch& patch, float gain, float pan, float pitch, int delayFrames) {
  // Written as !(x > 0) so that NaN is refused too; infinity needs the separate test. The default
  // id has slot -1, which Playing and SetLevel reject.
  if (!(gain > 0.0f) || !(pitch > 0.0f) || !std::isfinite(gain) || !std::isfinite(pitch)) return {};
  int slot = -1;
  float quietest = 0.0f;
  for (int i = 0; i < kVoices; ++i) {
    const Voice& v = voices_[static_cast<size_t>(i)];
    if (!v.active) {
      slot = i;
      break;
    }
    const float l = Loudness(v);
    if (slot < 0 || l < quietest) {
      slot = i;
      quietest = l;
    }
  }
  Voice& v = voices_[static_cast<size_t>(slot)];
  v = Voice{};
  v.active = true;
  v.generation = ++generation_;
  v.p = patch;
  v.gain = gain;
  // Maps pan to an angle from 0 to pi/2: the centre gives pi/4, about 0.707 on each side, and the
  // squares of the two gains always sum to 1.
  const float a = (std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
  v.panL = std::cos(a);
  v.panR = std::sin(a);
  v.delay = std::max(delayFrames, 0);
  v.attackFrames = std::max(1, static_cast<int>(std::lround(patch.attack * kRate)));
  const int decayFrames = std::max(1, static_cast<int>(std::lround(patch.decay * kRate)));
  v.lifeFrames = v.attackFrames + decayFrames;
  // With a decay of 0.2 s this is 0.001^(1/9600), so 9600 multiplications bring the envelope from
  // 1 to 0.001.
  v.decayMul = std::pow(0.001f, 1.0f / static_cast<float>(decayFrames));
  const int glideFrames = std::max(0, static_cast<int>(std::lround(patch.glide * kRate)));
  const float nyquistish = 0.45f * kRate;
  // Pitch is applied before the clamp: 20000 Hz at pitch 1.5 would be 30000 and is held at 21600,
  // below half the sample rate.
  const float f0 = std::clamp(patch.toneHz * pitch, 1.0f, nyquistish);
  const float f1 = std::clamp(patch.toneEndHz * pitch, 1.0f, nyquistish);
  v.freq = f0 / kRate;
  v.freqMul = GlideFactor(f0, f1, glideFrames);
  const float c0 = std::clamp(patch.filterHz * pitch, 20.0f, nyquistish);
  const float c1 = std::clamp(patch.filterEndHz * pitch, 20.0f, nyquistish);
  v.cutoff = c0;
  v.cutoffMul = GlideFactor(c0, c1, glideFrames);
  v.glideLeft = glideFrames;
  v.k = 1.0f / std::clamp(patch.resonance, 0.5f, 10.0f);
  v.rng = nextSeed_;
  nextSeed_ = nextSeed_ * 1664525u + 1013904223u;
  if (v.rng == 0) v.rng = 1;
  v.up = Smoothing(patch.follow);
  v.down = Smoothing(patch.release);
  return {static_cast<int16_t>(slot), v.generation};
}

bool Mixer::SetLevel(VoiceId id, float level) {
  if (!Playing(id)) return false;
  Voice& v = voices_[static_cast<size_t>(id.slot)];
  v.target = std::clamp(std::isfinite(level) ? level : 0.0f, 0.0f, 1.0f);
  // Latches, so that a voice still at its starting level of 0 is not taken for one that has faded
  // out.
  v.raised = v.raised || v.target > 0.0f;
  return true;
}

bool Mixer::Playing(VoiceId id) const {
  if (id.slot < 0 || id.slot >= kVoices) return false;
  const Voice& v = voices_[static_cast<size_t>(id.slot)];
  return v.active && v.generation == id.generation;
}

void Mixer::SetMasterOn(bool on, bool atOnce) {
  masterTarget_ = on ? 1.0f : 0.0f;
  if (atOnce) master_ = masterTarget_;
}

int Mixer::ActiveVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.active ? 1 : 0;
  return n;
}

void Mixer::RenderVoice(Voice& v, float* out, int frames) {
  int i = 0;
  // A delay of 100 leaves 36 after the first 64-frame block, and the voice then starts at sample
  // 36 of the second.
  if (v.delay > 0) {
    const int wait = std::min(v.delay, frames);
    v.delay -= wait;
    i = wait;
    if (v.delay > 0) return;
  }
  // The filter's coefficients, once per block.
  const float g = std::tan(kPi * std::min(v.cutoff, 0.45f * kRate) / kRate);
  v.a1 = 1.0f / (1.0f + g * (g + v.k));
  v.a2 = g * v.a1;
  v.a3 = g * v.a2;
  const SoundPatch& p = v.p;
  const bool hasNoise = p.noise != 0.0f;
  const bool hasTone = p.tone != 0.0f;
  const bool hasPartial = p.partial != 0.0f;
  for (; i < frames; ++i) {
    // envelope
    float env;
    if (p.continuous) {
      v.level += (v.target - v.level) * (v.target > v.level ? v.up : v.down);
      env = v.level;
    } else if (v.age < v.attackFrames) {
      // Using age + 1 makes the last attack sample exactly 1, the value from which the decay
      // multiplies down.
      env = static_cast<float>(v.age + 1) / static_cast<float>(v.attackFrames);
      v.env = env;
    } else {
      v.env *= v.decayMul;
      env = v.env;
    }
    float s = 0.0f;
    if (hasNoise) {
      const float n = static_cast<float>(static_cast<int32_t>(Next(v.rng))) * (1.0f / 2147483648.0f);
      // One step of a state-variable filter: v1 is the band-pass output, v2 the low-pass, and ic1
      // and ic2 carry its state to the next sample.
      const float v3 = n - v.ic2;
      const float v1 = v.a1 * v.ic1 + v.a2 * v3;
      const float v2 = v.ic2 + v.a2 * v.ic1 + v.a3 * v3;
      v.ic1 = 2.0f * v1 - v.ic1;
      v.ic2 = 2.0f * v2 - v.ic2;
      const float f = p.filter == FilterMode::LowPass ? v2 : p.filter == FilterMode::BandPass ? v1 : n - v.k * v1 - v2;
      s += p.noise * f;
    }
    if (hasTone) {
      float t = Wave(p.wave, v.phase);
      if (hasPartial) t += p.partial * SinTurns(v.phase2);
      s += p.tone * t;
      v.phase = Wrap(v.phase + v.freq);
      // The partial keeps its own phase because, with a ratio such as 2.5, scaling the wrapped
      // main phase would jump at each wrap.
      if (hasPartial) v.phase2 = Wrap(v.phase2 + v.freq * p.partialRatio);
    }
    if (v.glideLeft > 0) {
      v.freq *= v.freqMul;
      v.cutoff *= v.cutoffMul;
      --v.glideLeft;
    }
    const float x = s * env * v.gain;
    out[2 * i] += x * v.panL;
    out[2 * i + 1] += x * v.panR;
    ++v.age;
  }
  // A smoothed level normally only approaches 0, hence the threshold. The end is checked once per
  // block, so a voice may run a few samples past its life.
  const bool ended = p.continuous ? (v.raised && v.target == 0.0f && v.level < 1e-5f) : v.age >= v.lifeFrames;
  // A filter driven out of range (it cannot be with the ranges the bank
  // allows) would ring for ever: drop the voice.
  if (ended || !std::isfinite(v.ic1) || !std::isfinite(v.ic2)) v.active = false;
}

void Mixer::Render(float* out, int frames) {
  for (int start = 0; start < frames; start += kBlock) {
    const int n = std::min(kBlock, frames - start);
    float* block = out + 2 * start;
    std::fill(block, block + 2 * n, 0.0f);
    if (master_ == 0.0f && masterTarget_ == 0.0f) {
      // This also drops voices still waiting for their delay, so a sound started while the master
      // is off does not turn up later when it is switched on.
      for (Voice& v : voices_) v.active = false;
      continue;  // exact zeros
    }
    for (Voice& v : voices_) {
      if (v.active) RenderVoice(v, block, n);
    }
    const float step = 1.0f / (kFadeSeconds * kRate);
    for (int i = 0; i < n; ++i) {
      // The step is 1/960 per sample, and min and max land exactly on the target, which the
      // equality test for silence above relies on.
      if (master_ < masterTarget_) master_ = std::min(masterTarget_, master_ + step);
      if (master_ > masterTarget_) master_ = std::max(masterTarget_, master_ - step);
      float l = block[2 * i] * master_;
      float r = block[2 * i + 1] * master_;
      if (!std::isfinite(l)) l = 0.0f;
      if (!std::isfinite(r)) r = 0.0f;
      const float peak = std::max(std::fabs(l), std::fabs(r));
      // One gain serves both channels, which keeps the stereo balance. A peak of 1.9 asks for a
      // gain of 0.5.
      const float want = peak > kCeiling ? kCeiling / peak : 1.0f;
      if (want < limiterGain_) {
        limiterGain_ = want;
      } else {
        limiterGain_ += (want - limiterGain_) * limiterRecover_;
        if (peak * limiterGain_ > kCeiling) limiterGain_ = want;
      }
      block[2 * i] = l * limiterGain_;
      block[2 * i + 1] = r * limiterGain_;
    }
  }
}

}  // namespace sb::audio
