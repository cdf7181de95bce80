// Building the cutter surface grid: the cutter and the cutter grown by the
// allowance, the per-facet plane tables and the cells with the facets that
// meet them, highest facet first; and the plan predicates it uses.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "grid_scan.h"
#include "mesh/mesh_grid.h"

namespace zor::mesh {

namespace {

struct CellEntry {
  int mesh, facet;
  float top;
};

// The facets of every cell while the grid is built (column-major).
using TempGrid = std::vector<std::vector<CellEntry>>;

struct FacetShape {
  double xmin, xmax, ymin, ymax, zmax;
};

FacetShape ShapeOf(const MeshPoint* V, int k) {
  FacetShape b{1e12, -1e12, 1e12, -1e12, -1e12};
  for (int i = 0; i < k; ++i) {
    b.xmin = std::min(b.xmin, V[i].x);
    b.xmax = std::max(b.xmax, V[i].x);
    b.ymin = std::min(b.ymin, V[i].y);
    b.ymax = std::max(b.ymax, V[i].y);
    b.zmax = std::max(b.zmax, V[i].z);
  }
  return b;
}

// Does the facet (its k points) meet the cell [x0, x1] x [y0, y1]?
bool FacetMeetsCell(const PointArray& pts, int k, double x0, double x1, double y0, double y1, double eps) {
  const MeshPoint* V = pts.data;
  for (int v = 0; v < k; ++v)
    if (V[v].x > x0 && V[v].x < x1 && V[v].y > y0 && V[v].y < y1) return true;
  const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& c : corners)
    if (PointInPolygonXY(c[0], c[1], k, pts, eps) == 1) return true;
  double t = 0.0, at = 0.0;
  for (int v = 0; v < k; ++v) {
    const MeshPoint& P = V[v];
    const MeshPoint& Q = V[(v + 1) % k];
    if (EdgeCrossesRowSide(P, Q, y0, x0, x1, eps, &t, &at) || EdgeCrossesRowSide(P, Q, y1, x0, x1, eps, &t, &at) ||
        EdgeCrossesColumnSide(P, Q, x0, y0, y1, eps, &t, &at) || EdgeCrossesColumnSide(P, Q, x1, y0, y1, eps, &t, &at))
      return true;
  }
  return false;
}

int ClampCell(double v, int limit) {
  if (!(v > 0.0)) return 0;
  return v < limit - 1 ? static_cast<int>(v) : limit - 1;
}

}  // namespace

int MeshGrid::MeshGridBuild(const EntMeshes* model, double accuracy, double allowance, double D, double R, double h,
                            double alpha, double L, double factor) {
  // A grid built again (the Z-level grid is, on every run) drops the old
  // cells and tables first.
  MeshGridClear();
  if (!model || !model->FacetOffsets || model->MeshCount < 1) return 2;
  const int total = model->FacetOffsets[model->MeshCount];
  // Without facets the cell size would follow from a division by zero.
  if (total < 1) return 2;
  Model = model;
  Allowance = allowance;
  Eps = 0.05 * accuracy;
  Cutter.Ini_Freza(Eps, D, R, h, alpha, L);
  const double s = allowance;
  const double D1 = D + 2.0 * s;
  const double R1 = std::max(R + s, 0.0);
  const double h1 = h + s * (1.0 - std::sin(alpha) / (1.0 + std::cos(alpha)));
  if (D1 < 0.0 || h1 < 0.0) return 2;
  OffsetCutter.Ini_Freza(Eps, D1, R1, h1, alpha, L + s);
  OffsetRadius = D1 / 2.0;
  OffsetRadius2 = OffsetRadius * OffsetRadius;
  FlatNzLimit = std::min(OffsetRadius / std::sqrt(OffsetRadius2 + Eps * Eps), 0.9999999999);

  MeshCount = model->MeshCount;
  OriginX = model->BoxMin.x - Eps;
  OriginY = model->BoxMin.y - Eps;
  const double W = model->BoxMax.x + Eps - OriginX, H = model->BoxMax.y + Eps - OriginY;
  NoContactZ = model->BoxMin.z - Eps - R1 - 1e30;
  ZTop = model->BoxMax.z + Eps;
  ZBottom = model->BoxMin.z - OffsetCutter.TaperHeight - Eps;
  CellSize = factor * std::sqrt(W * H / total);
  if (!(CellSize > 0.0) || !std::isfinite(CellSize)) return 2;
  InvCellSize = 1.0 / CellSize;
  RadiusInCells = OffsetRadius / CellSize;
  Columns = static_cast<int>(std::trunc(W / CellSize)) + 1;
  Rows = static_cast<int>(std::trunc(H / CellSize)) + 1;
  if (BuildFacetTables() != 0) return 1;
  if (int rc = BuildCells()) return rc;
  return PrepareQuery(Query);
}

int MeshGrid::BuildFacetTables() {
  FacetPlaneZ = new (std::nothrow) DoubleArray[MeshCount];
  FacetNormalXY = new (std::nothrow) DoubleArray[MeshCount];
  FacetBounds = new (std::nothrow) DoubleArray[MeshCount];
  if (!FacetPlaneZ || !FacetNormalXY || !FacetBounds) return 1;
  PointArray FacetPoints;
  try {
    FacetBase.assign(static_cast<std::size_t>(MeshCount) + 1, 0);
    for (int m = 0; m < MeshCount; ++m) FacetBase[m + 1] = FacetBase[m] + Model->Meshes[m]->FacetCount;
    EdgeBase.assign(static_cast<std::size_t>(FacetBase.back()) + 1, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int m = 0; m < MeshCount; ++m) {
    const SurfaceMesh& mesh = *Model->Meshes[m];
    const int facets = mesh.FacetCount;
    if (DoubleArrayResize(FacetPlaneZ[m], facets) || DoubleArrayResize(FacetNormalXY[m], facets) ||
        DoubleArrayResize(FacetBounds[m], 5 * facets))
      return 1;
    for (int t = 0; t < facets; ++t) {
      const int corners = mesh.Facets && mesh.Facets[t] ? mesh.Facets[t]->count : 0;
      if (corners > FacetPoints.count && PointArrayResize(FacetPoints, corners)) return 1;
      if (corners > MostFacetPoints) MostFacetPoints = corners;
      const int k = GatherFacet(mesh, t, FacetPoints);
      const std::size_t g = static_cast<std::size_t>(FacetBase[m] + t);
      EdgeBase[g + 1] = EdgeBase[g] + (k > 0 ? k : 0);
      MeshPoint n = t < mesh.FacetNormals.count
                        ? MeshPoint{mesh.FacetNormals[t].x, mesh.FacetNormals[t].y, mesh.FacetNormals[t].z}
                        : MeshPoint{0.0, 0.0, 0.0};
      Vec3NormalizeInPlace(n);
      if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
      double cx = 0.0, cy = 0.0, cz = 0.0;
      for (int v = 0; v < k; ++v) {
        cx += FacetPoints[v].x;
        cy += FacetPoints[v].y;
        cz += FacetPoints[v].z;
      }
      if (k > 0) cx /= k, cy /= k, cz /= k;
      const FacetShape b = ShapeOf(FacetPoints.data, k);
      double* bounds = &FacetBounds[m][5 * t];
      bounds[0] = b.xmin, bounds[1] = b.xmax, bounds[2] = b.ymin, bounds[3] = b.ymax, bounds[4] = b.zmax;
      if (k < 3 || ((b.xmax - b.xmin) + (b.ymax - b.ymin)) * n.z < Eps) {
        FacetPlaneZ[m][t] = 0.0;
        FacetNormalXY[m][t] = -1.0;
      } else {
        FacetPlaneZ[m][t] = (n.x * cx + n.y * cy) / n.z + cz;
        FacetNormalXY[m][t] = std::sqrt(n.x * n.x + n.y * n.y);
      }
    }
  }
  return 0;
}

int MeshGrid::BuildCells() {
  TempGrid temp;
  // Sized up front: a facet left out for want of memory would let the
  // cutter through it.
  PointArray FacetPoints;
  if (MostFacetPoints > 0 && PointArrayResize(FacetPoints, MostFacetPoints)) return 1;
  try {
    temp.resize(static_cast<size_t>(Columns) * static_cast<size_t>(Rows));
    for (int m = 0; m < MeshCount; ++m) {
      const SurfaceMesh& mesh = *Model->Meshes[m];
      for (int t = 0; t < mesh.FacetCount; ++t) {
        const int k = GatherFacet(mesh, t, FacetPoints);
        if (k < 1) continue;
        // The facet's plan box and top as BuildFacetTables stored them.
        const double* bounds = &FacetBounds[m][5 * t];
        const FacetShape b{bounds[0], bounds[1], bounds[2], bounds[3], bounds[4]};
        const int i0 = ClampCell(std::trunc((b.xmin - OriginX) * InvCellSize), Columns);
        const int i1 = ClampCell(std::trunc((b.xmax - OriginX) * InvCellSize), Columns);
        const int j0 = ClampCell(std::trunc((b.ymin - OriginY) * InvCellSize), Rows);
        const int j1 = ClampCell(std::trunc((b.ymax - OriginY) * InvCellSize), Rows);
        for (int j = j0; j <= j1; ++j)
          for (int i = i0; i <= i1; ++i) {
            const double x0 = OriginX + i * CellSize, x1 = x0 + CellSize;
            const double y0 = OriginY + j * CellSize, y1 = y0 + CellSize;
            if (x0 + Eps > b.xmax || x1 - Eps < b.xmin || y0 + Eps > b.ymax || y1 - Eps < b.ymin) continue;
            if (!FacetMeetsCell(FacetPoints, k, x0, x1, y0, y1, Eps)) continue;
            temp[static_cast<size_t>(i) * Rows + j].push_back(CellEntry{m, t, static_cast<float>(b.zmax)});
          }
      }
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  Cells = detail::AllocBlock<GridInfo*>(Columns);
  if (!Cells) return 1;
  for (int i = 0; i < Columns; ++i) Cells[i] = nullptr;
  for (int i = 0; i < Columns; ++i) {
    Cells[i] = new (std::nothrow) GridInfo[Rows];
    if (!Cells[i]) return 1;
    for (int j = 0; j < Rows; ++j) {
      std::vector<CellEntry>& list = temp[static_cast<size_t>(i) * Rows + j];
      if (list.empty()) continue;
      std::stable_sort(list.begin(), list.end(), [](const CellEntry& a, const CellEntry& b) { return a.top > b.top; });
      GridInfo& cell = Cells[i][j];
      if (GridInfoResize(cell, static_cast<int>(list.size())) != 0) return 1;
      for (int e = 0; e < cell.Count; ++e) {
        cell.MeshIndex[e] = list[static_cast<size_t>(e)].mesh;
        cell.FacetIndex[e] = list[static_cast<size_t>(e)].facet;
        cell.TopZ[e] = list[static_cast<size_t>(e)].top;
      }
      std::vector<CellEntry>().swap(list);
    }
  }
  return 0;
}

int PointInPolygonXY(double x, double y, int count, const PointArray& polygon, double tol) {
  if (count < 1) return 0;
  const MeshPoint* V = polygon.data;
  auto side = [&](int i) { return V[i].y - y > tol ? 1 : (V[i].y - y < -tol ? -1 : 0); };
  // A vertex on the ray's line takes the side of the last vertex before it
  // off the line, so that touching the line is no crossing.
  int prev = 0;
  for (int i = count - 1; i >= 0 && prev == 0; --i) prev = side(i);
  int crossings = 0;
  for (int i = 0; i < count; ++i) {
    const int k = (i + 1) % count;
    const double px = V[i].x - x, py = V[i].y - y, qx = V[k].x - x, qy = V[k].y - y;
    if (std::fabs(px) <= tol && std::fabs(py) <= tol) return -1;
    if (std::fabs(py) <= tol && std::fabs(qy) <= tol && std::min(px, qx) <= tol && std::max(px, qx) >= -tol) return -1;
    if (py * qy < 0.0 && std::fabs(px + (0.0 - py) * (qx - px) / (qy - py)) <= tol) return -1;
    const int sp = side(i) != 0 ? side(i) : prev;
    const int sq = side(k) != 0 ? side(k) : sp;
    prev = sq;
    if (sp == sq || sp == 0 || sq == 0) continue;
    if (px < -tol && qx < -tol) {
      ++crossings;
    } else if (px > tol && qx > tol) {
      continue;
    } else if (px + (0.0 - py) * (qx - px) / (qy - py) < 0.0) {
      ++crossings;
    }
  }
  return crossings % 2;
}

namespace {

// Row and column sides alike: u along the side, w across it.
int EdgeCrossesSide(double pu, double pw, double qu, double qw, double W, double u0, double u1, double eps, double* t,
                    double* at) {
  if ((pw < W - eps && qw < W - eps) || (pw > W + eps && qw > W + eps) || (pu < u0 - eps && qu < u0 - eps) ||
      (pu > u1 + eps && qu > u1 + eps))
    return 0;
  if (std::fabs(qw - pw) <= eps) {
    *t = 0.0;
    *at = std::max(std::min(pu, qu), u0);
    return 2;
  }
  *t = (W - pw) / (qw - pw);
  *at = pu + *t * (qu - pu);
  if (*at < u0 - eps || *at > u1 + eps) return 0;
  return qw - pw < 0.0 ? -1 : 1;
}

}  // namespace

int EdgeCrossesRowSide(const MeshPoint& P, const MeshPoint& Q, double Y, double x0, double x1, double eps, double* t,
                       double* at) {
  return EdgeCrossesSide(P.x, P.y, Q.x, Q.y, Y, x0, x1, eps, t, at);
}

int EdgeCrossesColumnSide(const MeshPoint& P, const MeshPoint& Q, double X, double y0, double y1, double eps, double* t,
                          double* at) {
  return EdgeCrossesSide(P.y, P.x, Q.y, Q.x, X, y0, y1, eps, t, at);
}

}  // namespace zor::mesh
