#pragma once
// Animator: short authored animations of a node's scale, started by named
// triggers. SetTrigger("bump") plays the clip named "bump" from its start
// (again from the start if it is already playing): each frame the node's
// localScale is its rest scale times the clip's value at the clip time
// (keys interpolated linearly, game time). At the end of the clip, or when
// the animator is switched off, the node returns to its rest scale: the
// scale it had when the clip began. While the engine's motion preference
// asks for reduced motion, triggers are ignored and the node stays at rest.

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/scene/component.h"
#include "shared/math.h"

namespace sb::platform {

class Node;

struct AnimationKey {
  /// Seconds from the start of the clip.
  float time = 0.0f;
  /// Multiplier of the rest scale.
  vec3 scale{1.0f};
};

struct AnimationClip {
  std::string name;
  /// In ascending time; the clip lasts until the last key.
  std::vector<AnimationKey> keys;

  float Duration() const { return keys.empty() ? 0.0f : keys.back().time; }
  /// The scale multiplier at time t (first key before, last key after).
  vec3 Sample(float t) const;
  /// A pulse: 1, up to `peak` at a third of `duration`, back to 1.
  static AnimationClip Pulse(std::string name, float peak = 1.15f, float duration = 0.25f);
};

class Animator : public ComponentOf<Animator> {
 public:
  std::vector<AnimationClip> clips;
  /// The node to animate; none: the animator's own node.
  Node* target = nullptr;

  /// Plays the clip of that name. Ignored while the animator is not running
  /// or the player wants reduced motion (Engine::motion());
  /// a name without a clip is reported once and ignored.
  void SetTrigger(const std::string& trigger);
  bool playing() const { return current_ >= 0; }
  /// Name of the playing clip, or empty.
  std::string currentClip() const;

  Animator() = default;
  Animator(const Animator& other) : ComponentOf<Animator>(other), clips(other.clips), target(other.target) {}
  void OnCloned(const CloneMap& map) override;
  void Update() override;
  void OnDisable() override;

 private:
  Node& Target() const;
  void Apply();

  int current_ = -1;
  float time_ = 0.0f;
  vec3 restScale_{1.0f};
  std::unordered_set<std::string> reported_;
};

}  // namespace sb::platform
