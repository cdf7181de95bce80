// The drop query of the cutter surface grid: the grown cutter lowered at a
// point onto the faces, edges and vertices of the facets in the cells
// within its reach, the highest tip position kept.
#include <algorithm>
#include <cmath>

#include "grid_scan.h"
#include "mesh/mesh_grid.h"

namespace zor::mesh {

struct MeshGrid::Contact {
  int kind = 0;
  double x = 0.0, y = 0.0, z = 0.0;  // contact point (z without the allowance)
  double radius = 0.0, top = 1e30;
  int column = -1, row = -1;
  bool done = false;
};

namespace {

constexpr int kStampLimit = 10000000;

double PlanSegmentDistance(double x, double y, const MeshPoint& A, const MeshPoint& B) {
  const double dx = B.x - A.x, dy = B.y - A.y, L2 = dx * dx + dy * dy;
  double t = L2 > 0.0 ? ((x - A.x) * dx + (y - A.y) * dy) / L2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(A.x + t * dx - x, A.y + t * dy - y);
}

// A cell index range of one axis: floor, so that a query beyond the grid
// by more than the reach gives an empty range; clamped before conversion.
void AxisRange(double p, double reach, int limit, int* lo, int* hi) {
  const double a = std::floor(p - reach), b = std::floor(p + reach);
  *lo = a > 0.0 ? (a < limit ? static_cast<int>(a) : limit) : 0;
  *hi = b < limit - 1 ? (b > -1.0 ? static_cast<int>(b) : -1) : limit - 1;
}

}  // namespace

int MeshGrid::MeshGridDrop(int* kind, double point[3]) {
  if (++QueryStamp > kStampLimit) {
    ClearQueryStamps();
    QueryStamp = 1;
  }
  const double x = point[0], y = point[1];
  QueryX = x;
  QueryY = y;
  Contact best;
  BestZ = NoContactZ;
  best.z = NoContactZ;
  ContactMesh = ContactFacet = -1;
  int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
  if (Cells && std::isfinite(x) && std::isfinite(y)) {
    const double px = (x - OriginX) * InvCellSize, py = (y - OriginY) * InvCellSize;
    AxisRange(px, RadiusInCells, Columns, &i0, &i1);
    AxisRange(py, RadiusInCells, Rows, &j0, &j1);
    if (i0 <= i1 && j0 <= j1) {
      int fc = LastColumn, fr = LastRow;
      if (fc < i0 || fc > i1 || fr < j0 || fr > j1) {
        fc = std::clamp(static_cast<int>(std::clamp(px, 0.0, Columns - 1.0)), i0, i1);
        fr = std::clamp(static_cast<int>(std::clamp(py, 0.0, Rows - 1.0)), j0, j1);
        LastColumn = fc;
        LastRow = fr;
      }
      DropInCell(fc, fr, best);
      // The other cells ring by ring round the first one: near facets
      // raise the best height early, and the cells' height bound then
      // passes over most of the far ones.
      const int rings = std::max({fc - i0, i1 - fc, fr - j0, j1 - fr});
      for (int k = 1; k <= rings && !best.done; ++k)
        for (int j = std::max(fr - k, j0); j <= std::min(fr + k, j1) && !best.done; ++j) {
          const bool edgeRow = j == fr - k || j == fr + k;
          const int step = edgeRow ? 1 : 2 * k;
          for (int i = fc - k; i <= fc + k && !best.done; i += step) {
            if (i < i0 || i > i1) continue;
            const double x0 = OriginX + i * CellSize, y0 = OriginY + j * CellSize;
            const double x1 = x0 + CellSize, y1 = y0 + CellSize;
            if ((x < x0 || x > x1) && (y < y0 || y > y1)) {
              const double cx = x < x0 ? x0 : x1, cy = y < y0 ? y0 : y1;
              if ((cx - x) * (cx - x) + (cy - y) * (cy - y) > OffsetRadius2) continue;
            }
            DropInCell(i, j, best);
          }
        }
    }
  }
  *kind = best.kind;
  LastColumn = best.kind ? best.column : -1;
  LastRow = best.kind ? best.row : -1;
  point[2] = Allowance + BestZ;
  ContactPoint = best.kind ? MeshPoint{best.x, best.y, best.z + Allowance} : MeshPoint{x, y, NoContactZ + Allowance};
  return 0;
}

bool MeshGrid::DropInCell(int i, int j, Contact& best) {
  const GridInfo& cell = Cells[i][j];
  const double x = QueryX, y = QueryY;
  // No facet of the cell can lift the cutter above its top less the
  // profile's height at the cell's plan distance (the profile rises
  // outwards): with the cell sorted by top, the cell ends there.
  const double x0 = OriginX + i * CellSize, y0 = OriginY + j * CellSize;
  const double dx = std::max({x0 - x, 0.0, x - x0 - CellSize}), dy = std::max({y0 - y, 0.0, y - y0 - CellSize});
  const double lift = OffsetCutter.ProfileHeightAtRadius(std::min(std::sqrt(dx * dx + dy * dy), OffsetRadius)) -
                      (Eps + 1e-9);
  const double rise = lift > 0.0 ? lift : 0.0;
  for (int e = 0; e < cell.Count && !best.done; ++e) {
    const double top = cell.TopZ[e];
    if (top - rise < BestZ || top < ZBottom) break;
    const int m = cell.MeshIndex[e], t = cell.FacetIndex[e];
    if (m < 0 || m >= MeshCount || t < 0 || t >= FacetStamp[m].count) continue;
    if (FacetStamp[m][t] == QueryStamp) continue;
    FacetStamp[m][t] = QueryStamp;
    const SurfaceMesh& mesh = *Model->Meshes[m];
    const int k = GatherFacet(mesh, t, FacetPoints);
    FacetPointCount = k;
    if (k < 1) continue;
    const double s = FacetNormalXY[m][t];
    bool inside = false;
    if (s >= 0.0) {
      MeshPoint n{mesh.FacetNormals[t].x, mesh.FacetNormals[t].y, mesh.FacetNormals[t].z};
      Vec3NormalizeInPlace(n);
      if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
      double xc = 0.0, zc = 0.0, Cx = x, Cy = y;
      if (n.z <= FlatNzLimit) {
        OffsetCutter.ProfilePointForSlope(n.z, &xc, &zc);
        const double kk = xc / s;
        Cx = x - kk * n.x;
        Cy = y - kk * n.y;
      }
      if (PointInPolygonXY(Cx, Cy, k, FacetPoints, 1e-6) != 0) {
        inside = true;
        double zp = FacetPlaneZ[m][t] - (n.y * Cy + n.x * Cx) / n.z;
        if (zp > top) zp = top;
        if (k > 3) zp -= Eps / n.z - Eps;
        const double tip = zp - zc;
        if (tip > BestZ) {
          BestZ = tip;
          best = Contact{1, Cx, Cy, zp, xc, top, i, j, BestZ > ZTop};
          ContactMesh = m;
          ContactFacet = t;
          best.z = zp;
        }
      }
    }
    if (best.done || (inside && k == 3)) continue;
    TestFacetEdges(m, t, k, i, j, best);
  }
  return best.done;
}

bool MeshGrid::TestFacetEdges(int m, int t, int count, int i, int j, Contact& best) {
  const double r = OffsetRadius;
  if (!(r > 0.0)) return false;
  const double x = QueryX, y = QueryY;
  const SurfaceMesh& mesh = *Model->Meshes[m];
  const IntTripleArray& facet = *mesh.Facets[t];
  IntArray& own = EdgeStamp[m][t];
  for (int k = 0; k < count && !best.done; ++k) {
    if (k < own.count && own[k] == QueryStamp) continue;
    const int nb = facet.b[k], side = facet.c[k];
    if (nb >= 0 && nb < mesh.FacetCount && side >= 0 && side < EdgeStamp[m][nb].count)
      EdgeStamp[m][nb][side] = QueryStamp;
    const MeshPoint P = FacetPoints[k], Q = FacetPoints[(k + 1) % count];
    const MeshPoint& A = Q.z < P.z ? Q : P;
    const MeshPoint& B = Q.z < P.z ? P : Q;
    if (B.z < BestZ) continue;
    if ((A.x <= x - r && B.x <= x - r) || (A.x >= x + r && B.x >= x + r) || (A.y <= y - r && B.y <= y - r) ||
        (A.y >= y + r && B.y >= y + r))
      continue;
    // No point of the edge lies higher than B or nearer than the edge's
    // plan distance: when that cannot lift the cutter above the best, the
    // edge and its vertex are passed over.
    if (B.z - OffsetCutter.ProfileHeightAtRadius(std::min(PlanSegmentDistance(x, y, A, B), r)) + Eps < BestZ)
      continue;
    const EdgeHit hit = EdgeContact(Q.z < P.z ? Q : P, Q.z < P.z ? P : Q);
    if (hit.hit) {
      if (hit.tip > BestZ) {
        BestZ = hit.tip;
        best = Contact{2, hit.cx, hit.cy, hit.cz, hit.radius, best.top, i, j, BestZ > ZTop};
        ContactMesh = m;
        ContactFacet = t;
      }
      continue;
    }
    if (P.z < BestZ) continue;
    const double d2 = (P.x - x) * (P.x - x) + (P.y - y) * (P.y - y);
    if (d2 >= OffsetRadius2) continue;
    if (best.kind && P.z < best.z && d2 >= best.radius * best.radius) continue;
    const double d = std::sqrt(d2);
    const double tip = P.z - OffsetCutter.ProfileHeightAtRadius(d);
    if (tip > BestZ) {
      BestZ = tip;
      best = Contact{3, P.x, P.y, P.z, d, best.top, i, j, BestZ > ZTop};
      ContactMesh = m;
      ContactFacet = t;
    }
  }
  return best.done;
}

}  // namespace zor::mesh
