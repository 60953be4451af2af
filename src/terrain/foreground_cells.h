#pragma once
// Where the terrain is drawn, cell by cell. The terrain quad is cut into
// square cells of kCellTexels x kCellTexels sand texels, and each cell is
// sorted by what the foreground shader (terrain_foreground.glsl) would draw
// on every pixel of it, from the sand and rock fields' CPU copies:
//   Sky       nothing: both fields at most -margin all over the cell (the
//             shader discards every fragment);
//   DeepSand  the sand tile alone: the sand beyond the rim and the lit face
//             all over the cell and the rock at most -margin;
//   DeepRock  the rock tile alone: the rock beyond its bevel all over;
//   Edge      anything else: the whole shader.
// "All over the cell" means every texel that the shader's bilinear read of
// any point of the cell can touch, with a texel more on every side and one
// byte of slack on every threshold. The margin stands for the shader's
// anti-aliasing width (about one pixel in world units); the cells hold as
// long as a pixel's width is within it.
//
// Carving only ever takes sand away, so a Sky cell stays sky and an Edge
// cell stays a cell that may hold a surface; a DeepSand cell that a carve
// can reach becomes an Edge cell. The rock is never carved.
//
// ForegroundCells (on the terrain quad's node) draws the Edge cells with the
// quad's foreground material (in place of the whole quad) and the deep cells
// with the interior material (terrain_interior.glsl) on a child node; the
// sky cells are not drawn at all. Until the store's copies are filled, and
// whenever a pixel is wider than the margin, the whole quad is drawn with
// the foreground material as before.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sb::terrain {

enum class CellKind : uint8_t { Sky, Edge, DeepSand, DeepRock };

/// One field's texels (as SDF_ReadWrite keeps them: texel (i, j) at
/// i + j * width, the distance byte in the low byte).
struct FieldTexels {
  const uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
};

/// The cells of the quad: columns x rows, cell (c, r) at c + r * columns,
/// each cellTexels x cellTexels texels of the sand field (the last column
/// and row may be narrower).
struct CellGrid {
  int columns = 0;
  int rows = 0;
  int cellTexels = 0;
  int sandWidth = 0;
  int sandHeight = 0;
  std::vector<CellKind> kinds;

  CellKind at(int c, int r) const { return kinds[static_cast<size_t>(c + r * columns)]; }
  /// Every DeepSand cell whose texels the carve of `rect` (sand texels) can
  /// change becomes Edge; true when one did.
  bool Carved(platform::TexelRect rect);
  /// Every DeepSand cell becomes Edge; true when one did.
  bool CarvedEverywhere();
};

inline constexpr int kCellTexels = 8;

/// Sorts the cells of the quad (see the file comment). `range`: the fields'
/// encoding range; `margin`: the largest anti-aliasing width the cells must
/// hold for (world units).
CellGrid ClassifyCells(FieldTexels sand, FieldTexels rock, float range, float margin, int cellTexels = kCellTexels);

/// The Edge cells (`interior` false) or the DeepSand and DeepRock cells
/// (true), as a mesh in the unit square of the terrain quad (x and y from
/// -0.5 to 0.5, as the quad's own mesh): one rectangle per run of
/// neighbouring cells of one kind in a row, with uv.x 0 for DeepSand and 1
/// for DeepRock (the interior shader's tile). Cells meet on the same corner
/// values, so the two meshes cover the cells they hold without gaps.
/// Only the rows [rowLo, rowHi) of cells go in (all by default).
void CellMesh(const CellGrid& grid, bool interior, platform::Mesh* mesh, int rowLo = 0, int rowHi = 1 << 30);

class ForegroundCells : public platform::ComponentOf<ForegroundCells> {
 public:
  // Authored links and values (set by the scene builder).
  /// The terrain quad's filter; its mesh is the whole quad or the Edge cells.
  platform::MeshFilter* quadFilter = nullptr;
  /// The whole quad's mesh.
  std::shared_ptr<platform::Mesh> wholeQuad;
  /// The child node that draws the deep cells with the interior material.
  platform::Node* interiorNode = nullptr;
  /// The largest anti-aliasing width the cells hold for, world units.
  float margin = 0.1f;

  /// The whole quad again (at a reset, until the fields are read back).
  void ShowWhole();
  /// Sorts the cells from the fields and draws by cell from now on.
  void Build(FieldTexels sand, FieldTexels rock, float range);
  /// A carve of the sand over `rect` (sand texels).
  void Carved(platform::TexelRect rect);
  /// A carve that may have reached any texel.
  void CarvedEverywhere();
  /// Draws the whole quad while a pixel is wider than the margin; keeps the
  /// meshes to the rows of cells near the view (the Descent shaft is four
  /// screens tall: the driver would set up the triangles of all of them).
  void Update() override;
  void OnCloned(const platform::CloneMap& map) override;

  const CellGrid& grid() const { return grid_; }
  bool drawingCells() const { return haveCells_ && pixelsFit_; }

 private:
  void RebuildMeshes();
  void Apply();
  /// The shader's anti-aliasing width (the length of fwidth of the world
  /// position) on this frame's screen, or a large value without a camera.
  float PixelWidth() const;
  /// The rows of cells on this frame's screen, [*lo, *hi); false without a
  /// camera.
  bool RowsInView(int* lo, int* hi) const;
  /// Moves the meshes' rows with the view; true when they changed.
  bool FollowView();

  CellGrid grid_;
  bool haveCells_ = false;
  bool pixelsFit_ = true;
  // The rows of cells in the meshes: those in view and half a view more
  // above and below, made again when the view leaves them.
  static constexpr int kAllRows = 1 << 30;
  int meshRowLo_ = 0;
  int meshRowHi_ = kAllRows;
  std::shared_ptr<platform::Mesh> edgeMesh_ = std::make_shared<platform::Mesh>();
  std::shared_ptr<platform::Mesh> interiorMesh_ = std::make_shared<platform::Mesh>();
};

}  // namespace sb::terrain
