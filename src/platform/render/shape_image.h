#pragma once
// ShapeImage: pictures drawn from shapes in CPU memory, for sprites and icons
// that need no image file (eyes, dots, arrows, ticks, buttons). Every shape
// is antialiased over one pixel from its exact distance and painted over
// what is already there (straight alpha, "over" compositing).
//
// Coordinates are pixels from the bottom-left corner of the image (pixel
// (i, j) covers [i, i + 1] x [j, j + 1]); colours are RGBA in 0..1. Texels
// start transparent white, so that the colour of a shape's edge does not
// darken when the texture is filtered.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/texture.h"
#include "shared/math.h"

namespace sb::platform {

class ShapeImage {
 public:
  ShapeImage(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  /// RGBA bytes, row 0 at the bottom (as Texture2D takes them).
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  /// The texel (i, j) as RGBA in 0..1.
  vec4 At(int i, int j) const;

  ShapeImage& FillCircle(vec2 center, float radius, vec4 color = vec4(1.0f));
  /// A ring whose middle runs on `radius`, `thickness` pixels wide.
  ShapeImage& Ring(vec2 center, float radius, float thickness, vec4 color = vec4(1.0f));
  ShapeImage& FillRoundedRect(vec2 min, vec2 max, float cornerRadius, vec4 color = vec4(1.0f));
  /// A simple polygon (either winding).
  ShapeImage& FillPolygon(const std::vector<vec2>& points, vec4 color = vec4(1.0f));
  /// A polyline `width` pixels wide with round ends and joins.
  ShapeImage& StrokePolyline(const std::vector<vec2>& points, float width, vec4 color = vec4(1.0f));

  /// A texture of the image (linear filtering, mipmaps when asked).
  std::shared_ptr<Texture2D> ToTexture(bool mipmaps = true) const;

  // Ready-made white shapes filling an image of `size` pixels square.
  static ShapeImage Circle(int size);
  /// A ring whose thickness is `thickness` of the radius (0..1).
  static ShapeImage RingShape(int size, float thickness);
  /// `width` x `height` with corners of `radius` pixels.
  static ShapeImage RoundedRect(int width, int height, float radius);
  /// An arrow head pointing up (+y), for the end of a stroke.
  static ShapeImage Arrow(int size);
  /// A tick mark.
  static ShapeImage Tick(int size);

 private:
  /// Paints `color` over every pixel with coverage from the signed distance
  /// `dist` (pixels, negative inside) sampled at pixel centres.
  template <class Dist>
  void Paint(vec2 boundsMin, vec2 boundsMax, vec4 color, Dist dist);

  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
};

}  // namespace sb::platform
