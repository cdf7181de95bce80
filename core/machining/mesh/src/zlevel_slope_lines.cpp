// Slope boundary lines on the Z-level grid: the curves along which the
// cutter surface's slope equals a given angle, traced as iso-lines of the
// grid's slope values (cosines of the slope at the nodes and the extra
// samples), straightened, oriented and drawn as polylines in 3D.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "line_drawing.h"
#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

constexpr double kNoSurface = -1e20;
constexpr double kPi = 3.14159265358979323846;
constexpr double kBand = 3.0 * kPi / 180.0;
constexpr int kMaxSlopeSteps = 100000;

double Octagonal(double dx, double dy) {
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  return (ax + ay + 0.41421356 * std::fabs(ax - ay)) * 0.70710678;
}

// One segment of a cell's boundary walked counter-clockwise: the side, the
// segment's index in the side's profile, and its two ends in walking order.
struct WalkSegment {
  int side, k;
  double s0, z0, s1, z1;
  float f0, f1;
};

// A height between two profile samples, a sample without surface giving
// way to the other.
double Between(double z0, double z1, double t) {
  if (z0 < kNoSurface) return z1;
  if (z1 < kNoSurface) return z0;
  return z0 + t * (z1 - z0);
}

}  // namespace

int Zlevel::BuildSlopeProfile(int* i, int* j, int flag) {
  if (BuildEdgeProfile(i, j, flag)) return 1;
  if (EdgeCount > EdgeF1.count && (FloatArrayGrow(EdgeF1, EdgeCount + 10) || FloatArrayGrow(EdgeF2, EdgeCount + 10)))
    return 1;
  const int samples = EdgeCount - 2;
  float** nodes[2] = {NodeF1, NodeF2};
  FloatArray* lines[2] = {flag == 0 ? XLineF1 : YLineF1, flag == 0 ? XLineF2 : YLineF2};
  FloatArray* out[2] = {&EdgeF1, &EdgeF2};
  for (int t = 0; t < 2; ++t) {
    FloatArray& f = *out[t];
    f[0] = nodes[t][*i][*j];
    for (int s = 0; s < samples; ++s) {
      const FloatArray& line = lines[t][flag == 0 ? *i : *j];
      f[s + 1] = EdgeFirst + s < line.count ? line[EdgeFirst + s] : f[0];
    }
    f[samples + 1] = flag == 0 ? nodes[t][*i][*j + 1] : nodes[t][*i + 1][*j];
  }
  return 0;
}

namespace {

// The segments of the boundary of cell (i, j) counter-clockwise, starting
// just past segment k of side `side` and ending with it (the segment of
// the entry itself comes last).
int CellWalk(Zlevel& z, int i, int j, int side, int k, std::vector<WalkSegment>* walk) {
  walk->clear();
  const bool second = z.SlopeTableSel != 0;
  std::vector<WalkSegment> sides[4];
  for (int s = 0; s < 4; ++s) {
    int li = i + (s == 1 ? 1 : 0), lj = j + (s == 2 ? 1 : 0);
    if (z.BuildSlopeProfile(&li, &lj, s == 1 || s == 3 ? 0 : 1)) return 1;
    const FloatArray& f = second ? z.EdgeF2 : z.EdgeF1;
    const bool ascending = s == 0 || s == 1;
    for (int q = 0; q + 1 < z.EdgeCount; ++q) {
      const int a = ascending ? q : z.EdgeCount - 1 - q, b = ascending ? a + 1 : a - 1;
      sides[s].push_back({s, ascending ? a : b, z.EdgeS[a], z.EdgeZ[a], z.EdgeS[b], z.EdgeZ[b], f[a], f[b]});
    }
  }
  const std::vector<WalkSegment>& own = sides[side];
  std::size_t at = 0;
  while (at < own.size() && own[at].k != k) ++at;
  walk->insert(walk->end(), own.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, own.size())), own.end());
  for (int s = 1; s < 4; ++s) walk->insert(walk->end(), sides[(side + s) % 4].begin(), sides[(side + s) % 4].end());
  walk->insert(walk->end(), own.begin(), own.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, own.size())));
  return 0;
}

}  // namespace

// Follows the slope line from segment k of the bottom side of cell (i, j)
// (values rising through SlopeCos in +x) with the flatter side on the
// right, cell by cell, into Points3D; when the line leaves the grid it is
// followed from the seed the other way as well and the two halves joined.
// 0; 1 out of memory; 10 a line that does not close within its steps; -2
// a seed that is no crossing.
int Zlevel::TraceSlopeLine(int i, int j, int k) {
  Points3DCount = 0;
  std::vector<MeshPoint> forward, backward;
  int rc = SlopeLineHalf(i, j, 0, k, false, &forward);
  if (rc == 2 && j > 0) rc = SlopeLineHalf(i, j - 1, 2, k, true, &backward);
  if (rc != 0 && rc != 2) return rc;
  const std::size_t n = forward.size() + (backward.empty() ? 0 : backward.size() - 1);
  if (PointArrayGrow(Points3D, static_cast<int>(n) + 1)) return 1;
  int m = 0;
  for (std::size_t q = backward.size(); q > 1; --q) Points3D[m++] = backward[q - 1];
  for (const MeshPoint& p : forward) Points3D[m++] = p;
  Points3DCount = m;
  return 0;
}

// One way of a slope line from its seed crossing on `side` of cell (i, j),
// the values read the other way round when `reverse`. 0 closed (the last
// point repeats the first); 2 the line left the grid.
int Zlevel::SlopeLineHalf(int i, int j, int side, int k, bool reverse, std::vector<MeshPoint>* pts) {
  const float level = SlopeCos;
  auto high = [&](float f) { return reverse ? f < level : f >= level; };
  std::vector<WalkSegment> walk;
  // The seed crossing on its own side.
  if (CellWalk(*this, i, j, side, k, &walk)) return 1;
  const WalkSegment& seed = walk.back();
  if (!high(seed.f1) || high(seed.f0)) return -2;
  auto crossing = [&](const WalkSegment& w, int cellI, int cellJ) {
    const double t = (w.f0 - level) / static_cast<double>(w.f0 - w.f1);
    const double s = w.s0 + t * (w.s1 - w.s0), h = Between(w.z0, w.z1, t);
    const bool onX = w.side == 1 || w.side == 3;
    const double fixed = onX ? XNodes[cellI + (w.side == 1 ? 1 : 0)] : YNodes[cellJ + (w.side == 2 ? 1 : 0)];
    return onX ? MeshPoint{fixed, s, h} : MeshPoint{s, fixed, h};
  };
  pts->push_back(crossing(seed, i, j));
  const int seedI = i, seedJ = j, seedSide = side, seedK = k;
  for (int steps = 0; steps < kMaxSlopeSteps; ++steps) {
    if (CellFlags) CellFlags[i][j] |= 1;
    if (CellWalk(*this, i, j, side, k, &walk)) return 1;
    const WalkSegment* exit = nullptr;
    for (const WalkSegment& w : walk)
      if (!high(w.f1)) {
        exit = &w;
        break;
      }
    if (!exit) return 10;
    pts->push_back(crossing(*exit, i, j));
    static constexpr int kDi[4] = {0, 1, 0, -1}, kDj[4] = {-1, 0, 1, 0};
    i += kDi[exit->side];
    j += kDj[exit->side];
    side = (exit->side + 2) % 4;
    k = exit->k;
    if (i < 0 || j < 0 || i >= NX || j >= NY) return 2;
    if (i == seedI && j == seedJ && side == seedSide && k == seedK) {
      pts->back() = pts->front();
      return 0;
    }
  }
  return 10;
}

// The closed point list (first = last) without the steps shorter than tol
// (octagonal length in plan): each point closer than tol to the one kept
// before it is dropped. Lists of fewer than 6 points stay as they are; a
// list left without a step longer than tol becomes empty. 0.
int RelaxSlopeLine(double tol, int* n, PointArray* pts) {
  if (*n < 6) return 0;
  PointArray& p = *pts;
  int kept = 1;
  for (int k = 1; k < *n - 1; ++k)
    if (Octagonal(p[k].x - p[kept - 1].x, p[k].y - p[kept - 1].y) > tol) p[kept++] = p[k];
  // The last kept point must stand apart from the closing one too.
  while (kept > 1 && Octagonal(p[0].x - p[kept - 1].x, p[0].y - p[kept - 1].y) <= tol) --kept;
  if (kept < 2) {
    *n = 0;
    return 0;
  }
  p[kept] = p[0];
  *n = kept + 1;
  return 0;
}

// 1 counter-clockwise, 0 clockwise, by the cyclic order in which the list
// reaches its extreme points in x and y (right, top, left, bottom
// counter-clockwise); -1 when the order does not decide.
int PolylineOrientation(int n, const PointArray& pts) {
  if (n < 3) return -1;
  const int m = n - 1 >= 3 && pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y ? n - 1 : n;
  int right = 0, top = 0, left = 0, bottom = 0;
  for (int k = 1; k < m; ++k) {
    if (pts[k].x > pts[right].x) right = k;
    if (pts[k].y > pts[top].y) top = k;
    if (pts[k].x < pts[left].x) left = k;
    if (pts[k].y < pts[bottom].y) bottom = k;
  }
  // Met in that order the four steps between them add up to one round
  // forwards; met the other way round, to one round backwards.
  const int order[4] = {right, top, left, bottom};
  int ahead = 0, behind = 0;
  for (int q = 0; q < 4; ++q) {
    const int d = ((order[(q + 1) % 4] - order[q]) % m + m) % m;
    ahead += d;
    behind += d == 0 ? 0 : m - d;
  }
  if (ahead == m && behind != m) return 1;
  if (behind == m && ahead != m) return 0;
  return -1;
}

EntListNode* Zlevel::SlopeLines(double angle, int* count, int* error) {
  *count = 0;
  *error = 0;
  if (XNodes.count == 0 || YNodes.count == 0 || !NodeZ || NX < 1 || NY < 2) {
    gprintf(" Отсутствует сетка поверхности фрезы (Zlevel::Z_Level_Tab())");
    return nullptr;
  }
  if (!NodeF1 && (*error = Z_Level_Tab()) != 0) {
    Clear_Setka();
    return nullptr;
  }
  SlopeCos = static_cast<float>(std::cos(angle));
  SlopeCosHigh = angle - kBand < 0 ? 1.0f : static_cast<float>(std::cos(angle - kBand));
  SlopeCosLow = angle + kBand <= 1.57079632679 ? static_cast<float>(std::cos(angle + kBand)) : 0.0f;
  for (int i = 0; i < NX; ++i)
    for (int j = 0; j < NY; ++j) CellFlags[i][j] = 0;
  EntListNode* entities = nullptr;
  for (int i = 0; i < NX && *error == 0; ++i)
    for (int j = 0; j < NY - 1 && *error == 0; ++j) {
      if (CellFlags[i][j] & 1) continue;
      int li = i, lj = j;
      if (BuildSlopeProfile(&li, &lj, 1)) {
        *error = 1;
        break;
      }
      const FloatArray& f = SlopeTableSel ? EdgeF2 : EdgeF1;
      int seed = -1;
      for (int k = 0; k + 1 < EdgeCount && seed < 0; ++k)
        if (f[k] < SlopeCos && f[k + 1] >= SlopeCos) seed = k;
      if (seed < 0) continue;
      const int rc = TraceSlopeLine(i, j, seed);
      if (rc == -2) continue;
      if (rc != 0) {
        *error = rc;
        break;
      }
      SlopeBand();
      DrawSlopeLine(&entities, count);
    }
  if (*error != 0) Clear_Setka();
  return entities;
}

// Cells beside the traced ones whose four nodes all lie within the ±3°
// band around the slope are taken as seen: their crossings are the noise
// of the same boundary and start no line of their own.
void Zlevel::SlopeBand() {
  const float* const* f = SlopeTableSel ? NodeF2 : NodeF1;
  auto inBand = [&](int i, int j) {
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        const float v = f[i + a][j + b];
        if (v < SlopeCosLow || v > SlopeCosHigh) return false;
      }
    return true;
  };
  for (int i = 0; i < NX; ++i)
    for (int j = 0; j < NY; ++j) {
      if (!(CellFlags[i][j] & 1)) continue;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int a = i + di, b = j + dj;
          if (a >= 0 && b >= 0 && a < NX && b < NY && !(CellFlags[a][b] & 1) && inBand(a, b)) CellFlags[a][b] |= 2;
        }
    }
  for (int i = 0; i < NX; ++i)
    for (int j = 0; j < NY; ++j)
      if (CellFlags[i][j] & 2) CellFlags[i][j] = 1;
}

// The traced line: a closed one straightened and run clockwise, then drawn
// when it has more than 2 points (not a 3-point line whose first two points
// lie within 2 cells).
void Zlevel::DrawSlopeLine(EntListNode** entities, int* count) {
  int n = Points3DCount;
  const bool closed = n >= 2 && Points3D[0].x == Points3D[n - 1].x && Points3D[0].y == Points3D[n - 1].y;
  if (closed) {
    RelaxSlopeLine(Tol, &n, &Points3D);
    if (PolylineOrientation(n, Points3D) == 1) std::reverse(&Points3D[0], &Points3D[0] + n);
  }
  Points3DCount = n;
  if (n <= 2) return;
  const MeshPoint& a = Points3D[0];
  const MeshPoint& b = Points3D[1];
  if (n == 3 && std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) <= 2 * CellX) return;
  *count += PrependPolyline(entities, Points3D, n);
}

}  // namespace zor::mesh
