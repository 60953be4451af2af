#pragma once
// LineRenderer: a polyline of points drawn as a flat band `width` world units
// wide, in the xy plane at the points' z. Zone outlines (closed loops) and
// hint strokes (open, many short segments) are its main users.
//
// Geometry, rebuilt when the points or the look change:
//   - each segment is a quad of the half width plus one pixel of feather on
//     each side; the shader fades the outer pixel, so edges are smooth
//     without multisampling;
//   - at an inner point, turns up to 120 degrees get a mitred join (the two
//     quads share their corners); sharper turns get a round join on the
//     outer side and the inner corner clamped to the shorter segment;
//   - open lines end in half discs (roundCaps) or square cuts; a closed loop
//     joins its last point to its first.
// A line with one point (or all points equal) draws a dot when roundCaps.
// Overlaps are limited to the inner side of sharp turns, where a translucent
// line shows slightly denser.
//
// Colour: the vertex colour `color` times the material's "_Color" (the
// built-in shaders/line_default.glsl when no material is set).

#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/renderable.h"
#include "shared/math.h"

namespace sb::platform {

class LineRenderer : public ComponentOf<LineRenderer, Renderable> {
 public:
  /// Width of the band, world units (local units when !useWorldSpace).
  float width = 0.1f;
  /// Join the last point to the first.
  bool loop = false;
  /// Points are world coordinates (true) or local to the node (false).
  bool useWorldSpace = true;
  bool roundCaps = true;
  /// Tint, RGBA 0..1, times the material's "_Color".
  vec4 color{1.0f};

  LineRenderer() = default;
  LineRenderer(const LineRenderer& other);

  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Resizes the point list (new points at the origin).
  void SetPositionCount(int count);
  /// Replaces the point list (its length becomes the point count).
  void SetPositions(const std::vector<vec3>& points);
  /// Moves point `index` (0 <= index < positionCount(); others are ignored).
  void SetPosition(int index, vec3 point);
  vec3 GetPosition(int index) const { return positions_[static_cast<size_t>(index)]; }
  const std::vector<vec3>& positions() const { return positions_; }

  void Draw(RenderContext& ctx) override;

  /// The band's triangles for a feather of `feather` units (for tests and
  /// Draw): positions, and per vertex (along, across / half width).
  static void BuildGeometry(const std::vector<vec3>& points, float width, bool loop, bool roundCaps, float feather,
                            std::vector<vec3>* vertices, std::vector<vec2>* uvs, std::vector<int>* triangles);

 private:
  std::vector<vec3> positions_;
  bool dirty_ = true;
  // The look the mesh was built for.
  float builtWidth_ = -1.0f;
  float builtFeather_ = -1.0f;
  bool builtLoop_ = false;
  bool builtCaps_ = false;
  vec4 builtColor_{-1.0f};
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace sb::platform
