#pragma once
// WavRecording: an audio output that keeps every sample it is given (in game
// time: it is not live) and writes them as a WAV file: 32-bit float stereo
// at 48 kHz, so that a test can see a sample beyond full scale.

#include <string>
#include <vector>

#include "platform/audio/sound_cues.h"

namespace sb::audio {

class WavRecording : public platform::AudioOutput {
 public:
  bool live() const override { return false; }
  int QueuedFrames() const override { return 0; }
  void Queue(const float* interleaved, int frames) override;

  /// Interleaved L, R.
  const std::vector<float>& samples() const { return samples_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }

  /// The WAV file's bytes.
  std::vector<uint8_t> WavBytes() const;
  /// Writes the file (atomically); false with a message in *error.
  bool Write(const std::string& path, std::string* error) const;

 private:
  std::vector<float> samples_;
};

}  // namespace sb::audio
