#pragma once
// Shape lists: the boxes, circles and polygons that the field-drawing shaders
// (content/shaders/sdf_init.glsl) turn into a signed distance field. There is
// one list per operation: Plus adds material, Minus removes it.
//
// Packing (all in level coordinates, world units):
//   box     (cx, cy, hx, hy): centre and half width / half height, axis-aligned
//   circle  (cx, cy, hx, hy): centre and half extents (a circle when hx = hy,
//           otherwise an axis-aligned ellipse)
//   polygon points (x, y, z, 0), polygon k taking polyLengths[k] points from
//           the running offset (sum of the earlier lengths), no gaps
// Capacities per operation: 20 boxes, 20 circles, 20 polygons, 500 polygon
// points. The arrays are always full length and zero beyond the counts,
// because the shaders read fixed-size arrays (sent as data textures).
//
// The terrain init pass fills both lists from a level's "Sand" or "Rock"
// group (BuildShapeLists); the iris fills a Minus list with its holes
// directly (AddCircle / AddPolygon) and sends it with SetMinusParameters.

#include <span>
#include <string>
#include <vector>

#include "level/level_tree.h"
#include "platform/gpu/material.h"
#include "shared/math.h"

namespace sb::terrain {

/// Shapes of one kind per operation.
inline constexpr int kMaxShapes = 20;
/// Polygon points per operation, all polygons together.
inline constexpr int kMaxPolygonPoints = 500;

/// The shapes of one operation, in the layout of the shader parameters.
struct ShapeList {
  std::vector<vec4> boxes = std::vector<vec4>(kMaxShapes, vec4(0.0f));
  std::vector<vec4> circles = std::vector<vec4>(kMaxShapes, vec4(0.0f));
  /// Point count of each polygon, stored as a float.
  std::vector<float> polyLengths = std::vector<float>(kMaxShapes, 0.0f);
  std::vector<vec4> polyPoints = std::vector<vec4>(kMaxPolygonPoints, vec4(0.0f));
  int nbBox = 0;
  int nbCircle = 0;
  int nbPoly = 0;
  /// Points used so far: where the next polygon's points start.
  int nbPoints = 0;

  /// Appends a box element; false (nothing added) when 20 boxes are listed.
  bool AddBox(vec4 element);
  /// Appends a circle element; false when 20 circles are listed.
  bool AddCircle(vec4 element);
  /// Appends a polygon (points already in level coordinates, z kept); false,
  /// and nothing added, when 20 polygons are listed or its points do not fit
  /// in what is left of the 500. A polygon of 0 points takes an entry.
  bool AddPolygon(std::span<const vec3> points);
};

/// Both operations of one field.
struct ShapeLists {
  ShapeList plus;
  ShapeList minus;
  /// One line per element that was left out (over capacity, or a polygon
  /// without its outline), naming the level, group and element.
  std::vector<std::string> problems;
};

/// The lists of the blocks of `category` among the children of the direct
/// child of `root` named `groupName` ("Sand" or "Rock"), in child order.
/// A child is taken when its own active flag is on and it carries a
/// BuildingBlock of that category: Box and Circle by level position and half
/// local scale, Polygon by its outline brought to level coordinates,
/// Composite by path 0 of its outline likewise; Line is ignored. A missing
/// root or group gives empty lists.
ShapeLists BuildShapeLists(const level::LevelNode* root, std::string_view groupName,
                           level::BuildingBlock::Category category);

/// Sets "_nbBoxPlus", "_boxPlusTrans", "_nbCirclePlus", "_circlePlusTrans",
/// "_nbPolyPlus", "_polyPlusLength", "_polyPlusPoints" on `mat`, in this order.
void SetPlusParameters(platform::Material& mat, const ShapeList& list);
/// The same for the Minus parameters ("_nbBoxMinus" ... "_polyMinusPoints").
void SetMinusParameters(platform::Material& mat, const ShapeList& list);

}  // namespace sb::terrain
