#pragma once
// SoundCues: the sounds the game asks for during a frame, and the short
// vibrations it asks for. Game code anywhere emits a cue with a pan (-1 left
// to 1 right, from where the event happens on the screen) and a strength
// (1 usual; a squish gives its approach speed's share); the audio system
// drains the list once a frame and plays them. Nothing here makes a sound:
// with no audio system the cues are dropped at the next frame.
//
// The list has a fixed capacity (kCapacity a frame); a cue beyond it is
// dropped and counted. No allocation after construction.

#include <array>
#include <cstdint>
#include <functional>

#include "shared/math.h"
#include "shared/sound_cue.h"

namespace sb::platform {

struct SoundCueEvent {
  SoundCue cue = SoundCue::Button;
  float pan = 0.0f;       // -1 left .. 1 right
  float strength = 1.0f;  // 0 .. 1 for most cues
};

class SoundCues {
 public:
  static constexpr int kCapacity = 64;

  /// Asks for `cue` this frame.
  void Emit(SoundCue cue, float pan = 0.0f, float strength = 1.0f);
  /// Asks for `cue` where the world point `world` (plane z = 0) is on the
  /// screen (through the main camera; centre without one).
  void EmitAt(SoundCue cue, vec2 world, float strength = 1.0f);
  /// The pan of a screen x in pixels for a screen `width` pixels wide.
  static float PanOfScreenX(float x, float width);
  /// The pan of a world point (through the main camera; 0 without one).
  static float PanAtWorld(vec2 world);

  int count() const { return count_; }
  const SoundCueEvent& at(int i) const { return events_[static_cast<size_t>(i)]; }
  /// Empties the list (the audio system, after playing them).
  void Clear() { count_ = 0; }
  /// Cues dropped because the list was full.
  uint64_t dropped() const { return dropped_; }

 private:
  std::array<SoundCueEvent, kCapacity> events_{};
  int count_ = 0;
  uint64_t dropped_ = 0;
};

/// Where rendered sound goes: the desktop's audio device, the web's audio
/// graph, a WAV file. Samples are float stereo, interleaved (L, R), at
/// kAudioSampleRate; the audio system renders on the main thread each frame
/// and queues them here.
inline constexpr int kAudioSampleRate = 48000;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// A live device renders against the wall clock (keeping its queue topped
  /// up); a recording takes exactly the frame's game time.
  virtual bool live() const = 0;
  /// Sample frames queued and not yet played (live devices).
  virtual int QueuedFrames() const = 0;
  /// Queues `frames` stereo frames.
  virtual void Queue(const float* interleaved, int frames) = 0;
};

}  // namespace sb::platform
