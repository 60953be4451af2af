/*
 * Plays scale clips on a node by multiplying a saved rest scale by the clip's sampled value.
 * SetTrigger picks the clip, rewinds it and applies it at once; Update then advances the clip time
 * and applies again, until the clip's end or OnDisable puts the rest scale back. A current_ of -1
 * means nothing is playing.
 */
#include "platform/ui/animator.h"

#include <cstdio>

#include "platform/engine.h"
#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"

namespace sb::platform {

vec3 AnimationClip::Sample(float t) const {
  if (keys.empty()) return vec3(1.0f);
  if (t <= keys.front().time) return keys.front().scale;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const AnimationKey& a = keys[i - 1];
      const AnimationKey& b = keys[i];
      float span = b.time - a.time;
      float u = span > 0.0f ? (t - a.time) / span : 1.0f;
      return glm::mix(a.scale, b.scale, u);
    }
  }
  return keys.back().scale;
}

AnimationClip AnimationClip::Pulse(std::string name, float peak, float duration) {
  AnimationClip c;
  c.name = std::move(name);
  // With peak 1.15 and duration 0.25 the top is at about 0.083 s; at 0.125 s Sample is a quarter
  // of the way down and gives 1.1125.
  c.keys = {{0.0f, vec3(1.0f)}, {duration / 3.0f, vec3(peak)}, {duration, vec3(1.0f)}};
  return c;
}

Node& Animator::Target() const { return target ? *target : node(); }

void Animator::OnCloned(const CloneMap& map) {
  if (target) target = map.Map(target);
}

std::string Animator::currentClip() const {
  return current_ >= 0 ? clips[static_cast<size_t>(current_)].name : std::string();
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!IsActiveAndEnabled() || engine().motion().Reduced()) return;
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != trigger) continue;
    // Saved only when idle: in mid-clip localScale already holds a multiplied value, and saving
    // that would make the scale drift with repeated triggers.
    if (current_ < 0) restScale_ = Target().localScale;
    current_ = static_cast<int>(i);
    time_ = 0.0f;
    Apply();
    return;
  }
  if (reported_.insert(trigger).second) {
    std::fprintf(stderr, "animator on '%s': no clip for trigger '%s'\n", node().name.c_str(), trigger.c_str());
  }
}

void Animator::Apply() {
  const AnimationClip& clip = clips[static_cast<size_t>(current_)];
  if (time_ >= clip.Duration()) {
    Target().localScale = restScale_;
    current_ = -1;
    return;
  }
  Target().localScale = restScale_ * clip.Sample(time_);
}

void Animator::Update() {
  if (current_ < 0) return;
  if (current_ >= static_cast<int>(clips.size())) {
    current_ = -1;
    return;
  }
  time_ += engine().time().deltaTime;
  Apply();
}

void Animator::OnDisable() {
  if (current_ >= 0) Target().localScale = restScale_;
  current_ = -1;
}

}  // namespace sb::platform
