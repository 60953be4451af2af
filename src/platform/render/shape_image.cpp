#include "platform/render/shape_image.h"

#include <algorithm>
#include <cmath>

namespace sb::platform {
namespace {

float SegmentDistance(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}

// Box i (corners 2i and 2i + 1) bounds the segment from point i - 1 to
// point i (from the last point to the first for i = 0 when `closed`; empty
// otherwise), grown by `reach`.
std::vector<vec2> SegmentBoxes(const std::vector<vec2>& points, bool closed, float reach) {
  std::vector<vec2> boxes(2 * points.size(), vec2(1e30f));
  for (size_t i = 0; i < points.size(); ++i) boxes[2 * i + 1] = vec2(-1e30f);
  for (size_t i = closed ? 0 : 1; i < points.size(); ++i) {
    const vec2 a = points[i == 0 ? points.size() - 1 : i - 1], b = points[i];
    boxes[2 * i] = glm::min(a, b) - reach;
    boxes[2 * i + 1] = glm::max(a, b) + reach;
  }
  return boxes;
}

bool Near(vec2 p, const std::vector<vec2>& boxes, size_t i) {
  const vec2 lo = boxes[2 * i], hi = boxes[2 * i + 1];
  return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y;
}

// The colour over the texel with coverage `sa`. One copy for every shape
// (not inlined into each shape's loop): the web build counts its bytes.
[[gnu::noinline]] void BlendOver(uint8_t* texel, vec4 color, float sa) {
  float da = texel[3] / 255.0f;
  float oa = sa + da * (1.0f - sa);
  for (int c = 0; c < 3; ++c) {
    float dc = texel[c] / 255.0f;
    // Over a fully transparent texel the shape's colour is taken as is.
    texel[c] = UnitToByte((color[c] * sa + dc * da * (1.0f - sa)) / oa);
  }
  texel[3] = UnitToByte(oa);
}

}  // namespace

ShapeImage::ShapeImage(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), rgba_(static_cast<size_t>(width_) * height_ * 4, 255) {
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 0;
}

vec4 ShapeImage::At(int i, int j) const {
  size_t k = (static_cast<size_t>(j) * width_ + i) * 4;
  return vec4(rgba_[k], rgba_[k + 1], rgba_[k + 2], rgba_[k + 3]) / 255.0f;
}

template <class Dist>
void ShapeImage::Paint(vec2 boundsMin, vec2 boundsMax, vec4 color, Dist dist) {
  int x0 = std::max(0, static_cast<int>(std::floor(boundsMin.x - 1.0f)));
  int y0 = std::max(0, static_cast<int>(std::floor(boundsMin.y - 1.0f)));
  int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(boundsMax.x + 1.0f)));
  int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(boundsMax.y + 1.0f)));
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      float d = dist(vec2(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f));
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      float sa = cover * color.a;
      if (sa <= 0.0f) continue;
      BlendOver(&rgba_[(static_cast<size_t>(j) * width_ + i) * 4], color, sa);
    }
  }
}

ShapeImage& ShapeImage::FillCircle(vec2 center, float radius, vec4 color) {
  Paint(center - radius, center + radius, color, [&](vec2 p) { return glm::length(p - center) - radius; });
  return *this;
}

ShapeImage& ShapeImage::Ring(vec2 center, float radius, float thickness, vec4 color) {
  float outer = radius + 0.5f * thickness;
  Paint(center - outer, center + outer, color,
        [&](vec2 p) { return std::abs(glm::length(p - center) - radius) - 0.5f * thickness; });
  return *this;
}

ShapeImage& ShapeImage::FillRoundedRect(vec2 min, vec2 max, float cornerRadius, vec4 color) {
  vec2 c = 0.5f * (min + max);
  vec2 half = 0.5f * (max - min);
  float r = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
  Paint(min, max, color, [&](vec2 p) {
    vec2 q = glm::abs(p - c) - half + r;
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
  });
  return *this;
}

ShapeImage& ShapeImage::FillPolygon(const std::vector<vec2>& points, vec4 color) {
  if (points.size() < 3) return *this;
  vec2 lo = points[0], hi = points[0];
  for (vec2 p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // An edge whose box, grown by two pixels, misses a texel is too far from
  // it to set its coverage, which is 0 or 1 beyond half a pixel from every
  // edge: its distance is left out (the crossings still count every edge).
  const std::vector<vec2> boxes = SegmentBoxes(points, true, 2.0f);
  Paint(lo, hi, color, [&](vec2 p) {
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      vec2 a = points[j], b = points[i];
      if (Near(p, boxes, i)) d = std::min(d, SegmentDistance(p, a, b));
      if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
    }
    return inside ? -d : d;
  });
  return *this;
}

ShapeImage& ShapeImage::StrokePolyline(const std::vector<vec2>& points, float width, vec4 color) {
  if (points.empty()) return *this;
  float h = 0.5f * width;
  vec2 lo = points[0], hi = points[0];
  for (vec2 p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // A segment whose box, grown by the half width and a margin of two
  // pixels, misses a texel is farther from it than the edge of the stroke's
  // antialiasing: it can only be the nearest where the texel stays
  // uncovered, so leaving it out keeps every byte.
  const std::vector<vec2> boxes = SegmentBoxes(points, false, h + 2.0f);
  Paint(lo - h, hi + h, color, [&](vec2 p) {
    float d = glm::length(p - points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
      if (Near(p, boxes, i)) d = std::min(d, SegmentDistance(p, points[i - 1], points[i]));
    }
    return d - h;
  });
  return *this;
}

std::shared_ptr<Texture2D> ShapeImage::ToTexture(bool mipmaps) const {
  return std::make_shared<Texture2D>(width_, height_, rgba_.data(), TextureFilter::Linear, TextureWrap::Clamp, mipmaps);
}

ShapeImage ShapeImage::Circle(int size) {
  ShapeImage img(size, size);
  float s = static_cast<float>(size);
  return img.FillCircle(vec2(0.5f * s), 0.5f * s - 1.0f);
}

ShapeImage ShapeImage::RingShape(int size, float thickness) {
  ShapeImage img(size, size);
  float outer = 0.5f * static_cast<float>(size) - 1.0f;
  float t = std::clamp(thickness, 0.0f, 1.0f) * outer;
  return img.Ring(vec2(0.5f * static_cast<float>(size)), outer - 0.5f * t, t);
}

ShapeImage ShapeImage::RoundedRect(int width, int height, float radius) {
  ShapeImage img(width, height);
  return img.FillRoundedRect(vec2(1.0f), vec2(static_cast<float>(width), static_cast<float>(height)) - 1.0f, radius);
}

ShapeImage ShapeImage::Arrow(int size) {
  ShapeImage img(size, size);
  float s = static_cast<float>(size);
  return img.FillPolygon({{0.5f * s, s - 2.0f}, {0.08f * s, 0.2f * s}, {0.5f * s, 0.38f * s}, {0.92f * s, 0.2f * s}});
}

ShapeImage ShapeImage::Tick(int size) {
  ShapeImage img(size, size);
  float s = static_cast<float>(size);
  return img.StrokePolyline({{0.18f * s, 0.52f * s}, {0.4f * s, 0.28f * s}, {0.82f * s, 0.74f * s}}, 0.14f * s);
}

}  // namespace sb::platform
