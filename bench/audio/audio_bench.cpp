// BM_Mix: one busy second of the game's sound, rendered as the audio system
// renders it (800 frames per 1/60 s frame) with all 24 voices playing all
// the time: the shipped sounds (content/sounds.json) started in turn, each
// restarted the moment one ends, and the dig scrape held at full level.
// Target: a frame's mixing at most 2 % of the 16.7 ms frame budget on one
// core, that is 0.33 ms per frame or 20 ms per busy second
// (counter "frameBudgetShare", the share of the budget one frame's mixing
// takes; at most 0.02).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "platform/io/asset_store.h"

namespace sb::audio {
namespace {

void BM_Mix(benchmark::State& state) {
  platform::AssetStore assets(SB_CONTENT_DIR);
  std::string error;
  auto bank = LoadSoundBank(assets, &error);
  if (!bank) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kPerFrame = Mixer::kSampleRate / 60;
  std::vector<float> out(2 * kPerFrame);
  int64_t voiceFrames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mixer m;
    m.SetMasterOn(true, true);
    const SoundDef& digDef = (*bank)[SoundCue::Dig];
    const VoiceId dig = m.Play(digDef.patch, digDef.patch.gain, 0.0f, 1.0f);
    m.SetLevel(dig, 1.0f);
    int next = 1;
    state.ResumeTiming();
    for (int frame = 0; frame < 60; ++frame) {
      // Fill the pool up again: one-shot sounds in turn.
      while (m.ActiveVoices() < Mixer::kVoices) {
        const SoundDef& d = bank->sounds[static_cast<size_t>(next)];
        next = next % (kSoundCueCount - 1) + 1;
        m.Play(d.patch, d.patch.gain, 0.0f, 1.0f);
      }
      voiceFrames += static_cast<int64_t>(m.ActiveVoices()) * kPerFrame;
      m.Render(out.data(), kPerFrame);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["voices"] = benchmark::Counter(static_cast<double>(voiceFrames) /
                                                (static_cast<double>(state.iterations()) * Mixer::kSampleRate));
  // Seconds of mixing per busy second: a frame's mixing over its 1/60 s.
  state.counters["frameBudgetShare"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sb::audio

BENCHMARK_MAIN();
