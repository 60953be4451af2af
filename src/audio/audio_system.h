#pragma once
// AudioSystem: the game's sound. One component of the play scene, made after
// the world, so that each of its steps runs after the world's.
//
// Each fixed step it watches the world, never changing it:
//   - a blob whose velocity changes by more than squishMinSpeed in one step
//     (it landed, or bumped into something) squishes, louder and higher with
//     the change, at most once per squishInterval per blob;
//   - blobs that pair in a step pop (one pop a step, where they meet);
//   - a frozen blob that thaws cracks and chimes.
// Each frame (Update):
//   1. the switches: the master follows soundOn (with the mixer's fade),
//      vibration follows hapticsOn;
//   2. the dig scrape follows the length the terrain carved this frame
//      (SDF_ReadWrite::carvedLength), full at digFullSpeed, falling to
//      nothing within 0.1 s of the finger stopping;
//   3. the cues the game emitted (Engine::sounds) are played, each with a
//      little variation of pitch and gain, and those with a vibration
//      vibrate while hapticsOn;
//   4. the mixer renders into the engine's audio output: a recording gets
//      exactly the frame's game time (800 frames at 60 frames a second); a
//      live device is topped up to kLiveQueueFrames queued.
// Without an audio output nothing is rendered and the cues are dropped.
// Nothing allocates after the first frames (the per-blob history grows
// only with the number of blobs).

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "platform/scene/component.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::physics {
class Blob;
}
namespace sb::terrain {
class SDF_ReadWrite;
}

namespace sb::audio {

class AudioSystem : public platform::ComponentOf<AudioSystem> {
 public:
  /// About 60 ms at 48 kHz: what a live device is kept at.
  static constexpr int kLiveQueueFrames = 2880;

  SoundBank bank;
  /// The switches (the progress store's soundOn and hapticsOn); unset reads
  /// off.
  std::function<bool()> soundOn;
  std::function<bool()> hapticsOn;
  /// The terrain store whose carving makes the scrape (optional).
  terrain::SDF_ReadWrite* sdfReadWrite = nullptr;

  AudioSystem() = default;
  AudioSystem(const AudioSystem& other);

  void FixedUpdate() override;
  void Update() override;

  Mixer& mixer() { return mixer_; }
  /// Sample frames rendered since start.
  int64_t renderedFrames() const { return rendered_; }
  /// The scrape's level asked for this frame (0 .. 1).
  float digLevel() const { return digLevel_; }

  /// Plays `cue` as the bank says (no vibration); for tools and tests.
  void PlayCue(SoundCue cue, float pan, float strength);

 private:
  struct BlobSeen {
    const physics::Blob* blob = nullptr;
    vec2 center{0.0f};
    vec2 velocity{0.0f};
    bool hasVelocity = false;
    PairingState state = PairingState::NotPaired;
    bool frozen = false;
    double lastSquish = -1e9;
  };
  void WatchWorld();
  void FollowDigging();
  void PlayEmittedCues();
  void RenderOutput();
  float Spread(float amount);

  Mixer mixer_;
  std::vector<BlobSeen> seen_;
  const void* seenOf_ = nullptr;
  bool firstFrame_ = true;
  bool sounding_ = false;
  VoiceId dig_;
  double lastCarved_ = -1.0;
  float digLevel_ = 0.0f;
  int64_t rendered_ = 0;
  uint32_t spreadState_ = 0x2545f491u;
  static constexpr int kChunk = 1024;
  std::array<float, 2 * kChunk> buffer_{};
};

}  // namespace sb::audio
