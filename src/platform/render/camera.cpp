#include "platform/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/scene/node.h"

namespace sb::platform {

Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().scene().FindComponent<Camera>();
}

float Camera::Aspect() const {
  const Screen& s = engine().screen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

vec3 Camera::ScreenToWorldPoint(vec3 screen) const {
  const Screen& s = engine().screen();
  float ndcX = 2.0f * screen.x / static_cast<float>(s.width) - 1.0f;
  float ndcY = 2.0f * screen.y / static_cast<float>(s.height) - 1.0f;
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  vec3 local(ndcX * screen.z * t * Aspect(), ndcY * screen.z * t, screen.z);
  return node().WorldPosition() + node().WorldRotation() * local;
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
  const Screen& s = engine().screen();
  vec3 local = glm::inverse(node().WorldRotation()) * (world - node().WorldPosition());
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  float ndcX = local.x / (local.z * t * Aspect());
  float ndcY = local.y / (local.z * t);
  return vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(s.width), (ndcY + 1.0f) * 0.5f * static_cast<float>(s.height),
              local.z);
}

mat4 Camera::ViewProjection() const {
  // View space of GL looks along -z; the camera looks along its +z, so the
  // view flips z (a mirror: triangle winding on screen is as seen in the
  // world, and the renderer draws both faces).
  mat4 camWorld = glm::translate(mat4(1.0f), node().WorldPosition()) * glm::mat4_cast(node().WorldRotation());
  mat4 view = glm::scale(mat4(1.0f), vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camWorld);
  mat4 proj = glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
  return proj * view;
}

}  // namespace sb::platform
