#include "terrain/sdf_read_write.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/geometry_helper.h"
#include "level/level_manager.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/scene/clone_map.h"
#include "shared/math.h"
#include "terrain/foreground_cells.h"
#include "terrain/sdf_carve.h"
#include "terrain/sdf_manager.h"
#include "terrain/shape_lists.h"
#include "terrain/texel_encoding.h"

namespace sb::terrain {
namespace {

// Bilinear sample of one CPU field: the raw bytes are blended first and
// decoded after, so halfway between 0 and 255 decodes to exactly 0.
//
// With `onlyInside`, the answer is wanted only when the distance is
// positive, and the work stops as early as that is known not to be the case:
// when every one of the four R bytes is 127 or less (then the blend is at
// most 127 and a few units in the last place, below the 127.5 at which the
// decoded distance turns positive, for a positive range), or when the
// decoded distance, computed first and by the same operations, is not
// positive. Otherwise the whole sample is computed exactly as without it.
// Returns false when it stopped early.
bool Sample(const uint32_t* data, int width, int height, vec2 quadCenter, vec2 quadScale, float range, vec2 pos,
            bool onlyInside, vec3* out) {
  float tx = ((pos.x - quadCenter.x) / quadScale.x + 0.5f) * static_cast<float>(width) - 0.5f;
  float ty = ((pos.y - quadCenter.y) / quadScale.y + 0.5f) * static_cast<float>(height) - 0.5f;
  float fi = std::floor(tx);
  float fj = std::floor(ty);
  int i = static_cast<int>(fi);
  int j = static_cast<int>(fj);
  float fx = tx - fi;
  float fy = ty - fj;
  const uint32_t t00 = data[i + j * width], t10 = data[i + 1 + j * width];
  const uint32_t t01 = data[i + (j + 1) * width], t11 = data[i + 1 + (j + 1) * width];
  auto channel = [](uint32_t t, int shift) { return static_cast<float>((t >> shift) & 0xFFu); };
  auto blend = [&](int shift) {
    float a = (1.0f - fy) * channel(t00, shift) + fy * channel(t01, shift);
    float b = (1.0f - fy) * channel(t10, shift) + fy * channel(t11, shift);
    return (1.0f - fx) * a + fx * b;
  };
  float d;
  if (onlyInside) {
    const uint32_t maxR = std::max(std::max(t00 & 0xFFu, t10 & 0xFFu), std::max(t01 & 0xFFu, t11 & 0xFFu));
    if (range > 0.0f && maxR <= 127u) return false;
    d = (blend(0) / 255.0f - 0.5f) * 2.0f * range;
    if (!(d > 0.0f)) return false;
  } else {
    d = (blend(0) / 255.0f - 0.5f) * 2.0f * range;
  }
  // The gradient bytes are blended as offsets from the zero byte 127, so
  // that four equal zero components blend to exactly 0 (a blend of the raw
  // bytes can miss 127 by a unit in the last place).
  auto blendGradient = [&](int shift) {
    float a = (1.0f - fy) * (channel(t00, shift) - kGradientZero) + fy * (channel(t01, shift) - kGradientZero);
    float b = (1.0f - fy) * (channel(t10, shift) - kGradientZero) + fy * (channel(t11, shift) - kGradientZero);
    return ((1.0f - fx) * a + fx * b) / kGradientScale;
  };
  *out = vec3(d, blendGradient(8), blendGradient(16));
  return true;
}

// The contact pass's samples of many points at once: of points[0 .. count),
// those strictly inside the window (xMin, xMax) x (yMin, yMax) whose sample
// has a positive distance, in order; their positions go to indices and their
// samples (exactly Sample's) to samples. With SSE2 four points are mapped to
// texels at once, with the same operations as Sample (floor(t) as the
// truncation corrected downwards, exact for these magnitudes; the texel
// index as a float, exact below 2^24 texels), and only the points whose four
// R bytes are not all 127 or less are sampled one by one.
int SamplesInside(const uint32_t* data, int width, int height, vec2 quadCenter, vec2 quadScale, float range,
                  const vec2* points, int count, vec4 window, int32_t* indices, vec3* samples) {
  int found = 0;
  int k = 0;
  auto one = [&](int n) {
    const vec2 p = points[n];
    if (!(window.x < p.x && p.x < window.y && window.z < p.y && p.y < window.w)) return;
    if (Sample(data, width, height, quadCenter, quadScale, range, p, true, &samples[found])) indices[found++] = n;
  };
#if defined(__SSE2__)
  const bool vector = range > 0.0f && static_cast<double>(width) * static_cast<double>(height) < 16777216.0;
  if (vector) {
    const __m128 cx = _mm_set1_ps(quadCenter.x), cy = _mm_set1_ps(quadCenter.y);
    const __m128 sx = _mm_set1_ps(quadScale.x), sy = _mm_set1_ps(quadScale.y);
    const __m128 w = _mm_set1_ps(static_cast<float>(width)), h = _mm_set1_ps(static_cast<float>(height));
    const __m128 half = _mm_set1_ps(0.5f), one1 = _mm_set1_ps(1.0f);
    const __m128 xMin = _mm_set1_ps(window.x), xMax = _mm_set1_ps(window.y);
    const __m128 yMin = _mm_set1_ps(window.z), yMax = _mm_set1_ps(window.w);
    for (; k + 4 <= count; k += 4) {
      const __m128 a = _mm_loadu_ps(&points[k].x), b = _mm_loadu_ps(&points[k + 2].x);
      const __m128 px = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 py = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(xMin, px), _mm_cmplt_ps(px, xMax)),
                                   _mm_and_ps(_mm_cmplt_ps(yMin, py), _mm_cmplt_ps(py, yMax)));
      const int inLanes = _mm_movemask_ps(in);
      if (inLanes == 0) continue;
      const __m128 tx = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(_mm_div_ps(_mm_sub_ps(px, cx), sx), half), w), half);
      const __m128 ty = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(_mm_div_ps(_mm_sub_ps(py, cy), sy), half), h), half);
      auto floorOf = [&](__m128 t) {
        const __m128 tr = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
        return _mm_sub_ps(tr, _mm_and_ps(_mm_cmpgt_ps(tr, t), one1));
      };
      // Inside the window the texel coordinates are positive and far below
      // 2^31, where this floor is exact.
      const __m128 index = _mm_add_ps(floorOf(tx), _mm_mul_ps(floorOf(ty), w));
      alignas(16) int32_t base[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(base), _mm_cvttps_epi32(index));
      for (int l = 0; l < 4; ++l) {
        if (((inLanes >> l) & 1) == 0) continue;
        const uint32_t* t = data + base[l];
        const uint32_t maxR =
            std::max(std::max(t[0] & 0xFFu, t[1] & 0xFFu), std::max(t[width] & 0xFFu, t[width + 1] & 0xFFu));
        // All four at 127 or less: no positive distance (see Sample).
        if (maxR <= 127u) continue;
        if (Sample(data, width, height, quadCenter, quadScale, range, points[k + l], true, &samples[found])) {
          indices[found++] = k + l;
        }
      }
    }
  }
#endif
  for (; k < count; ++k) one(k);
  return found;
}

// The last field each init material drew in this process: what it was
// drawn from (FieldKey) and its texels as read back.
struct DrawnField {
  std::string shaders;  // the sources of the material's passes
  std::vector<uint32_t> key;
  std::vector<uint32_t> texels;
};
std::string ShaderSources(const platform::Material& mat) {
  std::string sources;
  for (int p = 0; p < mat.passCount(); ++p) sources += mat.pass(p).source() + '\0';
  return sources;
}
std::mutex drawnMutex;
std::map<std::string, DrawnField>& DrawnFields() {
  static std::map<std::string, DrawnField> fields;
  return fields;
}

void AppendBits(std::vector<uint32_t>& key, float v) { key.push_back(BitCast<uint32_t>(v)); }
void AppendBits(std::vector<uint32_t>& key, vec4 v) {
  for (int k = 0; k < 4; ++k) AppendBits(key, v[k]);
}
void AppendList(std::vector<uint32_t>& key, const ShapeList& list) {
  key.push_back(static_cast<uint32_t>(list.nbBox));
  key.push_back(static_cast<uint32_t>(list.nbCircle));
  key.push_back(static_cast<uint32_t>(list.nbPoly));
  for (vec4 b : list.boxes) AppendBits(key, b);
  for (vec4 c : list.circles) AppendBits(key, c);
  for (float l : list.polyLengths) AppendBits(key, l);
  for (vec4 p : list.polyPoints) AppendBits(key, p);
}

}  // namespace

std::vector<uint32_t> SDF_ReadWrite::FieldKey(const ShapeLists& lists, vec4 posScale, float fieldRange,
                                              const platform::RenderTarget& rT) {
  // Every value the init pass reads, bit for bit.
  std::vector<uint32_t> key;
  key.push_back(static_cast<uint32_t>(rT.width()));
  key.push_back(static_cast<uint32_t>(rT.height()));
  AppendBits(key, posScale);
  AppendBits(key, fieldRange);
  AppendList(key, lists.plus);
  AppendList(key, lists.minus);
  return key;
}

bool SDF_ReadWrite::WriteDrawnField(const platform::Material& material, const std::vector<uint32_t>& key,
                                    platform::RenderTarget& rT) {
  if (!material.valid()) return false;
  std::lock_guard<std::mutex> lock(drawnMutex);
  auto it = DrawnFields().find(material.name());
  if (it == DrawnFields().end() || it->second.key != key || it->second.shaders != ShaderSources(material)) return false;
  if (it->second.texels.size() != static_cast<size_t>(rT.width()) * static_cast<size_t>(rT.height())) return false;
  rT.WriteTexels(it->second.texels.data());
  return true;
}

void SDF_ReadWrite::KeepDrawnField(const platform::Material& material, const std::vector<uint32_t>& key,
                                   const platform::CpuTexture& copy) {
  if (key.empty() || !material.valid()) return;
  std::lock_guard<std::mutex> lock(drawnMutex);
  DrawnField& kept = DrawnFields()[material.name()];
  kept.shaders = ShaderSources(material);
  kept.key = key;
  kept.texels = copy.texels();
}

vec3 SDF_ReadWrite::GetSandSDFValuesAtPoint(vec2 pos) const {
  if (!initialized) return vec3(0.0f);
  vec3 s;
  Sample(dataSand, texSandSizeX, texSandSizeY, quadCenter, quadScale, range, pos, false, &s);
  return s;
}

vec3 SDF_ReadWrite::GetRockSDFValuesAtPoint(vec2 pos) const {
  if (!initialized) return vec3(0.0f);
  vec3 s;
  Sample(dataRock, texRockSizeX, texRockSizeY, quadCenter, quadScale, range, pos, false, &s);
  return s;
}

bool SDF_ReadWrite::SandSampleIfInside(vec2 pos, vec3* sample) const {
  if (!initialized) return false;
  return Sample(dataSand, texSandSizeX, texSandSizeY, quadCenter, quadScale, range, pos, true, sample);
}

bool SDF_ReadWrite::RockSampleIfInside(vec2 pos, vec3* sample) const {
  if (!initialized) return false;
  return Sample(dataRock, texRockSizeX, texRockSizeY, quadCenter, quadScale, range, pos, true, sample);
}

int SDF_ReadWrite::SandSamplesInside(const vec2* points, int count, vec4 window, int32_t* indices,
                                     vec3* samples) const {
  if (!initialized) return 0;
  return SamplesInside(dataSand, texSandSizeX, texSandSizeY, quadCenter, quadScale, range, points, count, window,
                       indices, samples);
}

int SDF_ReadWrite::RockSamplesInside(const vec2* points, int count, vec4 window, int32_t* indices,
                                     vec3* samples) const {
  if (!initialized) return 0;
  return SamplesInside(dataRock, texRockSizeX, texRockSizeY, quadCenter, quadScale, range, points, count, window,
                       indices, samples);
}

void SDF_ReadWrite::Awake() {
  mainCamera = platform::Camera::Main();
  cameraZPos = mainCamera ? mainCamera->node().WorldPosition().z : 0.0f;
  if (mainCamera == nullptr) std::fprintf(stderr, "terrain: SDF_ReadWrite found no main camera; digging is off\n");
  assert(sdfManager != nullptr && "SDF_ReadWrite needs its SDF_Manager before it goes active");
  if (sdfManager) {
    quadTrans = sdfManager->quadTrans;
    range = sdfManager->range;
    digRadius = sdfManager->digRadius;
  }
}

void SDF_ReadWrite::OnCloned(const platform::CloneMap& map) {
  sdfManager = map.Map(sdfManager);
  quadTrans = map.Map(quadTrans);
  foregroundCells = map.Map(foregroundCells);
}

void SDF_ReadWrite::Update() {
  if (sdfManager && sdfManager->diggingOn) UpdateTouch();
}

// ---------------------------------------------------------------------------
// Reset and initialisation

void SDF_ReadWrite::Reset() {
  // 1. The targets the manager chose for this level.
  rT_Sand = sdfManager ? sdfManager->rT_Sand : nullptr;
  rT_Rock = sdfManager ? sdfManager->rT_Rock : nullptr;
  // 2. The quad, as the manager placed it.
  if (quadTrans) {
    quadScale = vec2(quadTrans->localScale.x, quadTrans->localScale.y);
    vec3 c = quadTrans->WorldPosition();
    quadCenter = vec2(c.x, c.y);
  }
  // 3.
  SetUpdateMat();
  // 4. The current level's tree (may be absent: both fields are then empty).
  const auto& data = level::LevelManager::data;
  elementsParentTrans = data ? data->initTemplate.get() : nullptr;
  // 5. Sand, then rock.
  sandFieldKey.clear();
  rockFieldKey.clear();
  sandCarvedBeforeCopy = false;
  if (rT_Sand && initMat_Sand) InitRTWithMat(*rT_Sand, *initMat_Sand, level::BuildingBlock::Category::Sand);
  if (rT_Rock && initMat_Rock) InitRTWithMat(*rT_Rock, *initMat_Rock, level::BuildingBlock::Category::Rock);
  // 6.
  initialized = false;
  if (foregroundCells) foregroundCells->ShowWhole();
  // 7. New CPU copies; the texel pointers are set when the copies are filled
  // (until then they would point into the replaced copies).
  texSandSizeX = rT_Sand ? rT_Sand->width() : 0;
  texSandSizeY = rT_Sand ? rT_Sand->height() : 0;
  texCopySand = std::make_shared<platform::CpuTexture>(texSandSizeX, texSandSizeY);
  dataSand = nullptr;
  texRockSizeX = rT_Rock ? rT_Rock->width() : 0;
  texRockSizeY = rT_Rock ? rT_Rock->height() : 0;
  texCopyRock = std::make_shared<platform::CpuTexture>(texRockSizeX, texRockSizeY);
  dataRock = nullptr;
  // 8.
  WaitAndInitializeData();
}

void SDF_ReadWrite::InitRTWithMat(platform::RenderTarget& rT, platform::Material& mat,
                                  level::BuildingBlock::Category bBC) {
  vec3 c = quadTrans ? quadTrans->WorldPosition() : vec3(quadCenter, 0.0f);
  mat.SetVector("_posScale", vec4(c.x, c.y, quadScale.x, quadScale.y));
  mat.SetFloat("_range", range);
  const char* group = nullptr;
  if (bBC == level::BuildingBlock::Category::Sand) group = "Sand";
  if (bBC == level::BuildingBlock::Category::Rock) group = "Rock";
  if (group == nullptr) return;
  ShapeLists lists = BuildShapeLists(elementsParentTrans, group, bBC);
  SetPlusParameters(mat, lists.plus);
  SetMinusParameters(mat, lists.minus);
  std::vector<uint32_t> key = FieldKey(lists, vec4(c.x, c.y, quadScale.x, quadScale.y), range, rT);
  platform::Gpu* gpu = engine().gpu();
  if (gpu != nullptr && !WriteDrawnField(mat, key, rT)) gpu->Blit(mat, rT);
  (bBC == level::BuildingBlock::Category::Sand ? sandFieldKey : rockFieldKey) = std::move(key);
}

void SDF_ReadWrite::WaitAndInitializeData() {
  platform::RoutineId id = StartRoutine(platform::Routine().WaitNextFrame().WaitNextFrame().Then([this] {
    initialized = true;
    // The fields are read now, not when the routine was started: a second
    // reset in between has replaced them, and this copy then repeats its.
    if (rT_Sand && texCopySand) {
      texCopySand->ReadPixels(*rT_Sand, 0, 0, texSandSizeX, texSandSizeY, 0, 0);
      texCopySand->Apply();
      dataSand = texCopySand->texels().data();
      if (initMat_Sand && !sandCarvedBeforeCopy) KeepDrawnField(*initMat_Sand, sandFieldKey, *texCopySand);
    }
    if (rT_Rock && texCopyRock) {
      texCopyRock->ReadPixels(*rT_Rock, 0, 0, texRockSizeX, texRockSizeY, 0, 0);
      texCopyRock->Apply();
      dataRock = texCopyRock->texels().data();
      if (initMat_Rock) KeepDrawnField(*initMat_Rock, rockFieldKey, *texCopyRock);
    }
    if (dataSand == nullptr || dataRock == nullptr) {
      // Without both fields there is nothing to sample: stay uninitialised.
      std::fprintf(stderr, "terrain: SDF_ReadWrite has no %s render target; the terrain stays empty\n",
                   dataSand == nullptr ? "sand" : "rock");
      initialized = false;
    }
    if (initialized && foregroundCells) {
      foregroundCells->Build({dataSand, texSandSizeX, texSandSizeY}, {dataRock, texRockSizeX, texRockSizeY}, range);
    }
  }));
  if (id == 0) std::fprintf(stderr, "terrain: SDF_ReadWrite is inactive; its CPU copies are not filled\n");
}

void SDF_ReadWrite::SetUpdateMat() {
  vec3 c = quadTrans ? quadTrans->WorldPosition() : vec3(quadCenter, 0.0f);
  for (auto& mat : updateMats) {
    if (!mat) continue;
    mat->SetTexture("_Tex", rT_Sand);
    mat->SetVector("_posScale", vec4(c.x, c.y, quadScale.x, quadScale.y));
    mat->SetFloat("_radius", digRadius);
    mat->SetFloat("_range", range);
  }
}

// ---------------------------------------------------------------------------
// Digging

void SDF_ReadWrite::UpdateTouch() {
  platform::Input& input = platform::Engine::Current().input();
  if (input.TouchCount() == 0) return;
  const platform::Touch& touch = input.GetTouch(0);
  touchPhase = touch.phase;
  uint64_t frame = platform::Engine::Current().time().frameCount;
  bool followed = touch.fingerId == touchFingerId && frame == touchFrame + 1;
  touchFingerId = touch.fingerId;
  touchFrame = frame;
  if (mainCamera == nullptr) return;
  vec3 w = mainCamera->ScreenToWorldPoint(vec3(touch.position.x, touch.position.y, -cameraZPos));
  vec2 point(w.x, w.y);
  switch (touch.phase) {
    case platform::TouchPhase::Began:
      currentTouchPoint = previousTouchPoint = point;
      UpdateTEX(previousTouchPoint, currentTouchPoint);
      UpdateDataSand(previousTouchPoint, currentTouchPoint);
      break;
    case platform::TouchPhase::Moved:
    case platform::TouchPhase::Stationary: {
      if (!followed) {
        // A touch seen for the first time without its began phase starts
        // here, as a new touch would.
        currentTouchPoint = previousTouchPoint = point;
        UpdateTEX(previousTouchPoint, currentTouchPoint);
        UpdateDataSand(previousTouchPoint, currentTouchPoint);
        break;
      }
      currentTouchPoint = point;
      vec2 d = currentTouchPoint - previousTouchPoint;
      if (d.x * d.x + d.y * d.y > minimalMoveDistance * minimalMoveDistance) {
        UpdateTEX(previousTouchPoint, currentTouchPoint);
        UpdateDataSand(previousTouchPoint, currentTouchPoint);
        previousTouchPoint = currentTouchPoint;
      }
      break;
    }
    case platform::TouchPhase::Ended:
    case platform::TouchPhase::Canceled:
      break;
  }
}

namespace {

/// floor(v) as an index clamped to [lo, hi]; a NaN gives lo.
int FloorIndex(float v, int lo, int hi) {
  float f = std::floor(v);
  if (!(f >= static_cast<float>(lo))) return lo;
  if (f > static_cast<float>(hi)) return hi;
  return static_cast<int>(f);
}

}  // namespace

platform::TexelRect SDF_ReadWrite::CarveRect(vec2 startPoint, vec2 endPoint) const {
  const int width = rT_Sand ? rT_Sand->width() : 0;
  const int height = rT_Sand ? rT_Sand->height() : 0;
  // A texel can change only where the capsule's distance is below range,
  // within digRadius + range of the segment; the box of those centres is
  // grown by a tenth and two texels, far beyond any rounding of the pass.
  const float grow = (digRadius + range) * 1.1f;
  const vec2 lo(std::min(startPoint.x, endPoint.x) - grow, std::min(startPoint.y, endPoint.y) - grow);
  const vec2 hi(std::max(startPoint.x, endPoint.x) + grow, std::max(startPoint.y, endPoint.y) + grow);
  const int iLo = FloorIndex(TexelX(lo.x, quadCenter.x, quadScale.x, width), -2, width + 2) - 2;
  const int iHi = FloorIndex(TexelX(hi.x, quadCenter.x, quadScale.x, width), -2, width + 2) + 3;
  const int jLo = FloorIndex(TexelY(lo.y, quadCenter.y, quadScale.y, height), -2, height + 2) - 2;
  const int jHi = FloorIndex(TexelY(hi.y, quadCenter.y, quadScale.y, height), -2, height + 2) + 3;
  platform::TexelRect rect;
  rect.x = std::max(iLo, 0);
  rect.y = std::max(jLo, 0);
  rect.width = std::max(std::min(iHi, width) - rect.x, 0);
  rect.height = std::max(std::min(jHi, height) - rect.y, 0);
  return rect;
}

void SDF_ReadWrite::UpdateTEX(vec2 startPoint, vec2 endPoint) {
  float length = Length(endPoint - startPoint);
  carvedLength += std::max(static_cast<double>(length), static_cast<double>(kDabLength));
  ++nbCarves;
  lastCarveEnd = endPoint;
  const std::shared_ptr<platform::Material>& mat = length > 0.0001f ? updateMats[1] : updateMats[0];
  if (!mat) return;
  mat->SetVector("_pointAB", vec4(startPoint.x, startPoint.y, endPoint.x, endPoint.y));
  if (!rT_Sand) return;
  platform::Gpu* gpu = engine().gpu();
  if (gpu == nullptr) return;
  if (!initialized) sandCarvedBeforeCopy = true;
  // A point that is not finite has no box: the whole pass, as it would be
  // without one.
  if (!std::isfinite(startPoint.x) || !std::isfinite(startPoint.y) || !std::isfinite(endPoint.x) ||
      !std::isfinite(endPoint.y)) {
    gpu->Blit(*mat, *rT_Sand, 0);
    if (foregroundCells) foregroundCells->CarvedEverywhere();
    return;
  }
  const platform::TexelRect rect = CarveRect(startPoint, endPoint);
  gpu->BlitRect(*mat, *rT_Sand, 0, rect);
  if (foregroundCells) foregroundCells->Carved(rect);
}

void SDF_ReadWrite::UpdateDataSand(vec2 startPoint, vec2 endPoint) {
  if (!initialized || dataSand == nullptr) return;
  const int width = texSandSizeX;
  const int height = texSandSizeY;
  vec2 mid = (startPoint + endPoint) / 2.0f;
  vec2 delta = endPoint - startPoint;
  float margin = (digRadius + range) * 2.0f * 1.1f;
  float hx = (std::fabs(delta.x) + margin) * 0.5f;
  float hy = (std::fabs(delta.y) + margin) * 0.5f;
  // Texel range of the grown bounding box; the upper bounds are not visited.
  int iLo = std::max(0, FloorIndex(TexelX(mid.x - hx, quadCenter.x, quadScale.x, width), -1, width));
  int iHi = std::min(width - 1, FloorIndex(TexelX(mid.x + hx, quadCenter.x, quadScale.x, width), -1, width));
  int jLo = std::max(0, FloorIndex(TexelY(mid.y - hy, quadCenter.y, quadScale.y, height), -1, height));
  int jHi = std::min(height - 1, FloorIndex(TexelY(mid.y + hy, quadCenter.y, quadScale.y, height), -1, height));
  float length = Length(delta);
  // Every texel of the box keeps the smaller encoded distance of its stored
  // value and the capsule's (sdf_carve.h computes only those that can
  // change, with the same operations).
  CarveField field;
  field.data = dataSand;
  field.width = width;
  field.height = height;
  field.quadCenter = quadCenter;
  field.quadScale = quadScale;
  field.digRadius = digRadius;
  field.range = range;
  CarveTexels(field, startPoint, endPoint, mid, length > 0.0001f, iLo, iHi, jLo, jHi);
}

}  // namespace sb::terrain
