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
  return MeshGridDrop(Query, kind, point);
}

int MeshGrid::MeshGridDrop(MeshGridQuery& q, int* kind, double point[3]) const {
  // A query not yet made ready for this grid finds nothing rather than
  // reading stamps of another size.
  const bool ready = StampsFit(q) || SizeStamps(q) == 0;
  if (++q.QueryStamp > kStampLimit) {
    std::fill(q.FacetStamp.begin(), q.FacetStamp.end(), 0);
    std::fill(q.EdgeStamp.begin(), q.EdgeStamp.end(), 0);
    q.QueryStamp = 1;
  }
  const double x = point[0], y = point[1];
  q.QueryX = x;
  q.QueryY = y;
  Contact best;
  q.BestZ = NoContactZ;
  best.z = NoContactZ;
  q.ContactMesh = q.ContactFacet = -1;
  int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
  if (Cells && ready && std::isfinite(x) && std::isfinite(y)) {
    const double px = (x - OriginX) * InvCellSize, py = (y - OriginY) * InvCellSize;
    AxisRange(px, RadiusInCells, Columns, &i0, &i1);
    AxisRange(py, RadiusInCells, Rows, &j0, &j1);
    if (i0 <= i1 && j0 <= j1) {
      int fc = q.LastColumn, fr = q.LastRow;
      if (fc < i0 || fc > i1 || fr < j0 || fr > j1) {
        fc = std::clamp(static_cast<int>(std::clamp(px, 0.0, Columns - 1.0)), i0, i1);
        fr = std::clamp(static_cast<int>(std::clamp(py, 0.0, Rows - 1.0)), j0, j1);
        q.LastColumn = fc;
        q.LastRow = fr;
      }
      // The facets of the cells within reach, the first cell's first and
      // the others ring by ring round it, each with the highest tip it
      // could give (its top less the profile's height at its plan box):
      // tested from the highest bound down, so that the contact is found
      // early and the rest end at the first bound below it.
      // The first cell alone first: the best height it gives lets the
      // others pass over every facet, and every cell's tail, that lies
      // below it.
      q.Candidates.clear();
      GatherCell(q, fc, fr);
      TestCandidates(q, best);
      q.Candidates.clear();
      const int rings = std::max({fc - i0, i1 - fc, fr - j0, j1 - fr});
      for (int k = 1; k <= rings && !best.done; ++k)
        for (int j = std::max(fr - k, j0); j <= std::min(fr + k, j1); ++j) {
          const bool edgeRow = j == fr - k || j == fr + k;
          const int step = edgeRow ? 1 : 2 * k;
          for (int i = fc - k; i <= fc + k; i += step) {
            if (i < i0 || i > i1) continue;
            const double x0 = OriginX + i * CellSize, y0 = OriginY + j * CellSize;
            const double x1 = x0 + CellSize, y1 = y0 + CellSize;
            if ((x < x0 || x > x1) && (y < y0 || y > y1)) {
              const double cx = x < x0 ? x0 : x1, cy = y < y0 ? y0 : y1;
              if ((cx - x) * (cx - x) + (cy - y) * (cy - y) > OffsetRadius2) continue;
            }
            GatherCell(q, i, j);
          }
        }
      TestCandidates(q, best);
    }
  }
  *kind = best.kind;
  q.LastColumn = best.kind ? best.column : -1;
  q.LastRow = best.kind ? best.row : -1;
  point[2] = Allowance + q.BestZ;
  q.ContactPoint = best.kind ? MeshPoint{best.x, best.y, best.z + Allowance} : MeshPoint{x, y, NoContactZ + Allowance};
  return 0;
}

void MeshGrid::TestCandidates(MeshGridQuery& q, Contact& best) const {
  std::stable_sort(q.Candidates.begin(), q.Candidates.end(),
                   [](const MeshGridCandidate& a, const MeshGridCandidate& b) { return a.bound > b.bound; });
  for (const MeshGridCandidate& c : q.Candidates) {
    if (c.bound < q.BestZ || best.done) break;
    TestFacet(q, c, best);
  }
}

void MeshGrid::GatherCell(MeshGridQuery& q, int i, int j) const {
  const GridInfo& cell = Cells[i][j];
  // No facet of the cell can lift the cutter above its top less the
  // profile's height at the cell's plan distance (the profile rises
  // outwards): with the cell sorted by top, the cell ends there.
  const double x = q.QueryX, y = q.QueryY;
  const double x0 = OriginX + i * CellSize, y0 = OriginY + j * CellSize;
  const double dx = std::max({x0 - x, 0.0, x - x0 - CellSize}), dy = std::max({y0 - y, 0.0, y - y0 - CellSize});
  const double lift =
      OffsetCutter.ProfileHeightAtRadius(std::min(std::sqrt(dx * dx + dy * dy), OffsetRadius)) - (Eps + 1e-9);
  const double rise = lift > 0.0 ? lift : 0.0;
  for (int e = 0; e < cell.Count; ++e) {
    const double top = cell.TopZ[e];
    if (top - rise < q.BestZ || top < q.ZBottom) break;
    const int m = cell.MeshIndex[e], t = cell.FacetIndex[e];
    if (m < 0 || m >= MeshCount || t < 0 || t >= FacetBase[m + 1] - FacetBase[m]) continue;
    int& stamp = q.FacetStamp[static_cast<std::size_t>(FacetBase[m] + t)];
    if (stamp == q.QueryStamp) continue;
    stamp = q.QueryStamp;
    double bound = 0.0;
    if (FacetBound(q, m, t, top, &bound) && bound >= q.BestZ) q.Candidates.push_back(MeshGridCandidate{bound, top, m, t, i, j});
  }
}

void MeshGrid::TestFacet(MeshGridQuery& q, const MeshGridCandidate& c, Contact& best) const {
  const int m = c.mesh, t = c.facet, i = c.column, j = c.row;
  const double top = c.top, x = q.QueryX, y = q.QueryY;
  const SurfaceMesh& mesh = *Model->Meshes[m];
  const int k = GatherFacet(mesh, t, q.FacetPoints);
  q.FacetPointCount = k;
  if (k < 1) return;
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
    if (PointInPolygonXY(Cx, Cy, k, q.FacetPoints, 1e-6) != 0) {
      inside = true;
      double zp = FacetPlaneZ[m][t] - (n.y * Cy + n.x * Cx) / n.z;
      if (zp > top) zp = top;
      if (k > 3) zp -= Eps / n.z - Eps;
      const double tip = zp - zc;
      if (tip > q.BestZ) {
        q.BestZ = tip;
        best = Contact{1, Cx, Cy, zp, xc, top, i, j, q.BestZ > q.ZTop};
        q.ContactMesh = m;
        q.ContactFacet = t;
        best.z = zp;
      }
    }
  }
  if (best.done || (inside && k == 3)) return;
  TestFacetEdges(q, m, t, k, i, j, best);
}

bool MeshGrid::FacetBound(const MeshGridQuery& q, int m, int t, double top, double* bound) const {
  // No point of the facet lies higher than its top or nearer than its plan
  // box, and the profile rises outwards: the tip it can give is at most
  // the top less the profile's height there (false: the box lies beyond
  // the cutter). A face contact may lie up to the polygon test's tolerance
  // outside the facet, so the box distance is taken that much shorter.
  const double* b = &FacetBounds[m][5 * t];
  const double x = q.QueryX, y = q.QueryY;
  const double dx = std::max({b[0] - x, 0.0, x - b[1]}), dy = std::max({b[2] - y, 0.0, y - b[3]});
  const double d = std::max(std::sqrt(dx * dx + dy * dy) - 2e-6, 0.0);
  if (d > OffsetRadius) return false;
  *bound = std::max(b[4], top) - OffsetCutter.ProfileHeightAtRadius(d) + Eps + 1e-9;
  return true;
}

bool MeshGrid::TestFacetEdges(MeshGridQuery& q, int m, int t, int count, int i, int j, Contact& best) const {
  const double r = OffsetRadius;
  if (!(r > 0.0)) return false;
  const double x = q.QueryX, y = q.QueryY;
  const SurfaceMesh& mesh = *Model->Meshes[m];
  const IntTripleArray& facet = *mesh.Facets[t];
  const int first = EdgeBase[static_cast<std::size_t>(FacetBase[m] + t)];
  const int own = EdgeBase[static_cast<std::size_t>(FacetBase[m] + t) + 1] - first;
  for (int k = 0; k < count && !best.done; ++k) {
    if (k < own && q.EdgeStamp[static_cast<std::size_t>(first + k)] == q.QueryStamp) continue;
    const int nb = facet.b[k], side = facet.c[k];
    if (nb >= 0 && nb < mesh.FacetCount && side >= 0) {
      const std::size_t g = static_cast<std::size_t>(FacetBase[m] + nb);
      if (side < EdgeBase[g + 1] - EdgeBase[g]) q.EdgeStamp[static_cast<std::size_t>(EdgeBase[g] + side)] = q.QueryStamp;
    }
    const MeshPoint P = q.FacetPoints[k], Q = q.FacetPoints[(k + 1) % count];
    const MeshPoint& A = Q.z < P.z ? Q : P;
    const MeshPoint& B = Q.z < P.z ? P : Q;
    if (B.z < q.BestZ) continue;
    if ((A.x <= x - r && B.x <= x - r) || (A.x >= x + r && B.x >= x + r) || (A.y <= y - r && B.y <= y - r) ||
        (A.y >= y + r && B.y >= y + r))
      continue;
    // No point of the edge lies higher than B or nearer than the edge's
    // plan distance: when that cannot lift the cutter above the best, the
    // edge and its vertex are passed over.
    if (B.z - OffsetCutter.ProfileHeightAtRadius(std::min(PlanSegmentDistance(x, y, A, B), r)) + Eps < q.BestZ) continue;
    const EdgeHit hit = EdgeContact(q, Q.z < P.z ? Q : P, Q.z < P.z ? P : Q);
    if (hit.hit) {
      if (hit.tip > q.BestZ) {
        q.BestZ = hit.tip;
        best = Contact{2, hit.cx, hit.cy, hit.cz, hit.radius, best.top, i, j, q.BestZ > q.ZTop};
        q.ContactMesh = m;
        q.ContactFacet = t;
      }
      continue;
    }
    if (P.z < q.BestZ) continue;
    const double d2 = (P.x - x) * (P.x - x) + (P.y - y) * (P.y - y);
    if (d2 >= OffsetRadius2) continue;
    if (best.kind && P.z < best.z && d2 >= best.radius * best.radius) continue;
    const double d = std::sqrt(d2);
    const double tip = P.z - OffsetCutter.ProfileHeightAtRadius(d);
    if (tip > q.BestZ) {
      q.BestZ = tip;
      best = Contact{3, P.x, P.y, P.z, d, best.top, i, j, q.BestZ > q.ZTop};
      q.ContactMesh = m;
      q.ContactFacet = t;
    }
  }
  return best.done;
}

}  // namespace zor::mesh
