#include "terrain/foreground_cells.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/clone_map.h"

namespace sb::terrain {
namespace {

// The distances (world units) beyond which terrain_foreground.glsl draws the
// plain tile: in the sand, the damp rim (smoothstep up to 0.22 * range / 0.5)
// and the lit face (up to 0.07); in the rock, the outline (up to 0.05) and
// the bevel (up to 0.16). Keep them in step with the shader.
float SandPlainFrom(float range) { return std::max(0.22f * std::max(range, 1.0e-4f) / 0.5f, 0.07f); }
constexpr float kRockPlainFrom = 0.16f;

// The distance bytes (decoded as (R / 255 - 0.5) * 2 * range) with a byte of
// slack: the largest byte whose distance is at most d, the smallest whose
// distance is at least d (256 when none is).
int BytesAtMost(float d, float range) { return static_cast<int>(std::floor((d / (2.0f * range) + 0.5f) * 255.0f)) - 1; }
int BytesAtLeast(float d, float range) { return static_cast<int>(std::ceil((d / (2.0f * range) + 0.5f) * 255.0f)) + 1; }

// The lowest and highest distance byte of a field over every cell's texels.
struct Extremes {
  std::vector<uint8_t> lo, hi;  // per cell
};

// The texels [*first, *last] of a field `size` wide that a bilinear read of
// quad coordinates in [u0, u1] touches, with one more on each side.
void TexelSpan(float u0, float u1, int size, int* first, int* last) {
  const float s = static_cast<float>(size);
  *first = std::clamp(static_cast<int>(std::floor(u0 * s - 0.5f)) - 1, 0, size - 1);
  *last = std::clamp(static_cast<int>(std::floor(u1 * s - 0.5f)) + 2, 0, size - 1);
}

// Quad coordinate of the grid line k (of a grid of cells `cell` texels wide
// over `size` texels): the same value for every mesh and every cell.
float GridLine(int k, int cell, int size) {
  return static_cast<float>(std::min(k * cell, size)) / static_cast<float>(size);
}

Extremes FieldExtremes(FieldTexels field, const CellGrid& grid) {
  Extremes out;
  const size_t cells = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  out.lo.assign(cells, 0);
  out.hi.assign(cells, 0);
  if (field.data == nullptr || field.width <= 0 || field.height <= 0) return out;
  // First along the rows: per texel row, the extremes over each column's span.
  std::vector<int> x0(grid.columns), x1(grid.columns);
  for (int c = 0; c < grid.columns; ++c) {
    TexelSpan(GridLine(c, grid.cellTexels, grid.sandWidth), GridLine(c + 1, grid.cellTexels, grid.sandWidth),
              field.width, &x0[c], &x1[c]);
  }
  std::vector<uint8_t> rowLo(static_cast<size_t>(field.height) * grid.columns);
  std::vector<uint8_t> rowHi(rowLo.size());
  for (int j = 0; j < field.height; ++j) {
    const uint32_t* row = field.data + static_cast<size_t>(j) * field.width;
    for (int c = 0; c < grid.columns; ++c) {
      uint8_t lo = 255, hi = 0;
      for (int i = x0[c]; i <= x1[c]; ++i) {
        const uint8_t r = static_cast<uint8_t>(row[i] & 0xFFu);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
      }
      rowLo[static_cast<size_t>(j) * grid.columns + c] = lo;
      rowHi[static_cast<size_t>(j) * grid.columns + c] = hi;
    }
  }
  // Then down the columns, over each row's span.
  for (int r = 0; r < grid.rows; ++r) {
    int y0 = 0, y1 = 0;
    TexelSpan(GridLine(r, grid.cellTexels, grid.sandHeight), GridLine(r + 1, grid.cellTexels, grid.sandHeight),
              field.height, &y0, &y1);
    for (int c = 0; c < grid.columns; ++c) {
      uint8_t lo = 255, hi = 0;
      for (int j = y0; j <= y1; ++j) {
        lo = std::min(lo, rowLo[static_cast<size_t>(j) * grid.columns + c]);
        hi = std::max(hi, rowHi[static_cast<size_t>(j) * grid.columns + c]);
      }
      out.lo[static_cast<size_t>(c + r * grid.columns)] = lo;
      out.hi[static_cast<size_t>(c + r * grid.columns)] = hi;
    }
  }
  return out;
}

}  // namespace

bool CellGrid::Carved(platform::TexelRect rect) {
  if (rect.width <= 0 || rect.height <= 0 || cellTexels <= 0) return false;
  // A cell's bilinear reads touch the texels from 2 before its first to 1
  // after its last; the range below takes a cell more on each side.
  const int cLo = std::max(0, (std::max(rect.x, 0) - 2) / cellTexels - 1);
  const int cHi = std::min(columns - 1, (rect.x + rect.width + 2) / cellTexels);
  const int rLo = std::max(0, (std::max(rect.y, 0) - 2) / cellTexels - 1);
  const int rHi = std::min(rows - 1, (rect.y + rect.height + 2) / cellTexels);
  bool changed = false;
  for (int r = rLo; r <= rHi; ++r) {
    for (int c = cLo; c <= cHi; ++c) {
      CellKind& k = kinds[static_cast<size_t>(c + r * columns)];
      if (k == CellKind::DeepSand) {
        k = CellKind::Edge;
        changed = true;
      }
    }
  }
  return changed;
}

bool CellGrid::CarvedEverywhere() {
  bool changed = false;
  for (CellKind& k : kinds) {
    if (k == CellKind::DeepSand) {
      k = CellKind::Edge;
      changed = true;
    }
  }
  return changed;
}

CellGrid ClassifyCells(FieldTexels sand, FieldTexels rock, float range, float margin, int cellTexels) {
  CellGrid grid;
  if (sand.data == nullptr || sand.width <= 0 || sand.height <= 0 || cellTexels <= 0) return grid;
  grid.cellTexels = cellTexels;
  grid.sandWidth = sand.width;
  grid.sandHeight = sand.height;
  grid.columns = (sand.width + cellTexels - 1) / cellTexels;
  grid.rows = (sand.height + cellTexels - 1) / cellTexels;
  grid.kinds.assign(static_cast<size_t>(grid.columns) * grid.rows, CellKind::Edge);
  if (!(range > 0.0f) || !(margin >= 0.0f)) return grid;  // every cell an edge: the whole shader
  const Extremes s = FieldExtremes(sand, grid);
  const Extremes k = FieldExtremes(rock, grid);
  const bool haveRock = rock.data != nullptr && rock.width > 0 && rock.height > 0;
  const int outside = BytesAtMost(-margin, range);
  const int sandPlain = BytesAtLeast(std::max(SandPlainFrom(range), margin), range);
  const int rockPlain = BytesAtLeast(std::max(kRockPlainFrom, margin), range);
  for (size_t n = 0; n < grid.kinds.size(); ++n) {
    // Without a rock field the shader reads none (zero) and draws the whole
    // quad's worth: only edges then.
    if (!haveRock) break;
    const bool rockOut = k.hi[n] <= outside;
    if (s.hi[n] <= outside && rockOut) {
      grid.kinds[n] = CellKind::Sky;
    } else if (s.lo[n] >= sandPlain && rockOut) {
      grid.kinds[n] = CellKind::DeepSand;
    } else if (k.lo[n] >= rockPlain) {
      grid.kinds[n] = CellKind::DeepRock;
    }
  }
  return grid;
}

void CellMesh(const CellGrid& grid, bool interior, platform::Mesh* mesh, int rowLo, int rowHi) {
  std::vector<vec3> vertices;
  std::vector<vec2> uvs;
  std::vector<int> triangles;
  auto take = [&](CellKind k) {
    return interior ? (k == CellKind::DeepSand || k == CellKind::DeepRock) : k == CellKind::Edge;
  };
  for (int r = std::max(rowLo, 0); r < std::min(rowHi, grid.rows); ++r) {
    const float y0 = GridLine(r, grid.cellTexels, grid.sandHeight) - 0.5f;
    const float y1 = GridLine(r + 1, grid.cellTexels, grid.sandHeight) - 0.5f;
    for (int c = 0; c < grid.columns;) {
      const CellKind kind = grid.at(c, r);
      if (!take(kind)) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < grid.columns && grid.at(end, r) == kind) ++end;
      const float x0 = GridLine(c, grid.cellTexels, grid.sandWidth) - 0.5f;
      const float x1 = GridLine(end, grid.cellTexels, grid.sandWidth) - 0.5f;
      const int base = static_cast<int>(vertices.size());
      vertices.insert(vertices.end(), {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}});
      const float tile = kind == CellKind::DeepRock ? 1.0f : 0.0f;
      uvs.insert(uvs.end(), 4, vec2(tile, 0.0f));
      triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      c = end;
    }
  }
  mesh->SetVertices(vertices);
  mesh->SetNormals({});
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
}

void ForegroundCells::ShowWhole() {
  haveCells_ = false;
  grid_ = CellGrid();
  Apply();
}

void ForegroundCells::Build(FieldTexels sand, FieldTexels rock, float range) {
  grid_ = ClassifyCells(sand, rock, range, margin);
  haveCells_ = !grid_.kinds.empty();
  meshRowLo_ = meshRowHi_ = 0;  // none yet: the view's rows
  FollowView();
  RebuildMeshes();
  Apply();
}

void ForegroundCells::Carved(platform::TexelRect rect) {
  if (haveCells_ && grid_.Carved(rect)) RebuildMeshes();
}

void ForegroundCells::CarvedEverywhere() {
  if (haveCells_ && grid_.CarvedEverywhere()) RebuildMeshes();
}

void ForegroundCells::Update() {
  const bool fit = PixelWidth() <= margin;
  if (fit != pixelsFit_) {
    pixelsFit_ = fit;
    Apply();
  }
  if (haveCells_ && FollowView()) RebuildMeshes();
}

bool ForegroundCells::FollowView() {
  int lo = 0, hi = 0;
  if (!RowsInView(&lo, &hi)) {
    const bool changed = meshRowLo_ != 0 || meshRowHi_ != kAllRows;
    meshRowLo_ = 0;
    meshRowHi_ = kAllRows;
    return changed;
  }
  // The camera may still move in this frame after this runs (at most a
  // fraction of a unit): the meshes are made again while a quarter of a
  // view is left above and below, and then hold half a view more.
  const int quarter = (hi - lo + 3) / 4;
  if (lo - quarter >= meshRowLo_ && hi + quarter <= meshRowHi_) return false;
  meshRowLo_ = lo - 2 * quarter;
  meshRowHi_ = hi + 2 * quarter;
  return true;
}

bool ForegroundCells::RowsInView(int* lo, int* hi) const {
  platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr || grid_.rows <= 0 || grid_.sandHeight <= 0) return false;
  const float depth = node().WorldPosition().z - cam->node().WorldPosition().z;
  const float height = static_cast<float>(engine().screen().height);
  const float bottom = cam->ScreenToWorldPoint(vec3(0.0f, 0.0f, depth)).y;
  const float top = cam->ScreenToWorldPoint(vec3(0.0f, height, depth)).y;
  // Rows of cells from the quad's bottom edge (the quad's node: centre and
  // scale), with a row more on each side.
  const float scale = node().localScale.y;
  const float origin = node().WorldPosition().y - scale * 0.5f;
  const float rowsPerUnit = static_cast<float>(grid_.sandHeight) / static_cast<float>(grid_.cellTexels) / scale;
  const float a = (std::min(bottom, top) - origin) * rowsPerUnit;
  const float b = (std::max(bottom, top) - origin) * rowsPerUnit;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  *lo = static_cast<int>(std::floor(std::clamp(a, -1.0f, static_cast<float>(grid_.rows)))) - 1;
  *hi = static_cast<int>(std::ceil(std::clamp(b, 0.0f, static_cast<float>(grid_.rows) + 1.0f))) + 1;
  return true;
}

void ForegroundCells::OnCloned(const platform::CloneMap& map) {
  quadFilter = map.Map(quadFilter);
  interiorNode = map.Map(interiorNode);
  // The copy draws its own meshes.
  edgeMesh_ = std::make_shared<platform::Mesh>();
  interiorMesh_ = std::make_shared<platform::Mesh>();
  RebuildMeshes();
}

void ForegroundCells::RebuildMeshes() {
  CellMesh(grid_, false, edgeMesh_.get(), meshRowLo_, meshRowHi_);
  CellMesh(grid_, true, interiorMesh_.get(), meshRowLo_, meshRowHi_);
}

void ForegroundCells::Apply() {
  const bool cells = drawingCells();
  if (quadFilter) quadFilter->mesh = cells ? edgeMesh_ : wholeQuad;
  if (interiorNode) {
    if (auto* filter = interiorNode->GetComponent<platform::MeshFilter>()) filter->mesh = interiorMesh_;
    if (interiorNode->activeSelf() != cells) interiorNode->SetActive(cells);
  }
}

float ForegroundCells::PixelWidth() const {
  platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr) return 1.0e9f;
  // The world distances of one pixel across and one up on the quad's plane;
  // fwidth of the world position is their sum per axis.
  const float depth = node().WorldPosition().z - cam->node().WorldPosition().z;
  const vec3 p = cam->ScreenToWorldPoint(vec3(0.0f, 0.0f, depth));
  const vec3 px = cam->ScreenToWorldPoint(vec3(1.0f, 0.0f, depth));
  const vec3 py = cam->ScreenToWorldPoint(vec3(0.0f, 1.0f, depth));
  const float wx = std::fabs(px.x - p.x) + std::fabs(py.x - p.x);
  const float wy = std::fabs(px.y - p.y) + std::fabs(py.y - p.y);
  // A world drawn at a smaller scale has larger pixels (with a little more
  // for the rounding of its target's size).
  const platform::Renderer* renderer = engine().renderer();
  const float scale = renderer ? std::clamp(renderer->worldScale(), 0.01f, 1.0f) : 1.0f;
  const float width = std::sqrt(wx * wx + wy * wy) / scale * 1.05f;
  return std::isfinite(width) ? width : 1.0e9f;
}

}  // namespace sb::terrain
