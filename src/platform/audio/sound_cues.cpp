/*
 * Collects the sound cues of a frame in a fixed array, with pan and strength brought into range,
 * and derives a pan from a screen or world position.
 */
#include "platform/audio/sound_cues.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/camera.h"

namespace sb::platform {

void SoundCues::Emit(SoundCue cue, float pan, float strength) {
  if (count_ >= kCapacity) {
    ++dropped_;
    return;
  }
  events_[static_cast<size_t>(count_++)] = {cue, std::clamp(pan, -1.0f, 1.0f), std::max(strength, 0.0f)};
}

float SoundCues::PanOfScreenX(float x, float width) {
  if (!(width > 0.0f)) return 0.0f;
  // At width 800, x = 600 gives 2 * 600 / 800 - 1 = 0.5, halfway to the right.
  return std::clamp(2.0f * x / width - 1.0f, -1.0f, 1.0f);
}

float SoundCues::PanAtWorld(vec2 world) {
  const Camera* cam = Camera::Main();
  if (cam == nullptr || !Engine::HasCurrent()) return 0.0f;
  const vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
  return PanOfScreenX(s.x, static_cast<float>(Engine::Current().screen().width));
}

void SoundCues::EmitAt(SoundCue cue, vec2 world, float strength) { Emit(cue, PanAtWorld(world), strength); }

}  // namespace sb::platform
