// The mixer: voices sum and pan as asked, the quietest voice is stolen, the
// limiter keeps every sample within its ceiling, the master fades and then
// gives exact zeros, continuous voices follow their level, and the same
// calls give the same samples, without allocating while mixing.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mixer.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free by design; GCC, seeing the inlined
// malloc, takes each free for a mismatched release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sb::audio {
namespace {

constexpr int kRate = Mixer::kSampleRate;

SoundPatch Tone(float hz, float decay = 2.0f) {
  SoundPatch p;
  p.gain = 1.0f;
  p.tone = 1.0f;
  p.toneHz = p.toneEndHz = hz;
  p.attack = 0.001f;
  p.decay = decay;
  return p;
}

SoundPatch Noise(float decay = 2.0f) {
  SoundPatch p;
  p.gain = 1.0f;
  p.noise = 1.0f;
  p.filter = FilterMode::BandPass;
  p.filterHz = p.filterEndHz = 1500.0f;
  p.attack = 0.001f;
  p.decay = decay;
  return p;
}

std::vector<float> Render(Mixer& m, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames));
  m.Render(out.data(), frames);
  return out;
}

float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0.0f;
  for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

Mixer On() {
  Mixer m;
  m.SetMasterOn(true, true);
  return m;
}

TEST(Mixer, VoicesSumAndPan) {
  // Two voices rendered together are the sum of each alone (well below the
  // limiter's ceiling), and pan -1 / 1 puts a voice wholly left / right.
  struct Case {
    float panA, panB;
  } cases[] = {{0.0f, 0.0f}, {-1.0f, 1.0f}, {0.3f, -0.6f}};
  for (const Case& c : cases) {
    Mixer a = On(), b = On(), both = On();
    a.Play(Tone(440.0f), 0.2f, c.panA, 1.0f);
    b.Play(Tone(660.0f), 0.15f, c.panB, 1.0f, 100);
    both.Play(Tone(440.0f), 0.2f, c.panA, 1.0f);
    both.Play(Tone(660.0f), 0.15f, c.panB, 1.0f, 100);
    const auto ra = Render(a, 4800), rb = Render(b, 4800), rs = Render(both, 4800);
    for (size_t i = 0; i < rs.size(); ++i) ASSERT_NEAR(rs[i], ra[i] + rb[i], 1e-6f) << i;
    EXPECT_EQ(both.limiterGain(), 1.0f);
    // b's 100-frame delay: silent before it.
    EXPECT_EQ(Peak(rb, 0, 200), 0.0f);
    EXPECT_GT(Peak(rb, 200), 0.05f);
  }
  Mixer left = On();
  left.Play(Tone(440.0f), 0.3f, -1.0f, 1.0f);
  const auto r = Render(left, 2400);
  float right = 0.0f, l = 0.0f;
  for (size_t i = 0; i < r.size(); i += 2) {
    l = std::max(l, std::fabs(r[i]));
    right = std::max(right, std::fabs(r[i + 1]));
  }
  EXPECT_GT(l, 0.25f);
  EXPECT_LT(right, 1e-6f);
}

TEST(Mixer, PitchScalesTheFrequency) {
  // Zero crossings of a tone at pitch 2 come twice as often.
  for (float pitch : {0.5f, 1.0f, 2.0f}) {
    Mixer m = On();
    m.Play(Tone(300.0f), 0.3f, 0.0f, pitch);
    const auto r = Render(m, kRate);
    int crossings = 0;
    for (size_t i = 2; i < r.size(); i += 2) crossings += (r[i - 2] < 0.0f) != (r[i] < 0.0f) ? 1 : 0;
    EXPECT_NEAR(crossings, 2.0f * 300.0f * pitch, 3.0f) << pitch;
  }
}

TEST(Mixer, AFullPoolStealsTheQuietestVoice) {
  Mixer m = On();
  std::vector<VoiceId> ids;
  for (int i = 0; i < Mixer::kVoices; ++i) {
    const float gain = i == 7 ? 0.01f : 0.5f;  // voice 7 is the quietest
    ids.push_back(m.Play(Tone(200.0f + 10.0f * static_cast<float>(i)), gain, 0.0f, 1.0f));
  }
  Render(m, 480);
  EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
  const VoiceId fresh = m.Play(Tone(1000.0f), 0.5f, 0.0f, 1.0f);
  ASSERT_TRUE(fresh.valid());
  EXPECT_EQ(fresh.slot, ids[7].slot);
  EXPECT_FALSE(m.Playing(ids[7]));
  for (int i = 0; i < Mixer::kVoices; ++i) {
    if (i != 7) {
      EXPECT_TRUE(m.Playing(ids[static_cast<size_t>(i)])) << i;
    }
  }
  EXPECT_TRUE(m.Playing(fresh));
  EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
  // A voice still waiting for its delay counts at its full gain: not stolen
  // before a quieter one that sounds.
  Mixer w = On();
  const VoiceId waiting = w.Play(Tone(300.0f), 0.6f, 0.0f, 1.0f, kRate);
  for (int i = 1; i < Mixer::kVoices; ++i) w.Play(Tone(300.0f), i == 3 ? 0.05f : 0.4f, 0.0f, 1.0f);
  Render(w, 480);
  w.Play(Tone(900.0f), 0.5f, 0.0f, 1.0f);
  EXPECT_TRUE(w.Playing(waiting));
}

TEST(Mixer, TheLimiterKeepsEverySampleWithinItsCeiling) {
  struct Case {
    const char* name;
    int voices;
    float gain;
    bool noise;
  } cases[] = {{"one loud tone", 1, 3.0f, false},
               {"a full pool in phase", Mixer::kVoices, 1.0f, false},
               {"a full pool of noise", Mixer::kVoices, 2.0f, true},
               {"quiet: untouched", 2, 0.1f, false}};
  for (const Case& c : cases) {
    Mixer m = On();
    for (int i = 0; i < c.voices; ++i) m.Play(c.noise ? Noise() : Tone(220.0f), c.gain, 0.0f, 1.0f);
    const auto r = Render(m, kRate / 2);
    const float peak = Peak(r);
    EXPECT_LE(peak, Mixer::kCeiling * 1.0001f) << c.name;
    for (float s : r) ASSERT_TRUE(std::isfinite(s)) << c.name;
    if (c.voices * c.gain < Mixer::kCeiling) {
      EXPECT_EQ(m.limiterGain(), 1.0f) << c.name;
    } else {
      EXPECT_GT(peak, 0.8f) << c.name << ": held down, not silenced";
    }
  }
}

TEST(Mixer, TheMasterFadesAndThenGivesExactZeros) {
  Mixer m = On();
  m.Play(Tone(440.0f, 5.0f), 0.5f, 0.0f, 1.0f);
  Render(m, 4800);
  m.SetMasterOn(false);
  const auto fade = Render(m, 4800);
  // No jump: neighbouring samples stay close while it fades.
  float jump = 0.0f;
  for (size_t i = 2; i < fade.size(); i += 2) jump = std::max(jump, std::fabs(fade[i] - fade[i - 2]));
  EXPECT_LT(jump, 0.05f);
  const size_t fadeEnd = 2 * static_cast<size_t>(Mixer::kFadeSeconds * kRate) + 2 * Mixer::kBlock;
  EXPECT_GT(Peak(fade, 0, 200), 0.1f);
  for (size_t i = fadeEnd; i < fade.size(); ++i) ASSERT_EQ(fade[i], 0.0f) << i;
  EXPECT_EQ(m.ActiveVoices(), 0) << "voices end once the fade is over";
  // Off: cues start nothing.
  m.Play(Tone(440.0f), 0.5f, 0.0f, 1.0f);
  const auto off = Render(m, 4800);
  for (float s : off) ASSERT_EQ(s, 0.0f);
  // Started off at once: silent from the first sample.
  Mixer silent;
  silent.SetMasterOn(false, true);
  silent.Play(Noise(), 1.0f, 0.0f, 1.0f);
  for (float s : Render(silent, 2400)) ASSERT_EQ(s, 0.0f);
}

TEST(Mixer, AContinuousVoiceFollowsItsLevelAndFadesWithinATenthOfASecond) {
  SoundPatch scrape = Noise();
  scrape.continuous = true;
  scrape.follow = 0.015f;
  scrape.release = 0.022f;
  Mixer m = On();
  const VoiceId id = m.Play(scrape, 0.5f, 0.0f, 1.0f);
  EXPECT_EQ(Peak(Render(m, 2400)), 0.0f) << "starts at level 0";
  ASSERT_TRUE(m.SetLevel(id, 1.0f));
  const auto loud = Render(m, 4800);
  EXPECT_GT(Peak(loud, 4800), 0.05f);
  ASSERT_TRUE(m.SetLevel(id, 0.0f));
  const auto after = Render(m, kRate / 10);
  EXPECT_LT(Peak(after, after.size() - 960), Peak(loud, 4800) * 0.03f) << "-30 dB after 0.1 s";
  Render(m, kRate / 2);
  EXPECT_FALSE(m.Playing(id)) << "ended once silent";
  EXPECT_FALSE(m.SetLevel(id, 1.0f));
}

TEST(Mixer, TheSameCallsGiveTheSameSamplesWithoutAllocating) {
  auto script = [](Mixer& m, std::vector<float>& out) {
    m.SetMasterOn(true, true);
    SoundPatch scrape = Noise();
    scrape.continuous = true;
    const VoiceId dig = m.Play(scrape, 0.5f, -0.3f, 1.0f);
    float* p = out.data();
    for (int frame = 0; frame < 120; ++frame) {
      m.SetLevel(dig, frame < 60 ? 0.8f : 0.0f);
      if (frame % 7 == 0) m.Play(Noise(0.2f), 0.4f, 0.5f, 1.0f + 0.01f * static_cast<float>(frame));
      if (frame % 11 == 0) m.Play(Tone(500.0f, 0.3f), 0.3f, -0.5f, 1.0f, 37);
      m.Render(p, 800);
      p += 1600;
    }
  };
  std::vector<float> first(2 * 800 * 120), second(first.size()), other(first.size());
  Mixer a, b, c(12345u);
  const long before = g_allocations.load();
  script(a, first);
  const long after = g_allocations.load();
  script(b, second);
  script(c, other);
  EXPECT_EQ(after, before) << "Play, SetLevel and Render allocate nothing";
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other) << "another seed, other noise";
  EXPECT_GT(Peak(first), 0.1f);
}

}  // namespace
}  // namespace sb::audio
