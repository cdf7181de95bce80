// The square cell grid over the global model: which facets a height query
// at a point has to look at, highest first.
#include <algorithm>
#include <cmath>

#include "grid_scan.h"
#include "mesh/mesh_prepare.h"
#include "mesh/plan_geometry.h"

namespace zor::mesh {

namespace {

// More cells than this is a grid no machine could hold: out of memory.
constexpr double kMaxCells = 1e8;

// Where one facet lies: its cells [i0, i1) x [j0, j1) and its top.
struct FacetSpan {
  int i0, i1, j0, j1;
  double top;
};

// Frees what BuildCellGrid made, however far it got.
void DropGrid(MachiningState& s) {
  FreeCellGrid(s);
  FreeFacetTables(s);
}

// trunc((v - origin) / cell), clamped to [0, limit] before it is converted.
int CellIndex(double v, double origin, double cell, int limit) {
  const double a = std::trunc((v - origin) / cell);
  return a > 0.0 ? (a < limit ? static_cast<int>(a) : limit) : 0;
}

// Perimeter-weighted mean of the edge midpoints (the first vertex for a
// facet without perimeter).
MeshPoint Centroid(const MeshPoint* V, int k) {
  double sx = 0.0, sy = 0.0, sz = 0.0, perimeter = 0.0;
  for (int i = 0; i < k; ++i) {
    const MeshPoint& a = V[i];
    const MeshPoint& b = V[i + 1 < k ? i + 1 : 0];
    const double len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    sx += len * 0.5 * (a.x + b.x);
    sy += len * 0.5 * (a.y + b.y);
    sz += len * 0.5 * (a.z + b.z);
    perimeter += len;
  }
  if (perimeter < kTinyLength) return k > 0 ? V[0] : MeshPoint{0.0, 0.0, 0.0};
  return MeshPoint{sx / perimeter, sy / perimeter, sz / perimeter};
}

// Allocates the column vector and every column of empty cells.
bool AllocateCells(MachiningState& s, int columns, int rows) {
  if (columns < 1) return true;
  s.Cells = static_cast<GridCell**>(MeshAlloc(sizeof(GridCell*) * static_cast<std::size_t>(columns)));
  if (!s.Cells) return false;
  std::fill(s.Cells, s.Cells + columns, nullptr);
  s.CellColumns = columns;
  for (int i = 0; i < columns; ++i) {
    s.Cells[i] = detail::AllocBlock<GridCell>(rows);
    if (!s.Cells[i]) return false;
    std::fill(s.Cells[i], s.Cells[i] + rows, GridCell{});
  }
  return true;
}

// Room in FacetPoints for the largest facet, so that no facet is left out
// of the grid for want of it.
bool RoomForFacets(MachiningState& s) {
  int largest = 0;
  for (int m = 0; m < s.Model.MeshCount; ++m) {
    const SurfaceMesh& mesh = *s.Model.Meshes[m];
    for (int f = 0; f < mesh.FacetCount; ++f)
      if (mesh.Facets && mesh.Facets[f]) largest = std::max(largest, mesh.Facets[f]->count);
  }
  return largest <= s.FacetPoints.count || PointArrayResize(s.FacetPoints, largest) == 0;
}

// The centroids of every facet and where each facet lies; spans is
// indexed by the model's running facet number (first[m] + f).
bool MeasureFacets(MachiningState& s, const int* first, FacetSpan* spans) {
  const EntMeshes& model = s.Model;
  if (!RoomForFacets(s)) return false;
  s.FacetCentroid = detail::AllocBlock<MeshPoint*>(model.MeshCount);
  s.FacetBox = detail::AllocBlock<FacetPlanBox*>(model.MeshCount);
  if (!s.FacetCentroid || !s.FacetBox) return false;
  std::fill(s.FacetCentroid, s.FacetCentroid + model.MeshCount, nullptr);
  std::fill(s.FacetBox, s.FacetBox + model.MeshCount, nullptr);
  s.CentroidMeshes = model.MeshCount;
  for (int m = 0; m < model.MeshCount; ++m) {
    const SurfaceMesh& mesh = *model.Meshes[m];
    s.FacetCentroid[m] = detail::AllocBlock<MeshPoint>(mesh.FacetCount);
    s.FacetBox[m] = detail::AllocBlock<FacetPlanBox>(mesh.FacetCount);
    if ((!s.FacetCentroid[m] || !s.FacetBox[m]) && mesh.FacetCount > 0) return false;
    for (int f = 0; f < mesh.FacetCount; ++f) {
      const int k = GatherFacet(mesh, f, s.FacetPoints);
      const MeshPoint* V = s.FacetPoints.data;
      s.FacetCentroid[m][f] = Centroid(V, k);
      FacetSpan& span = spans[first[m] + f];
      span = FacetSpan{0, 0, 0, 0, -1e12};
      // A facet that cannot be read has an inverted box: no query meets it.
      FacetPlanBox& box = s.FacetBox[m][f];
      box = FacetPlanBox{1e12, -1e12, 1e12, -1e12};
      if (k < 1) continue;
      box = FacetPlanBox{V[0].x, V[0].x, V[0].y, V[0].y};
      for (int i = 0; i < k; ++i) {
        box.xmin = std::fmin(box.xmin, V[i].x);
        box.xmax = std::fmax(box.xmax, V[i].x);
        box.ymin = std::fmin(box.ymin, V[i].y);
        box.ymax = std::fmax(box.ymax, V[i].y);
        span.top = std::fmax(span.top, V[i].z);
      }
      // A box ending on a cell boundary is in the next cell too.
      span.i0 = CellIndex(box.xmin, s.GridOrigin.x, s.CellSize, s.Columns);
      span.i1 = std::min(CellIndex(box.xmax, s.GridOrigin.x, s.CellSize, s.Columns) + 1, s.Columns);
      span.j0 = CellIndex(box.ymin, s.GridOrigin.y, s.CellSize, s.Rows);
      span.j1 = std::min(CellIndex(box.ymax, s.GridOrigin.y, s.CellSize, s.Rows) + 1, s.Rows);
    }
  }
  return true;
}

// Enters every facet in the cells it overlaps and orders each cell by
// facet top, highest first.
bool FillCells(MachiningState& s, const int* first, const FacetSpan* spans) {
  const EntMeshes& model = s.Model;
  for (int pass = 0; pass < 2; ++pass) {
    for (int m = 0; m < model.MeshCount; ++m) {
      for (int f = 0; f < model.Meshes[m]->FacetCount; ++f) {
        const FacetSpan& span = spans[first[m] + f];
        for (int i = span.i0; i < span.i1; ++i)
          for (int j = span.j0; j < span.j1; ++j) {
            GridCell& cell = s.Cells[i][j];
            if (pass == 0)
              ++cell.count;
            else
              cell.refs[cell.count++] = FacetRef{m, f};
          }
      }
    }
    if (pass == 1) break;
    // Room for each cell's references; the counts restart for the filling.
    for (int i = 0; i < s.Columns; ++i)
      for (int j = 0; j < s.Rows; ++j) {
        GridCell& cell = s.Cells[i][j];
        if (cell.count == 0) continue;
        cell.refs = detail::AllocBlock<FacetRef>(cell.count);
        if (!cell.refs) return false;
        cell.count = 0;
      }
  }
  for (int i = 0; i < s.Columns; ++i)
    for (int j = 0; j < s.Rows; ++j) {
      GridCell& cell = s.Cells[i][j];
      std::sort(cell.refs, cell.refs + cell.count, [&](const FacetRef& a, const FacetRef& b) {
        return spans[first[a.mesh] + a.facet].top > spans[first[b.mesh] + b.facet].top;
      });
    }
  return true;
}

// The grid's shape; false when it would be too large to hold.
bool GridShape(MachiningState& s, const MeshPoint& boxMin, const MeshPoint& boxMax, double cellSize) {
  s.CellSize = cellSize;
  s.GridOrigin = MeshPoint{boxMin.x - cellSize, boxMin.y - cellSize, boxMin.z};
  s.GridFar = MeshPoint{boxMax.x + cellSize, boxMax.y + cellSize, boxMax.z};
  const double cols = std::ceil((s.GridFar.x - s.GridOrigin.x) / cellSize) + 2.0;
  const double rows = std::ceil((s.GridFar.y - s.GridOrigin.y) / cellSize) + 2.0;
  // A box without surfaces is inverted: a grid without cells.
  s.Columns = cols >= 1.0 && rows >= 1.0 && cols <= kMaxCells ? static_cast<int>(cols) : 0;
  s.Rows = cols >= 1.0 && rows >= 1.0 && rows <= kMaxCells ? static_cast<int>(rows) : 0;
  if (!(cellSize > 0.0)) return false;
  if (cols < 1.0 || rows < 1.0) return true;
  return cols <= kMaxCells && rows <= kMaxCells && cols * rows <= kMaxCells;
}

}  // namespace

int BuildCellGrid(MeshPoint boxMin, MeshPoint boxMax, MeshPoint* origin, MeshPoint* far, double cellSize,
                  int* columns, int* rows) {
  MachiningState& s = MeshMachining();
  DropGrid(s);
  const bool shaped = GridShape(s, boxMin, boxMax, cellSize);
  *origin = s.GridOrigin;
  *far = s.GridFar;
  *columns = s.Columns;
  *rows = s.Rows;
  if (!shaped) return 0;
  const EntMeshes& model = s.Model;
  int* first = detail::AllocBlock<int>(model.MeshCount + 1);
  if (!first) return 0;
  first[0] = 0;
  for (int m = 0; m < model.MeshCount; ++m) first[m + 1] = first[m] + model.Meshes[m]->FacetCount;
  FacetSpan* spans = detail::AllocBlock<FacetSpan>(first[model.MeshCount]);
  const bool built = spans && AllocateCells(s, s.Columns, s.Rows) && MeasureFacets(s, first, spans) &&
                     FillCells(s, first, spans);
  std::free(spans);
  std::free(first);
  if (!built) {
    DropGrid(s);
    return 0;
  }
  return 1;
}

}  // namespace zor::mesh
