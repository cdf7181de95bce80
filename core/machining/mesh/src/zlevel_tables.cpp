// The tables of the Z-level object: the Z levels by the slopes of the grid
// and the slope values of its nodes and extra samples.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "base/messages.h"
#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

constexpr double kNoSurface = -1e20;

// The step of every height: the smallest step of the intervals covering
// it, maxStep elsewhere; kept as pieces (top, step) from the top down,
// each reaching down to the next piece's top.
struct StepProfile {
  std::vector<std::pair<double, double>> pieces;  // (top, step), tops decreasing
  double outside = 0.0;

  void Build(std::vector<std::pair<double, double>>& bounds, std::vector<double>& steps, double maxStep) {
    outside = maxStep;
    // Sweep from the top: +step at an interval's top, -step at its bottom.
    struct Event {
      double z;
      int interval;
      bool top;
    };
    std::vector<Event> ev;
    for (size_t i = 0; i < bounds.size(); ++i) {
      ev.push_back({bounds[i].second, static_cast<int>(i), true});
      ev.push_back({bounds[i].first, static_cast<int>(i), false});
    }
    std::sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
      return a.z != b.z ? a.z > b.z : (a.top && !b.top);
    });
    std::multiset<double> active;
    for (size_t e = 0; e < ev.size();) {
      const double z = ev[e].z;
      for (; e < ev.size() && ev[e].z == z; ++e) {
        const double s = steps[static_cast<size_t>(ev[e].interval)];
        if (ev[e].top) active.insert(s);
        else active.erase(active.find(s));
      }
      const double s = active.empty() ? maxStep : *active.begin();
      if (pieces.empty() || pieces.back().second != s) pieces.push_back({z, s});
    }
  }
  // The step of the piece holding z.
  double At(double z) const {
    double s = outside;
    for (const auto& p : pieces) {
      if (p.first < z) break;
      s = p.second;
    }
    return s;
  }
};

double Normal(double hxp, double hxm, double hyp, double hym, double dx, double dy) {
  const double nx = -(hxp - hxm) * dy, ny = -(hyp - hym) * dx, nz = dx * dy;
  const double L = std::sqrt(nx * nx + ny * ny + nz * nz);
  return L > 0.0 ? std::fabs(nz) / L : 1.0;
}

}  // namespace

int Zlevel::Z_Level_Tab(double minStep, double maxStep, DoubleArray* levels, int* count) {
  *count = 0;
  if (XNodes.count == 0 || YNodes.count == 0 || !NodeZ) {
    gprintf(" Отсутствует сетка поверхности фрезы (Zlevel::Z_Level_Tab())");
    return 0;
  }
  // Without a step table there is no step to read.
  if (Grid.Cutter.Ini_Step(minStep) != 0) return 1;
  std::vector<std::pair<double, double>> bounds;
  std::vector<double> steps;
  double top = -1e30;
  for (int i = 1; i < NX; ++i)
    for (int j = 1; j < NY; ++j) {
      const double h = NodeZ[i][j];
      if (h < kNoSurface) continue;
      const double dx = XNodes[i + 1] - XNodes[i - 1], dy = YNodes[j + 1] - YNodes[j - 1];
      const double nz = Normal(NodeZ[i + 1][j], NodeZ[i - 1][j], NodeZ[i][j + 1], NodeZ[i][j - 1], dx, dy);
      double dz = 0.0, dxy = 0.0;
      Grid.Cutter.StepForSlope(nz, &dz, &dxy);
      dz = std::clamp(dz, minStep, maxStep);
      top = std::max(top, h);
      bounds.push_back({h - dz / 2.0, h + dz / 2.0});
      steps.push_back(dz);
    }
  if (top < -1e29) {
    // No interior node rests on the surface: the grid's own top and bottom.
    top = ZMax;
  }
  StepProfile profile;
  profile.Build(bounds, steps, maxStep);
  std::vector<double> out{top};
  while (out.back() > ZMin) {
    const double prev = out.back();
    double next = prev - profile.At(prev);
    // No range is crossed with a larger step than its own.
    for (size_t k = 0; k < profile.pieces.size(); ++k) {
      const double T = profile.pieces[k].first;
      if (T >= prev) continue;
      if (!(next < T)) break;
      next = std::max(next, T - profile.pieces[k].second);
    }
    out.push_back(next <= ZMin ? ZMin : next);
  }
  if (DoubleArrayGrow(*levels, static_cast<int>(out.size())) != 0) return 1;
  for (size_t k = 0; k < out.size(); ++k) (*levels)[static_cast<int>(k)] = out[k];
  *count = static_cast<int>(out.size());
  return 0;
}

int Zlevel::Z_Level_Tab() {
  if (YNodes.count == 0 || XNodes.count == 0 || !NodeZ || NX < 1 || NY < 1) {
    gprintf(" Отсутствует сетка поверхности фрезы (Zlevel::Z_Level_Tab())");
    return 0;
  }
  const int code = NodeSlopes();
  return code != 0 ? code : SampleSlopes();
}

namespace {

// The smallest and largest |nz| of the four triangles (P, +a, +b), (P, +b,
// -a), (P, -a, -b), (P, -b, +a).
void FourTriangles(const MeshPoint& P, const MeshPoint& ap, const MeshPoint& bp, const MeshPoint& am,
                   const MeshPoint& bm, float* f1, float* f2) {
  const MeshPoint ring[4] = {ap, bp, am, bm};
  double lo = 1.0, hi = 0.0;
  for (int k = 0; k < 4; ++k) {
    const MeshPoint& u = ring[k];
    const MeshPoint& v = ring[(k + 1) % 4];
    MeshPoint n = Vec3Cross({u.x - P.x, u.y - P.y, u.z - P.z}, {v.x - P.x, v.y - P.y, v.z - P.z});
    Vec3NormalizeInPlace(n);
    lo = std::min(lo, std::fabs(n.z));
    hi = std::max(hi, std::fabs(n.z));
  }
  *f1 = static_cast<float>(lo);
  *f2 = static_cast<float>(hi);
}

}  // namespace

int Zlevel::NodeSlopes() {
  NodeF1 = static_cast<float**>(std::calloc(static_cast<size_t>(NX) + 1, sizeof(float*)));
  NodeF2 = static_cast<float**>(std::calloc(static_cast<size_t>(NX) + 1, sizeof(float*)));
  if (!NodeF1 || !NodeF2) return 1;
  for (int i = 0; i <= NX; ++i) {
    NodeF1[i] = static_cast<float*>(std::calloc(static_cast<size_t>(NY) + 1, sizeof(float)));
    NodeF2[i] = static_cast<float*>(std::calloc(static_cast<size_t>(NY) + 1, sizeof(float)));
    if (!NodeF1[i] || !NodeF2[i]) return 1;
  }
  auto xs = [&](int i, int j, int e) { return XLineFirst && XLineS ? XLineFirst[i][j + e] : 0; };
  for (int i = 1; i < NX; ++i)
    for (int j = 1; j < NY; ++j) {
      if (NodeZ[i][j] < kNoSurface) continue;
      const MeshPoint P{XNodes[i], YNodes[j], NodeZ[i][j]};
      // The nearest extra sample on the node's lines, else the next node.
      MeshPoint xp{XNodes[i + 1], YNodes[j], NodeZ[i + 1][j]}, xm{XNodes[i - 1], YNodes[j], NodeZ[i - 1][j]};
      MeshPoint yp{XNodes[i], YNodes[j + 1], NodeZ[i][j + 1]}, ym{XNodes[i], YNodes[j - 1], NodeZ[i][j - 1]};
      if (YLineFirst && YLineS) {
        const int* f = YLineFirst[j];
        if (f[i] < f[i + 1]) xp = MeshPoint{YLineS[j][f[i]], YNodes[j], YLineZ[j][f[i]]};
        if (f[i - 1] < f[i]) xm = MeshPoint{YLineS[j][f[i] - 1], YNodes[j], YLineZ[j][f[i] - 1]};
      }
      if (XLineFirst && XLineS) {
        if (xs(i, j, 0) < xs(i, j, 1)) yp = MeshPoint{XNodes[i], XLineS[i][xs(i, j, 0)], XLineZ[i][xs(i, j, 0)]};
        if (xs(i, j - 1, 0) < xs(i, j, 0))
          ym = MeshPoint{XNodes[i], XLineS[i][xs(i, j, 0) - 1], XLineZ[i][xs(i, j, 0) - 1]};
      }
      FourTriangles(P, xp, yp, xm, ym, &NodeF1[i][j], &NodeF2[i][j]);
    }
  return 0;
}

int Zlevel::SampleSlopes() {
  XLineF1 = new (std::nothrow) FloatArray[static_cast<size_t>(NX) + 1];
  XLineF2 = new (std::nothrow) FloatArray[static_cast<size_t>(NX) + 1];
  YLineF1 = new (std::nothrow) FloatArray[static_cast<size_t>(NY) + 1];
  YLineF2 = new (std::nothrow) FloatArray[static_cast<size_t>(NY) + 1];
  if (!XLineF1 || !XLineF2 || !YLineF1 || !YLineF2) return 1;
  const double across = LineTol / 4.0;
  auto dropAt = [&](double x, double y) {
    double q[3] = {x, y, 0.0};
    int kind = 0;
    Drop(&kind, q);
    return MeshPoint{x, y, q[2]};
  };
  // Line k of n + 1 nodes at fixed c; samples (s, z) between them.
  auto line = [&](int nodes, const DoubleArray& along, const DoubleArray& S, const DoubleArray& Z, FloatArray& F1,
                  FloatArray& F2, double ax, double ay, auto nodeAt, auto point) -> int {
    if (FloatArrayResize(F1, S.count) || FloatArrayResize(F2, S.count)) return 1;
    for (int k = 0; k < S.count; ++k) {
      // A sample without surface has no slope, as a node without one.
      if (Z[k] < kNoSurface) {
        F1[k] = F2[k] = 0.0f;
        continue;
      }
      const MeshPoint P = point(S[k], Z[k]);
      // Neighbours along the line: the samples beside it, else the nodes.
      int e = 0;
      while (e + 1 < nodes && along[e + 1] < S[k]) ++e;
      const MeshPoint before = k > 0 && S[k - 1] > along[e] ? point(S[k - 1], Z[k - 1]) : nodeAt(e);
      const MeshPoint after = k + 1 < S.count && S[k + 1] < along[std::min(e + 1, nodes - 1)]
                                  ? point(S[k + 1], Z[k + 1])
                                  : nodeAt(std::min(e + 1, nodes - 1));
      // Across the line: the cutter's heights a quarter of LineTol aside.
      const MeshPoint side1 = dropAt(P.x + ax * across, P.y + ay * across);
      const MeshPoint side2 = dropAt(P.x - ax * across, P.y - ay * across);
      FourTriangles(P, after, side1, before, side2, &F1[k], &F2[k]);
    }
    return 0;
  };
  for (int i = 0; i <= NX; ++i) {
    if (!XLineS || !XLineZ) break;
    const double x = XNodes[i];
    if (line(NY + 1, YNodes, XLineS[i], XLineZ[i], XLineF1[i], XLineF2[i], 1.0, 0.0,
             [&](int j) { return MeshPoint{x, YNodes[j], NodeZ[i][j]}; },
             [&](double s, double z) { return MeshPoint{x, s, z}; }))
      return 1;
  }
  for (int j = 0; j <= NY; ++j) {
    if (!YLineS || !YLineZ) break;
    const double y = YNodes[j];
    if (line(NX + 1, XNodes, YLineS[j], YLineZ[j], YLineF1[j], YLineF2[j], 0.0, 1.0,
             [&](int i) { return MeshPoint{XNodes[i], y, NodeZ[i][j]}; },
             [&](double s, double z) { return MeshPoint{s, y, z}; }))
      return 1;
  }
  return 0;
}

}  // namespace zor::mesh
