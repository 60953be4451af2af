/*
 * Walks one group of a level tree and packs its blocks into fixed-capacity arrays that are then
 * copied into material parameters. BuildShapeLists picks the Plus or Minus list for each block and
 * appends through the Add methods, which refuse a shape that does not fit and leave the counts as
 * they were. A refusal costs only that one element: it becomes a line in the problems list and the
 * walk goes on. The two Set functions send a finished list under the names of its operation.
 */
#include "terrain/shape_lists.h"

#include <cstdio>

namespace sb::terrain {
namespace {

using level::BuildingBlock;
using level::LevelNode;

// Dereferences root without a test, so it may be called only after BuildShapeLists has ruled out a
// null root.
std::string Describe(const level::LevelNode* root, std::string_view groupName, int index,
                     const level::LevelNode& element) {
  std::string level = root->name.empty() ? std::string("(unnamed level)") : root->name;
  return "level \"" + level + "\", \"" + std::string(groupName) + "\" element " + std::to_string(index) + " (\"" +
         element.name + "\")";
}

const char* OperationName(level::BuildingBlock::Operation op) {
  return op == level::BuildingBlock::Operation::Minus ? "Minus" : "Plus";
}

}  // namespace

bool ShapeList::AddBox(vec4 element) {
  if (nbBox >= kMaxShapes) return false;
  boxes[static_cast<size_t>(nbBox++)] = element;
  return true;
}

bool ShapeList::AddCircle(vec4 element) {
  if (nbCircle >= kMaxShapes) return false;
  circles[static_cast<size_t>(nbCircle++)] = element;
  return true;
}

bool ShapeList::AddPolygon(std::span<const vec3> points) {
  // Both limits are tested before anything is written, so a refused polygon leaves no length entry
  // without its points. With 480 points used, a polygon of 25 is refused because only 20 are left,
  // while a later one of 10 still fits.
  if (nbPoly >= kMaxShapes) return false;
  // The cast needs nbPoints to stay at or below kMaxPolygonPoints; a negative difference would
  // turn into a huge unsigned number and let the points run past the array.
  if (points.size() > static_cast<size_t>(kMaxPolygonPoints - nbPoints)) return false;
  polyLengths[static_cast<size_t>(nbPoly++)] = static_cast<float>(points.size());
  for (const vec3& p : points) polyPoints[static_cast<size_t>(nbPoints++)] = vec4(p, 0.0f);
  return true;
}

ShapeLists BuildShapeLists(const level::LevelNode* root, std::string_view groupName,
                           level::BuildingBlock::Category category) {
  ShapeLists out;
  if (root == nullptr) return out;
  const level::LevelNode* group = root->FindChild(groupName);
  if (group == nullptr) return out;
  std::vector<vec3> points;
  for (int index = 0; index < group->ChildCount(); ++index) {
    const level::LevelNode& e = *group->Child(index);
    if (!e.activeSelf || !e.buildingBlock || e.buildingBlock->category != category) continue;
    const level::BuildingBlock& block = *e.buildingBlock;
    // Plus and Minus blocks fill separate lists, so a full Plus list does not stop a Minus block
    // from being added.
    ShapeList& list = block.operation == level::BuildingBlock::Operation::Minus ? out.minus : out.plus;
    auto leftOut = [&](const std::string& why) {
      out.problems.push_back(Describe(root, groupName, index, e) + ": " + why + "; left out");
    };
    switch (block.geometry) {
      case level::BuildingBlock::Geometry::Box:
      case level::BuildingBlock::Geometry::Circle: {
        vec2 pos = e.LevelPosition();
        // Scale is a full size and the shaders take half extents: a local scale of 3 by 2 is
        // stored as 1.5 and 1.
        vec4 element(pos.x, pos.y, e.localScale.x * 0.5f, e.localScale.y * 0.5f);
        bool box = block.geometry == level::BuildingBlock::Geometry::Box;
        if (!(box ? list.AddBox(element) : list.AddCircle(element))) {
          leftOut(std::string("more than 20 ") + OperationName(block.operation) + (box ? " boxes" : " circles"));
        }
        break;
      }
      case level::BuildingBlock::Geometry::Line:
        break;
      case level::BuildingBlock::Geometry::Polygon:
      case level::BuildingBlock::Geometry::Composite: {
        const std::vector<vec2>* outline = nullptr;
        if (block.geometry == level::BuildingBlock::Geometry::Polygon) {
          if (!e.polygon) {
            leftOut("a Polygon block without a polygon outline");
            break;
          }
          // Points into the level node, so the outline is not copied; it is read only within this
          // case.
          outline = &*e.polygon;
        } else {
          // A Composite block without an outline is skipped quietly; with
          // one, only its first path is drawn.
          if (!e.composite || e.composite->empty()) break;
          outline = &e.composite->front();
        }
        mat4 m = e.LevelMatrix();
        points.clear();
        // The w of 1 lets the matrix's translation act on the outline points as well as its
        // rotation and scale.
        for (const vec2& p : *outline) points.push_back(vec3(m * vec4(p.x, p.y, 0.0f, 1.0f)));
        // AddPolygon copies the points into the list, which is why the one scratch vector can be
        // cleared and reused for the next block.
        if (!list.AddPolygon(points)) {
          leftOut(std::string("more than 20 ") + OperationName(block.operation) + " polygons or more than 500 " +
                  OperationName(block.operation) + " polygon points");
        }
        break;
      }
    }
  }
  for (const std::string& p : out.problems) std::fprintf(stderr, "terrain: %s\n", p.c_str());
  return out;
}

// The arrays go out whole; the counts tell which leading entries are in use.
void SetPlusParameters(platform::Material& mat, const ShapeList& list) {
  mat.SetInt("_nbBoxPlus", list.nbBox);
  mat.SetVectorArray("_boxPlusTrans", list.boxes);
  mat.SetInt("_nbCirclePlus", list.nbCircle);
  mat.SetVectorArray("_circlePlusTrans", list.circles);
  mat.SetInt("_nbPolyPlus", list.nbPoly);
  mat.SetFloatArray("_polyPlusLength", list.polyLengths);
  mat.SetVectorArray("_polyPlusPoints", list.polyPoints);
}

void SetMinusParameters(platform::Material& mat, const ShapeList& list) {
  mat.SetInt("_nbBoxMinus", list.nbBox);
  mat.SetVectorArray("_boxMinusTrans", list.boxes);
  mat.SetInt("_nbCircleMinus", list.nbCircle);
  mat.SetVectorArray("_circleMinusTrans", list.circles);
  mat.SetInt("_nbPolyMinus", list.nbPoly);
  mat.SetFloatArray("_polyMinusLength", list.polyLengths);
  mat.SetVectorArray("_polyMinusPoints", list.polyPoints);
}

}  // namespace sb::terrain
