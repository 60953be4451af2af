#include "terrain/sdf_read_write.h"

#include <cmath>

namespace sb::terrain {
namespace {

// Bilinear sample of one CPU field: the raw bytes are blended first and
// decoded after, so halfway between 0 and 255 decodes to exactly 0.
vec3 Sample(const uint32_t* data, int width, int height, vec2 quadCenter, vec2 quadScale, float range, vec2 pos) {
  float tx = ((pos.x - quadCenter.x) / quadScale.x + 0.5f) * static_cast<float>(width) - 0.5f;
  float ty = ((pos.y - quadCenter.y) / quadScale.y + 0.5f) * static_cast<float>(height) - 0.5f;
  float fi = std::floor(tx);
  float fj = std::floor(ty);
  int i = static_cast<int>(fi);
  int j = static_cast<int>(fj);
  float fx = tx - fi;
  float fy = ty - fj;
  auto texel = [&](int x, int y) {
    uint32_t t = data[x + y * width];
    return vec3(static_cast<float>(t & 0xFFu), static_cast<float>((t >> 8) & 0xFFu),
                static_cast<float>((t >> 16) & 0xFFu));
  };
  vec3 c00 = texel(i, j), c10 = texel(i + 1, j), c01 = texel(i, j + 1), c11 = texel(i + 1, j + 1);
  vec3 a = (1.0f - fy) * c00 + fy * c01;
  vec3 b = (1.0f - fy) * c10 + fy * c11;
  vec3 v = (1.0f - fx) * a + fx * b;
  return vec3((v.x / 255.0f - 0.5f) * 2.0f * range, v.y * 2.0f / 255.0f - 1.0f, v.z * 2.0f / 255.0f - 1.0f);
}

}  // namespace

vec3 SDF_ReadWrite::GetSandSDFValuesAtPoint(vec2 pos) const {
  if (!initialized) return vec3(0.0f);
  return Sample(dataSand, texSandSizeX, texSandSizeY, quadCenter, quadScale, range, pos);
}

vec3 SDF_ReadWrite::GetRockSDFValuesAtPoint(vec2 pos) const {
  if (!initialized) return vec3(0.0f);
  return Sample(dataRock, texRockSizeX, texRockSizeY, quadCenter, quadScale, range, pos);
}

}  // namespace sb::terrain
