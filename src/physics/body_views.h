#pragma once
// BlobView and RigidView: what the physics asks of the component that draws a
// body. The renderers of the presentation layer implement them; a body finds
// its view on its own node at creation and skips every call when it has none.

#include "platform/scene/component.h"

namespace sb::physics {

class BlobView : public platform::Component {
 public:
  /// Called at the end of Blob::Init, once the ring, centre and radius exist.
  virtual void Init() = 0;
  /// Called by the blob once per frame, simulated or not.
  virtual void Render() = 0;
  /// The pairing rule's reaction: the eyes turn happy (a second call changes
  /// nothing).
  virtual void EyesHappy() = 0;
  /// The thawing rule's reaction: the body takes the ordinary blue look.
  virtual void UnFreeze() = 0;
};

class RigidView : public platform::Component {
 public:
  /// Called at the end of Rigid::Init, once the outline and pose exist.
  virtual void Init() = 0;
  /// Called by the rigid body once per frame: place the drawing at the pose.
  virtual void Render() = 0;
};

}  // namespace sb::physics
