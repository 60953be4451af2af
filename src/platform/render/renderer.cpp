/*
 * Draws a frame in two stages, world then interface, both ending up in the framebuffer that the
 * Gpu reports as the screen. Render collects the running renderables, sorts them, asks each for a
 * batch part, and then walks the sorted list, merging neighbours or letting an object draw itself.
 * At a reduced world scale the Gpu's screen framebuffer is swapped for a smaller target during the
 * world stage and put back before the canvases draw. Materials, fonts and the white texture are
 * cached on first request, and renderables reach them through the renderer pointer in the
 * RenderContext.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "platform/render/font.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/renderable.h"
#include "platform/render/scaled_target.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"

namespace sb::platform {
namespace {

const char* ShaderFile(BuiltinShader s) {
  switch (s) {
    case BuiltinShader::Sprite:
      return "sprite_default";
    case BuiltinShader::Line:
      return "line_default";
    case BuiltinShader::Text:
      return "text_sdf";
    case BuiltinShader::Ui:
      return "ui_default";
    case BuiltinShader::MeshUnlit:
      return "mesh_unlit";
    case BuiltinShader::MeshLit:
      return "mesh_lit";
  }
  return "";
}

}  // namespace

Renderer::Renderer(Engine& engine) : engine_(engine) {}

void Renderer::SetWorldScale(float scale) { worldScale_ = std::clamp(scale, 0.05f, 1.0f); }

Renderer::~Renderer() {
  // Fonts may outlive the renderer in someone's hands; their textures must
  // not outlive the context.
  for (auto& [name, font] : fonts_) {
    // LoadFont also stores null for a font that failed to load, so entries need this check.
    if (font) font->ReleaseGpu();
  }
}

std::shared_ptr<Material> Renderer::DefaultMaterial(BuiltinShader shader) {
  auto it = materials_.find(shader);
  if (it != materials_.end()) return it->second;
  Gpu* gpu = engine_.gpu();
  // Nothing is cached here, so a later call tries again once the engine has a Gpu.
  if (gpu == nullptr) return nullptr;
  auto mat = std::make_shared<Material>(gpu->LoadShader(ShaderFile(shader)), ShaderFile(shader));
  if (!mat->valid()) std::fprintf(stderr, "renderer: built-in material '%s' is invalid\n", ShaderFile(shader));
  // An invalid material is stored too, which keeps the load and its log line from repeating every
  // frame.
  materials_[shader] = mat;
  return mat;
}

std::shared_ptr<Texture2D> Renderer::WhiteTexture() {
  if (!white_) {
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = std::make_shared<Texture2D>(1, 1, white, TextureFilter::Nearest);
  }
  return white_;
}

std::shared_ptr<Font> Renderer::LoadFont(const std::string& file) {
  auto it = fonts_.find(file);
  if (it != fonts_.end()) return it->second;
  std::string error;
  auto font = Font::Load(engine_.assets().Resolve("fonts/" + file), &error);
  if (!font) std::fprintf(stderr, "renderer: font '%s' unavailable: %s\n", file.c_str(), error.c_str());
  // A failed load is remembered as null: later calls return it from the map without reading the
  // file or logging again.
  fonts_[file] = font;
  return font;
}

void Renderer::Render() {
  Gpu* gpu = engine_.gpu();
  if (!gpu) return;
  const Screen& screen = engine_.screen();
  // Read before the world stage redirects the Gpu's screen framebuffer, because this value is
  // needed to restore it afterwards.
  const GLuint screenFbo = gpu->screenFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  glViewport(0, 0, screen.width, screen.height);
  Camera* cam = Camera::Main();
  vec4 bg = cam ? cam->background : vec4(0, 0, 0, 1);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  // At a world scale below 1 the stretched world covers the whole screen.
  const bool scaled = cam && worldScale_ < 1.0f;
  // When scaled, the clear happens in the small target instead, with the clear colour set above.
  if (!scaled) glClear(GL_COLOR_BUFFER_BIT);
  lastDrawCount_ = 0;

  glEnable(GL_BLEND);
  // Alpha has its own source factor so that coverage adds up properly: alpha 0.5 over an opaque
  // pixel gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would leave 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Without a depth test, the drawing order alone decides what covers what.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // The world, into a smaller target at a world scale below 1.
  int worldWidth = screen.width;
  int worldHeight = screen.height;
  if (scaled) {
    // Rounds to the nearest pixel, at least 1: a width of 1278 at scale 0.6 is 766.8, which
    // becomes 767.
    worldWidth = std::max(1, static_cast<int>(screen.width * worldScale_ + 0.5f));
    worldHeight = std::max(1, static_cast<int>(screen.height * worldScale_ + 0.5f));
    if (!worldTarget_) worldTarget_ = std::make_unique<ScaledTarget>();
    worldTarget_->Resize(worldWidth, worldHeight);
    gpu->SetScreenFramebuffer(worldTarget_->framebuffer(), worldWidth, worldHeight);
    // Resize returns early when the size is unchanged and then binds nothing, so the target is
    // bound here.
    glBindFramebuffer(GL_FRAMEBUFFER, worldTarget_->framebuffer());
    glViewport(0, 0, worldWidth, worldHeight);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    worldTarget_.reset();
  }
  // Widened before multiplying, so the product is not computed in int.
  lastWorldPixels_ = static_cast<long long>(worldWidth) * worldHeight;
  if (cam) {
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
    // Lower sortingOrder first, then larger z, then collection order. With (order, z) pairs (0,
    // 0), (1, 9) and (0, 5), the drawing order is (0, 5), (0, 0), (1, 9).
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
      if (a.z != b.z) return a.z > b.z;
      return a.order < b.order;
    });
    RenderContext ctx{*gpu, cam->ViewProjection(), cam->node().WorldPosition(), worldWidth, worldHeight, this};
    // Neighbours in the drawing order that draw a mesh with the same
    // material and texture go in one call (renderable.h, mesh_batch.h).
    std::vector<BatchPart> parts(items.size());
    std::vector<char> batchable(items.size());
    for (size_t k = 0; k < items.size(); ++k) batchable[k] = items[k].r->Batch(ctx, &parts[k]) ? 1 : 0;
    size_t batchesUsed = 0;
    for (size_t k = 0; k < items.size();) {
      // Two cases share this branch: a renderable that declined batching draws itself, while one
      // that accepted but gave no mesh has nothing to draw. Both count as drawn.
      if (!batchable[k] || parts[k].mesh == nullptr) {
        if (!batchable[k]) items[k].r->Draw(ctx);
        ++lastDrawCount_;
        ++k;
        continue;
      }
      const BatchPart& first = parts[k];
      // A material without passes gives capacity 0, so the loop below does not run and the object
      // goes through its own Draw.
      const int capacity = first.material->passCount() > 0 ? MeshBatch::Capacity(first.material->pass(0)) : 0;
      int objects = 1;
      size_t end = k + 1;
      // Extends the run while material and texture match. Parts without a mesh are stepped over,
      // since they put nothing between their neighbours; an unbatchable object ends the run to
      // keep its place in the order. For A, empty, A, B the run ends at B with 2 objects, and 3
      // are added to the draw count.
      for (; end < items.size() && objects < capacity && batchable[end]; ++end) {
        const BatchPart& next = parts[end];
        if (next.mesh == nullptr) continue;
        if (next.material != first.material || next.texture != first.texture) break;
        ++objects;
      }
      lastDrawCount_ += static_cast<int>(end - k);
      if (objects == 1) {
        items[k].r->Draw(ctx);
        k = end;
        continue;
      }
      if (batchesUsed == batches_.size()) batches_.push_back(std::make_unique<MeshBatch>());
      MeshBatch& batch = *batches_[batchesUsed++];
      batch.Clear();
      for (size_t b = k; b < end; ++b) {
        if (parts[b].mesh != nullptr) batch.Add(*parts[b].mesh, parts[b].objectToWorld);
      }
      // The identity stands in for the object matrix because each part's own matrix went into Add.
      if (BindObjectMaterial(*first.material, mat4(1.0f), ctx.viewProjection, ctx.cameraPosition, first.texture)) {
        batch.Draw(first.material->pass(0));
      }
      k = end;
    }
  }
  if (scaled) {
    gpu->SetScreenFramebuffer(screenFbo, screen.width, screen.height);
    worldTarget_->StretchOnto(screenFbo, screen.width, screen.height);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    // StretchOnto leaves the viewport at the small size, which would squeeze the interface into a
    // corner.
    glViewport(0, 0, screen.width, screen.height);
  }

  // The interface
  std::vector<Canvas*> canvases;
  engine_.scene().ForEachRunning<Canvas>([&](Canvas& c) { canvases.push_back(&c); });
  // Stable, so canvases with equal sortingOrder keep the order in which the scene listed them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) {
    vec2 size = c->Size();
    UiDrawContext ui{*gpu, *this, glm::ortho(0.0f, size.x, 0.0f, size.y, -1000.0f, 1000.0f), c->ScaleFactor()};
    c->Draw(ui);
  }
  glDisable(GL_BLEND);
}

}  // namespace sb::platform
