// Building the cutter surface grid: the cutter and the cutter grown by the
// allowance, the per-facet plane tables and the cells with the facets that
// meet them, highest facet first; and the plan predicates it uses.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "grid_scan.h"
#include "mesh/machining_threads.h"
#include "mesh/mesh_grid.h"
#include "platform/work_pool.h"

namespace zor::mesh {

namespace {

struct CellEntry {
  int mesh, facet;
  float top;
};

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

namespace {

// The facets are shared out over the threads in runs of this many, in the
// model's order, so that merging the runs in order gives what one thread
// gives.
constexpr int kFacetRun = 4096;
// The cells are filled in at most this many bands of whole columns.
constexpr int kColumnBands = 64;

// item(k, worker) for every k in [0, count) on the machining threads; the
// first nonzero code of an item in item order, 1 when memory ran out.
int RunItems(int count, int threads, const std::function<int(int item, int worker)>& item) {
  try {
    std::vector<int> codes(static_cast<std::size_t>(count), 0);
    int rc = 0;
    plat::WorkCalls calls;
    calls.finished = [&](int k) { return (rc = codes[static_cast<std::size_t>(k)]) == 0; };
    plat::run_work(count, threads, [&](int k, int worker) { codes[static_cast<std::size_t>(k)] = item(k, worker); },
                   calls);
    return rc;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

// f(mesh, facet, running facet number) for the running numbers [g0, g1).
template <class F>
void ForFacets(const std::vector<int>& base, int g0, int g1, F&& f) {
  if (g0 >= g1) return;
  int m = static_cast<int>(std::upper_bound(base.begin(), base.end(), g0) - base.begin()) - 1;
  for (int g = g0; g < g1; ++g) {
    while (g >= base[static_cast<std::size_t>(m) + 1]) ++m;
    f(m, g - base[static_cast<std::size_t>(m)], g);
  }
}

// A facet entered in the cell (column, row).
struct Placed {
  int column, row;
  CellEntry entry;
};

// What one run of facets placed, band after band in the run's order:
// band b's entries are [first[b], first[b + 1]).
struct RunPlacement {
  std::vector<Placed> entries;
  std::vector<int> first;
};

}  // namespace

int MeshGrid::BuildFacetTables() {
  FacetPlaneZ = new (std::nothrow) DoubleArray[MeshCount];
  FacetNormalXY = new (std::nothrow) DoubleArray[MeshCount];
  FacetBounds = new (std::nothrow) DoubleArray[MeshCount];
  if (!FacetPlaneZ || !FacetNormalXY || !FacetBounds) return 1;
  try {
    FacetBase.assign(static_cast<std::size_t>(MeshCount) + 1, 0);
    for (int m = 0; m < MeshCount; ++m) FacetBase[m + 1] = FacetBase[m] + Model->Meshes[m]->FacetCount;
    EdgeBase.assign(static_cast<std::size_t>(FacetBase.back()) + 1, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int m = 0; m < MeshCount; ++m) {
    const int facets = Model->Meshes[m]->FacetCount;
    if (DoubleArrayResize(FacetPlaneZ[m], facets) || DoubleArrayResize(FacetNormalXY[m], facets) ||
        DoubleArrayResize(FacetBounds[m], 5 * facets))
      return 1;
  }
  const int total = FacetBase.back();
  const int runs = (total + kFacetRun - 1) / kFacetRun;
  const int threads = MachiningThreads();
  std::unique_ptr<PointArray[]> scratch;
  std::vector<int> most;
  try {
    scratch = std::make_unique<PointArray[]>(static_cast<std::size_t>(threads));
    most.assign(static_cast<std::size_t>(runs), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Each facet's corner count goes into EdgeBase first; the running sum
  // follows once every facet is done.
  const int rc = RunItems(runs, threads, [&](int run, int worker) {
    PointArray& points = scratch[worker];
    int fail = 0;
    int& largest = most[static_cast<std::size_t>(run)];
    ForFacets(FacetBase, run * kFacetRun, std::min(total, (run + 1) * kFacetRun), [&](int m, int t, int g) {
      const SurfaceMesh& mesh = *Model->Meshes[m];
      const int corners = mesh.Facets && mesh.Facets[t] ? mesh.Facets[t]->count : 0;
      if (corners > points.count && PointArrayResize(points, corners)) fail = 1;
      if (fail) return;
      largest = std::max(largest, corners);
      const int k = GatherFacet(mesh, t, points);
      EdgeBase[static_cast<std::size_t>(g) + 1] = k > 0 ? k : 0;
      MeshPoint n = t < mesh.FacetNormals.count
                        ? MeshPoint{mesh.FacetNormals[t].x, mesh.FacetNormals[t].y, mesh.FacetNormals[t].z}
                        : MeshPoint{0.0, 0.0, 0.0};
      Vec3NormalizeInPlace(n);
      if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
      double cx = 0.0, cy = 0.0, cz = 0.0;
      for (int v = 0; v < k; ++v) {
        cx += points[v].x;
        cy += points[v].y;
        cz += points[v].z;
      }
      if (k > 0) cx /= k, cy /= k, cz /= k;
      const FacetShape b = ShapeOf(points.data, k);
      double* bounds = &FacetBounds[m][5 * t];
      bounds[0] = b.xmin, bounds[1] = b.xmax, bounds[2] = b.ymin, bounds[3] = b.ymax, bounds[4] = b.zmax;
      if (k < 3 || ((b.xmax - b.xmin) + (b.ymax - b.ymin)) * n.z < Eps) {
        FacetPlaneZ[m][t] = 0.0;
        FacetNormalXY[m][t] = -1.0;
      } else {
        FacetPlaneZ[m][t] = (n.x * cx + n.y * cy) / n.z + cz;
        FacetNormalXY[m][t] = std::sqrt(n.x * n.x + n.y * n.y);
      }
    });
    return fail;
  });
  if (rc) return rc;
  for (int g = 0; g < total; ++g) EdgeBase[static_cast<std::size_t>(g) + 1] += EdgeBase[static_cast<std::size_t>(g)];
  for (const int k : most) MostFacetPoints = std::max(MostFacetPoints, k);
  return 0;
}

// The facets are placed in runs on the threads, each run's entries kept by
// band of columns; then each band gathers its cells from the runs in order,
// so that every cell lists its facets in the model's order before they are
// sorted by top, as on one thread.
int MeshGrid::BuildCells() {
  const int total = FacetBase.back();
  const int runs = (total + kFacetRun - 1) / kFacetRun;
  const int bandColumns = (Columns + kColumnBands - 1) / kColumnBands;
  const int bands = (Columns + bandColumns - 1) / bandColumns;
  const int threads = MachiningThreads();
  // Sized up front: a facet left out for want of memory would let the
  // cutter through it.
  std::unique_ptr<PointArray[]> scratch;
  std::vector<RunPlacement> placed;
  try {
    scratch = std::make_unique<PointArray[]>(static_cast<std::size_t>(threads));
    placed.resize(static_cast<std::size_t>(runs));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int w = 0; w < threads; ++w)
    if (MostFacetPoints > 0 && PointArrayResize(scratch[w], MostFacetPoints)) return 1;
  int rc = RunItems(runs, threads, [&](int run, int worker) {
    PointArray& pts = scratch[worker];
    // One block for the run, sized for a facet in four cells; then a
    // stable pass by band.
    std::vector<Placed> all;
    all.reserve(4 * static_cast<std::size_t>(kFacetRun));
    ForFacets(FacetBase, run * kFacetRun, std::min(total, (run + 1) * kFacetRun), [&](int m, int t, int) {
      const int k = GatherFacet(*Model->Meshes[m], t, pts);
      if (k < 1) return;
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
          if (!FacetMeetsCell(pts, k, x0, x1, y0, y1, Eps)) continue;
          all.push_back(Placed{i, j, CellEntry{m, t, static_cast<float>(b.zmax)}});
        }
    });
    RunPlacement& out = placed[static_cast<std::size_t>(run)];
    out.first.assign(static_cast<std::size_t>(bands) + 1, 0);
    for (const Placed& p : all) ++out.first[static_cast<std::size_t>(p.column / bandColumns) + 1];
    for (std::size_t b = 1; b < out.first.size(); ++b) out.first[b] += out.first[b - 1];
    std::vector<int> next(out.first.begin(), out.first.end() - 1);
    out.entries.resize(all.size());
    for (const Placed& p : all)
      out.entries[static_cast<std::size_t>(next[static_cast<std::size_t>(p.column / bandColumns)]++)] = p;
    return 0;
  });
  if (rc) return rc;
  Cells = detail::AllocBlock<GridInfo*>(Columns);
  if (!Cells) return 1;
  for (int i = 0; i < Columns; ++i) Cells[i] = nullptr;
  return RunItems(bands, threads, [&](int band, int) {
    const int c0 = band * bandColumns, c1 = std::min(Columns, c0 + bandColumns);
    const std::size_t rows = static_cast<std::size_t>(Rows);
    auto at = [&](const Placed& p) { return static_cast<std::size_t>(p.column - c0) * rows + p.row; };
    // Each cell's entries one after another, from the runs in order.
    std::vector<int> first(static_cast<std::size_t>(c1 - c0) * rows + 1, 0);
    auto each = [&](auto&& f) {
      for (const RunPlacement& run : placed)
        for (int e = run.first[static_cast<std::size_t>(band)]; e < run.first[static_cast<std::size_t>(band) + 1]; ++e)
          f(run.entries[static_cast<std::size_t>(e)]);
    };
    each([&](const Placed& p) { ++first[at(p) + 1]; });
    for (std::size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
    std::vector<CellEntry> entries(static_cast<std::size_t>(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    each([&](const Placed& p) { entries[static_cast<std::size_t>(next[at(p)]++)] = p.entry; });
    for (int i = c0; i < c1; ++i) {
      Cells[i] = new (std::nothrow) GridInfo[Rows];
      if (!Cells[i]) return 1;
      for (int j = 0; j < Rows; ++j) {
        const std::size_t c = static_cast<std::size_t>(i - c0) * rows + j;
        CellEntry* list = entries.data() + first[c];
        const int count = first[c + 1] - first[c];
        if (count == 0) continue;
        std::stable_sort(list, list + count, [](const CellEntry& a, const CellEntry& b) { return a.top > b.top; });
        GridInfo& cell = Cells[i][j];
        if (GridInfoResize(cell, count) != 0) return 1;
        for (int e = 0; e < count; ++e) {
          cell.MeshIndex[e] = list[e].mesh;
          cell.FacetIndex[e] = list[e].facet;
          cell.TopZ[e] = list[e].top;
        }
      }
    }
    return 0;
  });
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
