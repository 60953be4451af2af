/*
 * Turns the current level's game type into a quad placement, a pair of render targets and shader
 * parameters. Reset drives it: Init reads the level record, SetForeground publishes the results to
 * the materials and the quad's node, and the terrain store then rebuilds from them. Between resets
 * only the camera position is refreshed, using the node cached in Awake.
 */
#include "terrain/sdf_manager.h"

#include <cassert>
#include <cstdio>

#include "level/level_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/clone_map.h"
#include "terrain/sdf_read_write.h"

namespace sb::terrain {

void SDF_Manager::Awake() {
  platform::Camera* cam = platform::Camera::Main();
  camTrans = cam ? &cam->node() : nullptr;
}

void SDF_Manager::OnCloned(const platform::CloneMap& map) {
  quadTrans = map.Map(quadTrans);
  sdfReadWrite = map.Map(sdfReadWrite);
}

vec3 SDF_Manager::CameraPosition() const { return camTrans ? camTrans->WorldPosition() : vec3(0.0f); }

void SDF_Manager::Update() {
  // Other game types keep the "_camPos" that SetForeground wrote at the last reset.
  if (gameType != GameType::Descent) return;
  const vec4 cam(CameraPosition(), 0.0f);
  for (platform::Material* m : {mainMat.get(), interiorMat.get()}) {
    if (m) m->SetVector("_camPos", cam);
  }
}

void SDF_Manager::Init() {
  const auto& data = level::LevelManager::data;
  assert(data && "SDF_Manager::Init needs the current level's record");
  // With asserts compiled out, a missing record falls back to Reach geometry.
  gameType = data ? data->gameType : GameType::Reach;
  SetForeground();
}

void SDF_Manager::SetForeground() {
  const bool descent = gameType == GameType::Descent;
  const size_t k = descent ? 1 : 0;
  // 1. The level geometry of the game type.
  quadPos = descent ? vec3(0.0f, -24.0f, 0.01f) : vec3(0.0f, 0.0f, 0.01f);
  // Both quads share the top edge y = 8: -24 + 64 / 2 and 0 + 16 / 2. Descent extends down to -56,
  // the other types to -8.
  quadScale = descent ? vec3(8.0f, 64.0f, 1.0f) : vec3(8.0f, 16.0f, 1.0f);
  rT_Sand = sand_RTs[k];
  rT_Rock = rock_RTs[k];
  if (!rT_Sand || !rT_Rock) {
    std::fprintf(stderr, "terrain: SDF_Manager has no %s render target for %s levels\n", rT_Sand ? "rock" : "sand",
                 descent ? "Descent" : "Reach and Fit");
  }
  // 2. Tilings: the same tile size in the world at both quad sizes.
  for (platform::Material* m : {mainMat.get(), interiorMat.get()}) {
    if (!m) continue;
    m->SetTextureScale("_SandTex", descent ? vec2(2.0f, 16.0f) : vec2(2.0f, 4.0f));
    m->SetTextureScale("_RockTex", descent ? vec2(3.0f, 12.0f) : vec2(3.0f, 3.0f));
  }
  // 3. The quad.
  if (quadTrans) {
    quadTrans->SetWorldPosition(quadPos);
    quadTrans->localScale = quadScale;
  }
  // 4. and 5. The foreground parameters.
  vec3 cam = CameraPosition();
  if (mainMat) {
    mainMat->SetTexture("_SandCRT", rT_Sand);
    mainMat->SetTexture("_RockCRT", rT_Rock);
    mainMat->SetFloat("_range", range);
  }
  for (platform::Material* m : {mainMat.get(), interiorMat.get()}) {
    if (!m) continue;
    // Packs the lower-left corner and the size, (-4, -56, 8, 64) in Descent.
    m->SetVector("_quadOriginScale",
                 vec4(quadPos.x - quadScale.x * 0.5f, quadPos.y - quadScale.y * 0.5f, quadScale.x, quadScale.y));
    m->SetVector("_camPos", vec4(cam, 0.0f));
  }
}

void SDF_Manager::Reset() {
  // Must come first: the store's Reset reads the targets and the quad's transform set here.
  Init();
  if (sdfReadWrite) sdfReadWrite->Reset();
}

}  // namespace sb::terrain
