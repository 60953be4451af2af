/*
 * Collects queued stereo samples in memory and serialises them as a float WAV file, built whole by
 * WavBytes before Write hands it to the atomic file writer.
 */
#include "audio/wav_recording.h"

#include <cstring>

#include "platform/io/files.h"

namespace sb::audio {
namespace {

// Shifting writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

void WavRecording::Queue(const float* interleaved, int frames) {
  samples_.insert(samples_.end(), interleaved, interleaved + 2 * frames);
}

std::vector<uint8_t> WavRecording::WavBytes() const {
  const uint32_t dataBytes = static_cast<uint32_t>(samples_.size() * 4);
  std::vector<uint8_t> b;
  b.reserve(58 + dataBytes);
  PutTag(b, "RIFF");
  // Counts what follows this field: "WAVE" 4, the fmt chunk 8 + 18, the fact chunk 8 + 4 and the
  // data header 8, then the samples. Changing a chunk means changing this sum.
  Put32(b, 4 + 26 + 12 + 8 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 18);
  Put16(b, 3);  // IEEE float
  Put16(b, 2);
  Put32(b, platform::kAudioSampleRate);
  // Bytes per second: two channels of four bytes make 8 per frame.
  Put32(b, platform::kAudioSampleRate * 8);
  Put16(b, 8);
  Put16(b, 32);
  Put16(b, 0);
  PutTag(b, "fact");
  Put32(b, 4);
  Put32(b, static_cast<uint32_t>(samples_.size() / 2));
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float f : samples_) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, u);
  }
  return b;
}

bool WavRecording::Write(const std::string& path, std::string* error) const {
  const std::vector<uint8_t> bytes = WavBytes();
  return platform::WriteFileAtomic(path, platform::Bytes(bytes.begin(), bytes.end()), error);
}

}  // namespace sb::audio
