// The volume of a solid bounded by surfaces: triangles through a work
// file, vertical lines through the centres of a square grid of cells, and
// the stretches between the crossings of each line summed with the moments.
// A line through an edge or corner shared by triangles crosses exactly one
// of them (the edges of a triangle are half open), so closed surfaces give
// an even number of crossings.
#include "mesh/volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "base/messages.h"
#include "mesh/ent_meshes.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/files.h"

namespace zor::mesh {

namespace {

constexpr int kErrNoFile = 120;
constexpr int kErrNoMemory = 201;
constexpr int kPromptPickGroup = 470;
// Every pick type and every element class is offered.
constexpr int kAllPickTypes = 0xFFFF;
constexpr int kAllElementClasses = 0xFFFF;
constexpr const char kWhere[] = " при вычислении объема";
constexpr const char kSystemError[] = "Системая ошибка при вычислении объема";

struct Results {
  double v = 0, sx = 0, sy = 0, sz = 0, sxx = 0, sxy = 0, sxz = 0, syy = 0, syz = 0, szz = 0;
};

// The grid: n cells per side over the part's extent, whatever its size (the
// step names the count, not a length), each sampled at its centre, with the
// heights of the crossings of its line.
struct Grid {
  double x0 = 0, y0 = 0, dx = 0, dy = 0;
  int n = 0;
  std::vector<std::vector<double>> heights;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Twice the signed area of (p, q, (x, y)), computed from the same end point
// whichever way the edge runs: the two triangles sharing an edge get values
// of exactly opposite sign, so a point on the edge is never lost between
// them by rounding.
double edge_side(const MeshPoint& p, const MeshPoint& q, double x, double y) {
  if (p.x < q.x || (p.x == q.x && p.y < q.y)) return cross(q.x - p.x, q.y - p.y, x - p.x, y - p.y);
  return -cross(p.x - q.x, p.y - q.y, x - q.x, y - q.y);
}

// An edge from (x0, y0) to (x1, y1) of a counter-clockwise triangle owns
// the points on it when it is a top or a left edge.
bool owns(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  return dy < 0 || (dy == 0 && dx < 0);
}

void add_triangle(Grid& g, MeshPoint A, MeshPoint B, MeshPoint C) {
  double area = cross(B.x - A.x, B.y - A.y, C.x - A.x, C.y - A.y);
  if (area == 0) return;  // seen edge-on from above: no crossing
  if (area < 0) {
    std::swap(B, C);
    area = -area;
  }
  const double xmin = std::min({A.x, B.x, C.x}), xmax = std::max({A.x, B.x, C.x});
  const double ymin = std::min({A.y, B.y, C.y}), ymax = std::max({A.y, B.y, C.y});
  const int i0 = std::max(0, static_cast<int>(std::floor((xmin - g.x0) / g.dx - 0.5)));
  const int i1 = std::min(g.n - 1, static_cast<int>(std::ceil((xmax - g.x0) / g.dx - 0.5)));
  const int j0 = std::max(0, static_cast<int>(std::floor((ymin - g.y0) / g.dy - 0.5)));
  const int j1 = std::min(g.n - 1, static_cast<int>(std::ceil((ymax - g.y0) / g.dy - 0.5)));
  const bool ownA = owns(B.x, B.y, C.x, C.y), ownB = owns(C.x, C.y, A.x, A.y), ownC = owns(A.x, A.y, B.x, B.y);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const double x = g.x0 + (i + 0.5) * g.dx, y = g.y0 + (j + 0.5) * g.dy;
      const double wa = edge_side(B, C, x, y), wb = edge_side(C, A, x, y), wc = edge_side(A, B, x, y);
      if (wa < 0 || wb < 0 || wc < 0) continue;
      if ((wa == 0 && !ownA) || (wb == 0 && !ownB) || (wc == 0 && !ownC)) continue;
      g.heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(g.n) + static_cast<std::size_t>(i)].push_back(
          (wa * A.z + wb * B.z + wc * C.z) / area);
    }
}

void integrate(const Grid& g, Results& r) {
  const double dA = g.dx * g.dy;
  std::vector<double> L;
  std::vector<int> perm;
  for (int j = 0; j < g.n; ++j)
    for (int i = 0; i < g.n; ++i) {
      const auto& cell = g.heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(g.n) + static_cast<std::size_t>(i)];
      if (cell.empty()) continue;
      L.assign(cell.begin(), cell.end());
      if (L.size() % 2) L.push_back(0.0);
      perm.resize(L.size());
      std::iota(perm.begin(), perm.end(), 0);
      SortIndexByValue(L.data(), 0, static_cast<int>(L.size()) - 1, perm.data());
      const double x = g.x0 + (i + 0.5) * g.dx, y = g.y0 + (j + 0.5) * g.dy;
      for (std::size_t m = 0; m + 1 < L.size(); m += 2) {
        const double lo = L[static_cast<std::size_t>(perm[m])], hi = L[static_cast<std::size_t>(perm[m + 1])];
        const double h = hi - lo, q = (hi * hi - lo * lo) / 2, c = (hi * hi * hi - lo * lo * lo) / 3;
        r.v += h * dA;
        r.sx += h * x * dA, r.sy += h * y * dA, r.sz += q * dA;
        r.sxx += h * x * x * dA, r.sxy += h * y * x * dA, r.sxz += q * x * dA;
        r.syy += h * y * y * dA, r.syz += q * y * dA, r.szz += c * dA;
      }
    }
}

// 1 done, 0 failed (the message shown).
int Calculate(double step, const char* file, Results& r) {
  std::FILE* f = std::fopen(file, "rb");
  if (!f) {
    zor_error_message(kErrNoFile, kWhere);
    return 0;
  }
  MeshPoint t[3];
  double X0 = 1e300, Y0 = 1e300, X1 = -1e300, Y1 = -1e300;
  while (ReadTriangleRecord(t, f))
    for (const MeshPoint& p : t) X0 = std::min(X0, p.x), X1 = std::max(X1, p.x), Y0 = std::min(Y0, p.y), Y1 = std::max(Y1, p.y);
  std::fclose(f);
  // No triangle, or a part without width or depth: nothing is enclosed.
  if (!(X1 > X0) || !(Y1 > Y0)) return 1;
  Grid g;
  g.n = VolumeGridCells(step);
  g.x0 = X0, g.y0 = Y0, g.dx = (X1 - X0) / g.n, g.dy = (Y1 - Y0) / g.n;
  try {
    g.heights.resize(static_cast<std::size_t>(g.n) * static_cast<std::size_t>(g.n));
  } catch (const std::bad_alloc&) {
    zor_error_message(kErrNoMemory, kWhere);
    return 0;
  }
  f = std::fopen(file, "rb");
  if (!f) {
    zor_error_message(kErrNoFile, kWhere);
    return 0;
  }
  while (ReadTriangleRecord(t, f)) add_triangle(g, t[0], t[1], t[2]);
  std::fclose(f);
  integrate(g, r);
  return 1;
}

void Store(const Results& r, double* out[10]) {
  const double values[10] = {r.v, r.sx, r.sy, r.sz, r.sxx, r.sxy, r.sxz, r.syy, r.syz, r.szz};
  for (int k = 0; k < 10; ++k)
    if (out[k]) *out[k] = values[k];
}

// The triangles of every facet (a polygon as a fan) into the work file.
bool WriteTriangles(const EntMeshes& m, std::FILE* f) {
  for (int i = 0; i < m.MeshCount; ++i) {
    const SurfaceMesh& s = *m.Meshes[i];
    for (int k = 0; k < s.FacetCount; ++k) {
      const IntTripleArray* F = s.Facets[k];
      if (!F) continue;
      const auto at = [&](int x) { return x >= 0 ? s.Vertices[x] : s.ExtraVertices[-x]; };
      for (int c = 1; c + 1 < F->count; ++c) {
        const MeshPoint p[3] = {at(F->a[0]), at(F->a[c]), at(F->a[c + 1])};
        const double rec[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z};
        if (std::fwrite(rec, sizeof(double), 9, f) != 9) return false;
      }
    }
  }
  return true;
}

// The chosen entities released on every way out.
struct Chosen {
  EntListNode* list = nullptr;
  ~Chosen() {
    if (list) model::deselect_group(&list);
  }
};

}  // namespace

int ReadTriangleRecord(MeshPoint t[3], std::FILE* file) {
  double d[9];
  if (std::fread(d, sizeof(double), 9, file) != 9) return 0;
  for (int k = 0; k < 3; ++k) t[k] = MeshPoint{d[3 * k], d[3 * k + 1], d[3 * k + 2]};
  return 1;
}

void SortIndexByValue(const double* values, int lo, int hi, int* index) {
  if (hi <= lo) return;
  std::sort(index + lo, index + hi + 1, [values](int a, int b) { return values[a] < values[b]; });
}

int VolumeGridCells(double step) {
  if (!(step > 0)) return 1000;
  const double cells = std::floor(1.0 / step + 1e-9);
  return static_cast<int>(std::clamp(cells, 2.0, 1000.0));
}

}  // namespace zor::mesh

using namespace zor::mesh;

extern "C" {

int VolumeCalculation(double step, double* v, double* sx, double* sy, double* sz, double* sxx, double* sxy,
                      double* sxz, double* syy, double* syz, double* szz, const char* work_file) {
  double* out[10] = {v, sx, sy, sz, sxx, sxy, sxz, syy, syz, szz};
  Store(Results{}, out);
  try {
    Results r;
    if (!Calculate(step, work_file, r)) return 0;
    Store(r, out);
    return 1;
  } catch (const std::exception&) {
    gprintf(kSystemError);
    return 0;
  }
}

int CalcVolume(double step, double* v, double* sx, double* sy, double* sz, double* sxx, double* sxy, double* sxz,
               double* syy, double* syz, double* szz) {
  double* out[10] = {v, sx, sy, sz, sxx, sxy, sxz, syy, syz, szz};
  Store(Results{}, out);
  Chosen chosen;
  const auto select = zor::model::person().select_group;
  if (!select) {
    zor::model::unanswered("SelectGroup3D");
    return 0;
  }
  if (select(kPromptPickGroup, kAllPickTypes, kAllElementClasses, &chosen.list) < 1 || !chosen.list) return 0;
  EntMeshes meshes;
  const double tolerance = zor::model::global_tolerance();
  if (meshes.TriangulateEntities(1, chosen.list, 3, 2, 1, tolerance, tolerance, 0) != 0) return 0;
  // A surface left out would open the solid: no volume rather than a wrong one.
  if (meshes.FailedSurfaces > 0) return 0;
  // The triangles go to a work file of the temporary folder, read back and
  // removed by the calculation: no file of the user's is written.
  const std::string name = plat::make_temp_file("VOL").string();
  std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "wb");
  if (!f) {
    if (!name.empty()) std::remove(name.c_str());
    zor_error_message(kErrNoFile, kWhere);
    return 0;
  }
  const bool written = WriteTriangles(meshes, f);
  if (std::fclose(f) != 0 || !written) {
    std::remove(name.c_str());
    zor_error_message(kErrNoFile, kWhere);
    return 0;
  }
  const int done = VolumeCalculation(step, v, sx, sy, sz, sxx, sxy, sxz, syy, syz, szz, name.c_str());
  std::remove(name.c_str());
  return done;
}

}  // extern "C"
