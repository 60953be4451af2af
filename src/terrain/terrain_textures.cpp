#include "terrain/terrain_textures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

#include "shared/math.h"
#include "shared/parallel_rows.h"

namespace sb::terrain {
namespace {

constexpr float kTwoPi = 6.28318530718f;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

/// A hash in [0, 1).
float Hash01(uint32_t x, uint32_t y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f; }

uint32_t Wrap(int v, int period) {
  if (v >= 0 && v < period) return static_cast<uint32_t>(v);
  return static_cast<uint32_t>(((v % period) + period) % period);
}

/// Fractal sum of value noise in [0, 1): octave o is noise over a lattice of
/// (periodX << o) x (periodY << o) cells that repeats over the unit square,
/// (u, v) in tile units. The lattice's values are hashed once, when made.
class PeriodicFbm {
 public:
  PeriodicFbm(int periodX, int periodY, int octaves, uint32_t seed) : octaves_(std::clamp(octaves, 0, kMaxOctaves)) {
    for (int o = 0; o < octaves_; ++o) {
      periodX_[o] = periodX << o;
      periodY_[o] = periodY << o;
      first_[o] = values_.size();
      for (int y = 0; y < periodY_[o]; ++y) {
        for (int x = 0; x < periodX_[o]; ++x) {
          values_.push_back(Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + o * 101u));
        }
      }
    }
  }

  float operator()(float u, float v) const {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int o = 0; o < octaves_; ++o) {
      sum += weight * Noise(o, u, v);
      total += weight;
      weight *= 0.5f;
    }
    return sum / total;
  }

 private:
  static constexpr int kMaxOctaves = 4;

  float Noise(int o, float u, float v) const {
    const int px = periodX_[o], py = periodY_[o];
    float x = u * static_cast<float>(px);
    float y = v * static_cast<float>(py);
    float fx = std::floor(x);
    float fy = std::floor(y);
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    float tx = x - fx;
    float ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float* lattice = values_.data() + first_[o];
    const auto at = [&](int i, int j) { return lattice[Wrap(j, py) * px + Wrap(i, px)]; };
    float a = at(ix, iy);
    float b = at(ix + 1, iy);
    float c = at(ix, iy + 1);
    float d = at(ix + 1, iy + 1);
    float bottom = a + (b - a) * tx;
    float top = c + (d - c) * tx;
    return bottom + (top - bottom) * ty;
  }

  int octaves_;
  int periodX_[kMaxOctaves] = {};
  int periodY_[kMaxOctaves] = {};
  size_t first_[kMaxOctaves] = {};
  std::vector<float> values_;  // each octave's lattice, row by row
};

void Put(std::vector<uint8_t>& out, size_t index, vec3 c) {
  for (int k = 0; k < 3; ++k) out[index * 4 + static_cast<size_t>(k)] = UnitToByte(c[k]);
  out[index * 4 + 3] = 255;
}

std::vector<uint8_t> PaintSandTile(int size, uint32_t seed) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
  const vec3 base(0.93f, 0.78f, 0.52f);
  const vec3 dark(0.58f, 0.43f, 0.27f);
  const vec3 light(1.0f, 0.95f, 0.84f);
  const PeriodicFbm cloudNoise(4, 4, 4, seed), warpNoise(3, 3, 3, seed + 7u);
  ParallelRows(size, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      for (int x = 0; x < size; ++x) {
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        float cloud = cloudNoise(u, v);
        float warp = warpNoise(u, v);
        // Strata: gentle wavy bands, four per tile, bent by the warp noise.
        float band = std::sin(kTwoPi * (v * 4.0f + 0.45f * (warp - 0.5f)));
        float grain = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 13u);
        vec3 c = base * (0.9f + 0.2f * cloud);
        c *= 1.0f + 0.035f * band;
        c += vec3(0.025f, 0.0f, -0.03f) * band;
        c *= 0.92f + 0.16f * grain;
        float speck = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 29u);
        if (speck > 0.988f) c = glm::mix(c, dark, 0.7f);
        if (speck < 0.008f) c = glm::mix(c, light, 0.8f);
        Put(out, static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x), c);
      }
    }
  });
  return out;
}

std::vector<uint8_t> PaintRockTile(int size, uint32_t seed) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
  // The rock tile covers twice its width in height on the quad (8/3 x 16/3
  // world units), so the stones are laid out on a 5 x 10 grid and measured
  // with y doubled: they come out round in the world, not stretched.
  constexpr int kCellsX = 5;
  constexpr int kCellsY = 10;
  const vec2 metric(1.0f, 2.0f);
  vec2 points[kCellsY][kCellsX];
  for (int j = 0; j < kCellsY; ++j) {
    for (int i = 0; i < kCellsX; ++i) {
      vec2 jitter(Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed),
                  Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed + 1u));
      vec2 cell = vec2(static_cast<float>(i), static_cast<float>(j)) + 0.15f + 0.7f * jitter;
      points[j][i] = cell / vec2(kCellsX, kCellsY);
    }
  }
  const vec3 base(0.47f, 0.48f, 0.52f);
  const vec3 crack(0.17f, 0.17f, 0.19f);
  const PeriodicFbm wobbleX(4, 8, 3, seed + 3u), wobbleY(4, 8, 3, seed + 5u), surfaceNoise(8, 16, 4, seed + 17u);
  ParallelRows(size, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      for (int x = 0; x < size; ++x) {
        vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
               (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
        // Slightly wobbly borders look less geometric.
        vec2 q = p + vec2(0.025f, 0.0125f) * vec2(wobbleX(p.x, p.y) - 0.5f, wobbleY(p.x, p.y) - 0.5f);
        int cx = static_cast<int>(std::floor(q.x * kCellsX));
        int cy = static_cast<int>(std::floor(q.y * kCellsY));
        // The 5 x 5 cells around: each column's and row's wrapped index and
        // the shift that moves the wrapped cell's feature point next to this
        // cell, worked out once per column and row instead of once per cell.
        uint32_t wrapX[5], wrapY[5];
        float shiftX[5], shiftY[5];
        for (int k = 0; k < 5; ++k) {
          wrapX[k] = Wrap(cx + k - 2, kCellsX);
          wrapY[k] = Wrap(cy + k - 2, kCellsY);
          shiftX[k] = static_cast<float>(cx + k - 2 - static_cast<int>(wrapX[k])) / kCellsX;
          shiftY[k] = static_cast<float>(cy + k - 2 - static_cast<int>(wrapY[k])) / kCellsY;
        }
        // The nearest two distances and their squares. A cell whose squared
        // distance is not below the second nearest's cannot change them (the
        // root is monotonic), so its root is not taken.
        float f1 = 1e9f, f2 = 1e9f;
        float f1Squared = std::numeric_limits<float>::infinity(), f2Squared = f1Squared;
        uint32_t cell = 0;
        for (int dj = 0; dj < 5; ++dj) {
          for (int di = 0; di < 5; ++di) {
            const uint32_t wi = wrapX[di], wj = wrapY[dj];
            const vec2 v = (q - points[wj][wi] - vec2(shiftX[di], shiftY[dj])) * metric;
            const float squared = glm::dot(v, v);
            if (!(squared < f2Squared)) continue;
            const float d = std::sqrt(squared);
            if (d < f1) {
              f2 = f1;
              f2Squared = f1Squared;
              f1 = d;
              f1Squared = squared;
              cell = wi + wj * kCellsX;
            } else if (d < f2) {
              f2 = d;
              f2Squared = squared;
            }
          }
        }
        float edge = (f2 - f1) * static_cast<float>(kCellsX);  // 0 on a border
        float shade = 0.8f + 0.34f * Hash01(cell, 0u, seed + 11u);
        float tint = Hash01(cell, 1u, seed + 11u);
        vec3 c = base * shade + vec3(0.035f, 0.02f, -0.02f) * (tint - 0.5f) * 2.0f;
        float surface = surfaceNoise(p.x, p.y);
        c *= 0.84f + 0.32f * surface;
        // Stones round off toward their borders and catch light on their top.
        c *= 0.74f + 0.26f * glm::smoothstep(0.0f, 0.4f, edge);
        c *= 0.95f + 0.1f * Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 19u);
        c = glm::mix(crack, c, glm::smoothstep(0.03f, 0.08f, edge));
        Put(out, static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x), c);
      }
    }
  });
  return out;
}

/// The tiles painted so far in this process, by kind, size and seed: every
/// engine of a process (the validator plays dozens of games, the tests
/// hundreds) shows the same few tiles, so each is painted once.
const std::vector<uint8_t>& Painted(char kind, int size, uint32_t seed) {
  static std::mutex mutex;
  static std::map<std::tuple<char, int, uint32_t>, std::vector<uint8_t>> painted;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_tuple(kind, size, seed);
  auto it = painted.find(key);
  if (it == painted.end()) {
    it = painted.emplace(key, kind == 's' ? PaintSandTile(size, seed) : PaintRockTile(size, seed)).first;
  }
  return it->second;
}

}  // namespace

std::vector<uint8_t> MakeSandTile(int size, uint32_t seed) { return Painted('s', size, seed); }

std::vector<uint8_t> MakeRockTile(int size, uint32_t seed) { return Painted('r', size, seed); }

std::shared_ptr<platform::Texture2D> MakeTileTexture(int size, const std::vector<uint8_t>& rgba) {
  return std::make_shared<platform::Texture2D>(size, size, rgba.data(), platform::TextureFilter::Linear,
                                               platform::TextureWrap::Repeat, true);
}

}  // namespace sb::terrain
