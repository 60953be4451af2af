#include "app/play_scene.h"

#include "platform/render/camera.h"
#include "platform/scene/node.h"

namespace sb::app {

std::optional<PlayScene> BuildPlayScene(platform::Engine& engine, std::string* /*error*/) {
  platform::Scene& scene = engine.scene();
  platform::Node* camNode = scene.CreateRoot("Main Camera");
  camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
  auto* cam = camNode->AddComponent<platform::Camera>();
  cam->background = vec4(0.52f, 0.78f, 0.93f, 1.0f);

  PlayScene out;
  out.play = out.hint = out.reset = out.skip = out.next = [] {};
  out.writeState = [](nlohmann::json&) {};
  out.wins = [] { return 0; };
  return out;
}

}  // namespace sb::app
