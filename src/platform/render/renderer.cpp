#include "platform/render/renderer.h"

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "platform/render/renderable.h"
#include "platform/scene/node.h"

namespace sb::platform {

void Renderer::Render() {
  Gpu* gpu = engine_.gpu();
  if (!gpu) return;
  const Screen& screen = engine_.screen();
  glBindFramebuffer(GL_FRAMEBUFFER, gpu->screenFramebuffer());
  glViewport(0, 0, screen.width, screen.height);
  Camera* cam = Camera::Main();
  vec4 bg = cam ? cam->background : vec4(0, 0, 0, 1);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT);
  lastDrawCount_ = 0;
  if (!cam) return;

  struct Item {
    Renderable* r;
    float z;
    size_t order;
  };
  std::vector<Item> items;
  size_t order = 0;
  engine_.scene().ForEachRunning<Renderable>([&](Renderable& r) {
    items.push_back({&r, r.node().WorldPosition().z, order++});
  });
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
    if (a.z != b.z) return a.z > b.z;
    return a.order < b.order;
  });

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  RenderContext ctx{*gpu, cam->ViewProjection(), cam->node().WorldPosition(), screen.width, screen.height};
  for (Item& it : items) {
    it.r->Draw(ctx);
    ++lastDrawCount_;
  }
  glDisable(GL_BLEND);
}

}  // namespace sb::platform
