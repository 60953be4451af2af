/*
 * Makes sound from what happens in the world. Each fixed step compares the blobs with what was
 * seen of them a step earlier and emits cues into the engine's list. Each frame then sets the
 * digging voice from the carving speed, plays and empties that list, and renders the mixer into
 * the output.
 */
#include "audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "terrain/sdf_read_write.h"

namespace sb::audio {

// Copies the sound bank and the links only; the voices, blob history and output count are not
// taken over.
AudioSystem::AudioSystem(const AudioSystem& other)
    : ComponentOf<AudioSystem>(other),
      bank(other.bank),
      soundOn(other.soundOn),
      hapticsOn(other.hapticsOn),
      sdfReadWrite(other.sdfReadWrite) {}

// Gives a value from -amount up to, but not including, +amount. The state must not be zero, as
// xorshift would then stay at zero.
float AudioSystem::Spread(float amount) {
  // xorshift32: a fixed sequence, so the same cues give the same sound.
  spreadState_ ^= spreadState_ << 13;
  spreadState_ ^= spreadState_ >> 17;
  spreadState_ ^= spreadState_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so u cannot round up to 1.
  const float u = static_cast<float>(spreadState_ >> 8) * (1.0f / 16777216.0f);  // [0, 1)
  return amount * (2.0f * u - 1.0f);
}

void AudioSystem::PlayCue(SoundCue cue, float pan, float strength) {
  const SoundDef& d = bank[cue];
  const float s = std::clamp(strength, 0.0f, 1.0f);
  // Strength 1 gives the patch's full gain before the spread. With strengthToGain 0.4, strength
  // 0.5 gives 1 - 0.4 + 0.2 = 0.8 of it.
  const float gain = d.patch.gain * (1.0f - d.strengthToGain + d.strengthToGain * s) * (1.0f + Spread(d.gainSpread));
  // Drawn once per cue, so its notes shift together and keep their intervals; 12 semitones double
  // the pitch.
  const float semis = d.strengthToPitch * s + Spread(d.pitchSpread);
  for (int n = 0; n < d.nbNotes; ++n) {
    const SoundNote& note = d.notes[static_cast<size_t>(n)];
    const float pitch = std::exp2((semis + note.semitones) / 12.0f);
    const int delay = static_cast<int>(std::lround(note.delay * static_cast<float>(Mixer::kSampleRate)));
    mixer_.Play(d.patch, gain, pan, pitch, delay);
  }
}

void AudioSystem::FixedUpdate() { WatchWorld(); }

void AudioSystem::WatchWorld() {
  const std::vector<physics::Blob*>& blobs = physics::PhysicsManager::blobs;
  const float dt = engine().time().fixedDeltaTime;
  const double now = engine().time().time;
  platform::SoundCues& cues = engine().sounds();
  // A new population (a reset) starts a new history: nothing sounds for the
  // bodies' first step.
  const bool fresh = seenOf_ != static_cast<const void*>(blobs.data()) || seen_.size() != blobs.size();
  // The emptied entries hold no blob, so the loop below only records each body in this step.
  if (fresh) {
    seen_.assign(blobs.size(), BlobSeen{});
    seenOf_ = blobs.data();
  }
  const WorldSoundTuning& t = bank.world;
  vec2 popAt(0.0f);
  int nbPaired = 0;
  for (size_t i = 0; i < blobs.size(); ++i) {
    const physics::Blob* b = blobs[i];
    BlobSeen& s = seen_[i];
    const bool frozen = b->color == ElementColor::FrozenBlue;
    // A different body in a known slot also starts afresh; comparing it with its predecessor would
    // give a false speed.
    if (s.blob != b) {
      s = BlobSeen{};
      s.blob = b;
      s.center = b->centerMass;
      s.state = b->state;
      s.frozen = frozen;
      continue;
    }
    const vec2 v = (b->centerMass - s.center) / dt;
    // A change of velocity needs two velocities, so three sightings of a blob come before its
    // first squish.
    if (b->simulated && s.hasVelocity) {
      const float change = Length(v - s.velocity);
      if (change > t.squishMinSpeed && now - s.lastSquish >= t.squishInterval) {
        // With a minimum of 2 and a full speed of 6, a change of 4 gives (4 - 2) / (6 - 2) = 0.5.
        const float strength =
            std::clamp((change - t.squishMinSpeed) / (t.squishFullSpeed - t.squishMinSpeed), 0.0f, 1.0f);
        cues.EmitAt(SoundCue::Squish, b->centerMass, strength);
        s.lastSquish = now;
      }
    }
    if (b->state == PairingState::Paired && s.state != PairingState::Paired) {
      popAt += b->centerMass;
      ++nbPaired;
    }
    if (s.frozen && !frozen) {
      cues.EmitAt(SoundCue::Crack, b->centerMass);
      cues.EmitAt(SoundCue::Chime, b->centerMass);
    }
    s.velocity = v;
    // After a step in which the blob was not simulated, the next one has no velocity to compare
    // with and stays silent.
    s.hasVelocity = b->simulated;
    s.center = b->centerMass;
    s.state = b->state;
    s.frozen = frozen;
  }
  // One pop at the mean place for all blobs paired in this step: two at x = 1 and x = 3 sound
  // once, at x = 2.
  if (nbPaired > 0) cues.EmitAt(SoundCue::Pop, popAt / static_cast<float>(nbPaired));
}

void AudioSystem::FollowDigging() {
  digLevel_ = 0.0f;
  if (sdfReadWrite == nullptr) return;
  const double carved = sdfReadWrite->carvedLength;
  const float dt = engine().time().deltaTime;
  // A negative lastCarved_ means no earlier reading. Carving 0.5 units in 0.02 s is a speed of 25,
  // which is level 0.5 if digFullSpeed is 50.
  if (lastCarved_ >= 0.0 && dt > 0.0f) {
    const float speed = static_cast<float>(carved - lastCarved_) / dt;
    digLevel_ = std::clamp(speed / bank.world.digFullSpeed, 0.0f, 1.0f);
  }
  lastCarved_ = carved;
  if (digLevel_ > 0.0f && sounding_ && !mixer_.Playing(dig_)) {
    const SoundDef& d = bank[SoundCue::Dig];
    const float pan = platform::SoundCues::PanAtWorld(sdfReadWrite->lastCarveEnd);
    dig_ = mixer_.Play(d.patch, d.patch.gain, pan, std::exp2(Spread(d.pitchSpread) / 12.0f));
  }
  mixer_.SetLevel(dig_, digLevel_);
}

void AudioSystem::PlayEmittedCues() {
  platform::SoundCues& cues = engine().sounds();
  const bool vibrate = hapticsOn && hapticsOn();
  for (int i = 0; i < cues.count(); ++i) {
    const platform::SoundCueEvent& e = cues.at(i);
    // Dig is left out because FollowDigging runs it as a lasting voice. Vibration below does not
    // depend on the sound being on.
    if (sounding_ && e.cue != SoundCue::Dig) PlayCue(e.cue, e.pan, e.strength);
    const int ms = bank[e.cue].vibrateMs;
    if (vibrate && ms > 0) engine().Vibrate(ms);
  }
  // Emptied even when muted, so old cues do not sound once the sound is switched on.
  cues.Clear();
}

void AudioSystem::RenderOutput() {
  platform::AudioOutput* out = engine().audioOutput();
  if (out == nullptr) return;
  const platform::Time& time = engine().time();
  int64_t frames = 0;
  if (out->live()) {
    // A live output is topped up to a fixed queue length, whatever the game clock says.
    frames = std::max(0, kLiveQueueFrames - out->QueuedFrames());
  } else {
    // Otherwise the total follows the game clock. Rounding the total, not each frame's share,
    // keeps rounding errors from adding up.
    const int64_t due = std::llround((time.time + static_cast<double>(time.deltaTime)) * Mixer::kSampleRate);
    frames = std::max<int64_t>(0, due - rendered_);
  }
  while (frames > 0) {
    const int n = static_cast<int>(std::min<int64_t>(frames, kChunk));
    mixer_.Render(buffer_.data(), n);
    out->Queue(buffer_.data(), n);
    rendered_ += n;
    frames -= n;
  }
}

void AudioSystem::Update() {
  // Set first, as the digging and the cues both read it; rendering comes last, so voices started
  // in this frame are in its samples.
  sounding_ = soundOn && soundOn();
  mixer_.SetMasterOn(sounding_, firstFrame_);
  firstFrame_ = false;
  FollowDigging();
  PlayEmittedCues();
  RenderOutput();
}

}  // namespace sb::audio
