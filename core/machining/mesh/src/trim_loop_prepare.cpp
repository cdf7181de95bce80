// Cleaning a trimming loop in the parameter plane before it cuts the mesh:
// repeated points merged, points that do not change the 3D shape dropped,
// points snapped onto mesh vertices, self-intersections cut away.
#include <cmath>
#include <new>
#include <vector>

#include "mesh/surface_mesh.h"
#include "model/surface_eval.h"

namespace zor::mesh {

namespace {

// One loop point with everything the loop keeps per point, so that points
// are removed and inserted in step in every array.
struct LoopPoint {
  Point2 uv;
  MeshPoint p;
  int attr[5];
};

using Loop = std::vector<LoopPoint>;

Loop LoadLoop(const SampledCurve& c) {
  const int n = std::min(c.PointCount, c.Params.count);
  Loop loop(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    LoopPoint& lp = loop[static_cast<std::size_t>(i)];
    lp.uv = c.Params.data[i];
    lp.p = i < c.Points.count ? c.Points.data[i] : MeshPoint{0.0, 0.0, 0.0};
    for (int k = 0; k < 5; ++k) lp.attr[k] = i < c.Attributes[k].count ? c.Attributes[k].data[i] : 0;
  }
  return loop;
}

// The loop never grows while it is prepared, so the arrays have room.
void StoreLoop(const Loop& loop, SampledCurve& c) {
  const int n = static_cast<int>(loop.size());
  for (int i = 0; i < n; ++i) {
    const LoopPoint& lp = loop[static_cast<std::size_t>(i)];
    c.Params.data[i] = lp.uv;
    if (i < c.Points.count) c.Points.data[i] = lp.p;
    for (int k = 0; k < 5; ++k)
      if (i < c.Attributes[k].count) c.Attributes[k].data[i] = lp.attr[k];
  }
  c.PointCount = n;
}

void CloseLoop(Loop& loop) {
  if (!loop.empty()) loop.back() = loop.front();
}

double L1(const Point2& a, const Point2& b) { return std::fabs(a.u - b.u) + std::fabs(a.v - b.v); }

// Consecutive points closer than tol become one; the closing point only
// drops the count.
void MergePass(Loop& loop, double tol) {
  std::size_t i = 0;
  while (i + 1 < loop.size() && loop.size() >= 3) {
    if (L1(loop[i].uv, loop[i + 1].uv) < tol)
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i + 1));
    else
      ++i;
  }
  CloseLoop(loop);
}

// ---- Simplification

class Simplifier {
 public:
  Simplifier(const SurfaceMesh& mesh, Loop& loop) : mesh_(mesh), loop_(loop) {}

  void Run(std::vector<double>& turn) {
    for (int k = 0; k < Distinct(); ++k) turn[static_cast<std::size_t>(k)] = Turn(k);
    while (loop_.size() > 3) {
      int best = -1;
      for (int k = 0; k < Distinct(); ++k)
        if (turn[static_cast<std::size_t>(k)] < 1.0 && (best < 0 || turn[static_cast<std::size_t>(k)] < turn[static_cast<std::size_t>(best)]))
          best = k;
      if (best < 0) return;
      if (!CloseToChord(best)) {
        turn[static_cast<std::size_t>(best)] = 2.0;
        continue;
      }
      loop_.erase(loop_.begin() + best);
      turn.erase(turn.begin() + best);
      if (best == 0) CloseLoop(loop_);
      if (loop_.size() <= 3) return;
      const int prev = best == 0 ? Distinct() - 1 : best - 1;
      const int next = best == Distinct() ? 0 : best;
      turn[static_cast<std::size_t>(prev)] = Turn(prev);
      turn[static_cast<std::size_t>(next)] = Turn(next);
    }
  }

 private:
  int Distinct() const { return static_cast<int>(loop_.size()) - 1; }
  const Point2& P(int k) const { return loop_[static_cast<std::size_t>(k)].uv; }
  int Prev(int k) const { return k == 0 ? Distinct() - 1 : k - 1; }
  int Next(int k) const { return k + 1 == Distinct() ? 0 : k + 1; }

  // 2.0 for a turn of 90 degrees or more, else the sine of the turn.
  double Turn(int k) const {
    const Point2 a = Vec2Sub(P(k), P(Prev(k)));
    const Point2 b = Vec2Sub(P(Next(k)), P(k));
    if (a.u * b.u + a.v * b.v <= 0.0) return 2.0;
    return std::fabs(a.u * b.v - a.v * b.u) / (Vec2ApproxLength(a.u, a.v) * Vec2ApproxLength(b.u, b.v));
  }

  // Whether dropping vertex k moves the surface by at most MergeAccuracy.
  bool CloseToChord(int k) const {
    if (!mesh_.Surface) return false;
    const Point2& prev = P(Prev(k));
    const Point2& next = P(Next(k));
    const Point2 a = Vec2Sub(P(k), prev), b = Vec2Sub(next, P(k));
    const double la = Vec2ApproxLength(a.u, a.v);
    const double lb = Vec2ApproxLength(b.u, b.v);
    const double f = la + lb > 0.0 ? la / (la + lb) : 0.0;
    const double qu = std::clamp(prev.u + f * (next.u - prev.u), mesh_.UvMin.u, mesh_.UvMax.u);
    const double qv = std::clamp(prev.v + f * (next.v - prev.v), mesh_.UvMin.v, mesh_.UvMax.v);
    double q[3], pk[3];
    GeomQuery(mesh_.Surface, qu, qv, q, nullptr, nullptr, nullptr, nullptr, nullptr);
    GeomQuery(mesh_.Surface, P(k).u, P(k).v, pk, nullptr, nullptr, nullptr, nullptr, nullptr);
    return std::hypot(q[0] - pk[0], q[1] - pk[1], q[2] - pk[2]) <= mesh_.MergeAccuracy;
  }

  const SurfaceMesh& mesh_;
  Loop& loop_;
};

// ---- Snapping

void SnapToVertices(const SurfaceMesh& mesh, Loop& loop) {
  const auto snap = [&](const Point2& vertex) {
    for (LoopPoint& lp : loop)
      if (L1(lp.uv, vertex) < mesh.UvMergeTol) lp.uv = vertex;
  };
  for (int i = 0; i < std::min(mesh.VertexCount, mesh.VertexParams.count); ++i) snap(mesh.VertexParams.data[i]);
  for (int i = 1; i < std::min(mesh.ExtraCount, mesh.ExtraParams.count); ++i) snap(mesh.ExtraParams.data[i]);
}

// ---- Self-intersections

struct Crossing {
  int i = -1, j = -1;
  Point2 X{0.0, 0.0};
};

// Scans the segments for a crossing met from both sides; false when none.
bool FindConfirmedCrossing(const SurfaceMesh& mesh, const Loop& loop, Crossing& found) {
  const int m = static_cast<int>(loop.size()) - 1;  // segments
  Crossing remembered;
  for (int i = 0; i < m; ++i) {
    for (int step = 1; step <= m - 1; ++step) {
      const int j = (i + step) % m;
      if (j == i + 1 || j + 1 == i || (i == 0 && j == m - 1) || (i == m - 1 && j == 0)) continue;
      if (remembered.i >= 0 && j < remembered.i) continue;
      const SegmentHit hit = mesh.SegmentIntersect2D(loop[static_cast<std::size_t>(i)].uv, loop[static_cast<std::size_t>(i + 1)].uv,
                                                     loop[static_cast<std::size_t>(j)].uv, loop[static_cast<std::size_t>(j + 1)].uv);
      if (hit.status != 1) continue;
      if (remembered.i == j && remembered.j == i) {
        found = remembered;
        return true;
      }
      remembered = Crossing{i, j, hit.X};
      break;
    }
  }
  return false;
}

// Keeps the part that spans more segments, with the crossing as a vertex.
void CutCrossing(const SurfaceMesh& mesh, Loop& loop, const Crossing& c) {
  const int m = static_cast<int>(loop.size()) - 1;
  const int span_j_to_i = (c.i - c.j + m) % m;
  // Removed: the points strictly inside the part from segment `first` to
  // segment `last`, that is points first + 1 .. last (cyclic).
  const bool drop_i_to_j = span_j_to_i >= (m + 1) / 2.0;
  const int first = drop_i_to_j ? c.i : c.j;
  const int last = drop_i_to_j ? c.j : c.i;
  LoopPoint x = loop[static_cast<std::size_t>(first)];
  x.uv = c.X;
  if (mesh.Surface) {
    double p[3];
    GeomQuery(mesh.Surface, c.X.u, c.X.v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
    x.p = MeshPoint{p[0], p[1], p[2]};
  }
  Loop kept;
  if (first < last) {
    kept.assign(loop.begin(), loop.begin() + first + 1);
    kept.push_back(x);
    kept.insert(kept.end(), loop.begin() + last + 1, loop.begin() + m);
  } else {
    // The removed part held p0: the loop now starts at the crossing.
    kept.push_back(x);
    kept.insert(kept.end(), loop.begin() + last + 1, loop.begin() + first + 1);
  }
  kept.push_back(kept.front());
  loop.swap(kept);
}

}  // namespace

namespace {

int Prepare(const SurfaceMesh& mesh, SampledCurve& curve) {
  Loop loop = LoadLoop(curve);
  MergePass(loop, mesh.ParamTol);
  MergePass(loop, mesh.UvMergeTol);
  if (loop.size() < 4) {
    StoreLoop(loop, curve);
    return -2;
  }
  // Without room for the turn values the loop is used as merged.
  if (!MeshAllocFails()) {
    std::vector<double> turn(loop.size(), 2.0);
    Simplifier(mesh, loop).Run(turn);
    if (loop.size() >= 4) {
      SnapToVertices(mesh, loop);
      Crossing c;
      while (loop.size() >= 4 && FindConfirmedCrossing(mesh, loop, c)) CutCrossing(mesh, loop, c);
    }
  }
  StoreLoop(loop, curve);
  return loop.size() < 4 ? -2 : 0;
}

}  // namespace

int SurfaceMesh::PrepareTrimLoop(SampledCurve* curve) const {
  if (!curve) return 2;
  if (curve->PointCount < 4 || curve->Params.count < curve->PointCount) return -2;
  try {
    return Prepare(*this, *curve);
  } catch (const std::bad_alloc&) {
    // The working copy could not be made: the loop is left as it came.
    return 0;
  }
}

}  // namespace zor::mesh
