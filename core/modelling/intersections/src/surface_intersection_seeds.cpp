// Seeds of the intersection branches from the pairs of nearly flat cells
// whose boxes meet: a Newton step from the cells' centres onto the
// intersection, and where the two cells can have parallel normals (where a
// small closed loop may hide inside one pair), the critical point of the
// distance between the surfaces and a walk out from it to the loop.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "modelling/surface_intersection.h"
#include "modelling/surface_patch_tree.h"

using zor::modelling::PatchNode;
using zor::modelling::SurfacePatchTree;

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Eval {
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
};
void eval(const SurfaceData* s, double u, double v, Eval& e, bool second) {
  GeomQuery(s, u, v, e.P, e.Su, e.Sv, second ? e.Suu : nullptr, e.Svv, e.Suv);
}

// Solves the n x n system M x = r (row-major) by elimination with partial
// pivoting; false when it is singular.
bool solve(double* M, double* r, int n) {
  double scale = 0;
  for (int i = 0; i < n * n; ++i) scale = std::max(scale, std::fabs(M[i]));
  if (scale == 0) return false;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(M[i * n + c]) > std::fabs(M[p * n + c])) p = i;
    if (std::fabs(M[p * n + c]) < 1e-13 * scale) return false;
    if (p != c) {
      for (int k = 0; k < n; ++k) std::swap(M[c * n + k], M[p * n + k]);
      std::swap(r[c], r[p]);
    }
    for (int i = c + 1; i < n; ++i) {
      const double f = M[i * n + c] / M[c * n + c];
      for (int k = c; k < n; ++k) M[i * n + k] -= f * M[c * n + k];
      r[i] -= f * r[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    double s = r[c];
    for (int k = c + 1; k < n; ++k) s -= M[c * n + k] * r[k];
    r[c] = s / M[c * n + c];
  }
  return true;
}

struct Seeder {
  TraceCollector& collector;
  const SurfaceData* A;
  const SurfaceData* B;
  const TraceDomain& dom;
  SurfacePatchTree& ta;
  SurfacePatchTree& tb;
  bool out_of_memory = false;

  // Whether a recorded branch runs through both cells.
  bool covered(const PatchNode& a, const PatchNode& b) {
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = float(std::max(a.box.lo[k], b.box.lo[k]) - dom.tolM);
      hi[k] = float(std::min(a.box.hi[k], b.box.hi[k]) + dom.tolM);
    }
    RT_BOX<float, 3> box = RT_BOX<float, 3>::of_point(lo);
    box.unite(RT_BOX<float, 3>::of_point(hi));
    collector.hits.hits.clear();
    collector.tree.query(box, collector.hits);
    auto in = [](const PatchNode& n, double u, double v) {
      const double mu = 1e-9 + 0.05 * (n.u1 - n.u0), mv = 1e-9 + 0.05 * (n.v1 - n.v0);
      return u >= n.u0 - mu && u <= n.u1 + mu && v >= n.v0 - mv && v <= n.v1 + mv;
    };
    for (int id : collector.hits.hits) {
      const TracePoint* s = collector.segments[id];
      for (const TracePoint* t : {s, static_cast<const TracePoint*>(s->next)})
        if (in(a, t->p[0], t->p[1]) && in(b, t->p[2], t->p[3])) return true;
    }
    return false;
  }

  // How far a seed may move from a cell's centre in its parameters: a
  // crossing of the cells is found nearer (two cells' sizes).
  static double reach_of(const PatchNode& n) { return 2 * ((n.u1 - n.u0) + (n.v1 - n.v0)); }

  // Traces from q unless a recorded branch passes there already.
  void try_trace(const double q[4]) {
    double X[3];
    GeomQuery(B, q[2], q[3], X, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (collector.covers_point(X, dom.tolM)) return;
    if (TraceIntersectionBranch(collector, A, B, q, dom) < 0) out_of_memory = true;
  }

  // The point of the distance between the surfaces that is critical in all
  // four parameters (the normals parallel to the join), by Newton's method
  // from the cells' centres, staying near the cells.
  bool critical_point(const PatchNode& a, const PatchNode& b, double q[4]) {
    q[0] = 0.5 * (a.u0 + a.u1), q[1] = 0.5 * (a.v0 + a.v1), q[2] = 0.5 * (b.u0 + b.u1), q[3] = 0.5 * (b.v0 + b.v1);
    const double lo[4] = {std::max(0.0, 1.5 * a.u0 - 0.5 * a.u1), std::max(0.0, 1.5 * a.v0 - 0.5 * a.v1),
                          std::max(0.0, 1.5 * b.u0 - 0.5 * b.u1), std::max(0.0, 1.5 * b.v0 - 0.5 * b.v1)};
    const double hi[4] = {std::min(dom.max[0], 1.5 * a.u1 - 0.5 * a.u0), std::min(dom.max[1], 1.5 * a.v1 - 0.5 * a.v0),
                          std::min(dom.max[2], 1.5 * b.u1 - 0.5 * b.u0), std::min(dom.max[3], 1.5 * b.v1 - 0.5 * b.v0)};
    for (int it = 0; it < 20; ++it) {
      Eval ea, eb;
      eval(A, q[0], q[1], ea, true);
      eval(B, q[2], q[3], eb, true);
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = eb.P[k] - ea.P[k];
      const double* ta[2] = {ea.Su, ea.Sv};
      const double* tb[2] = {eb.Su, eb.Sv};
      const double* sa[3] = {ea.Suu, ea.Suv, ea.Svv};
      const double* sb[3] = {eb.Suu, eb.Suv, eb.Svv};
      // The gradient and Hessian of |PB - PA|² / 2.
      double g[4] = {-dot3(d, ea.Su), -dot3(d, ea.Sv), dot3(d, eb.Su), dot3(d, eb.Sv)};
      double H[16];
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          H[i * 4 + j] = dot3(ta[i], ta[j]) - dot3(d, sa[i + j]);
          H[(i + 2) * 4 + j + 2] = dot3(tb[i], tb[j]) + dot3(d, sb[i + j]);
          H[i * 4 + j + 2] = H[(j + 2) * 4 + i] = -dot3(ta[i], tb[j]);
        }
      double step[4] = {-g[0], -g[1], -g[2], -g[3]};
      if (!solve(H, step, 4)) return false;
      double moved = 0;
      for (int k = 0; k < 4; ++k) {
        const double x = std::clamp(q[k] + step[k], lo[k], hi[k]);
        moved += std::fabs(x - q[k]);
        q[k] = x;
      }
      if (moved < 1e-12) return true;
    }
    return false;
  }

  // The parameters of the foot of X on s, by Gauss-Newton steps from
  // (u, v), and the normal there; false when they leave the domain.
  static bool foot_on(const SurfaceData* s, double umax, double vmax, const double X[3], double& u, double& v,
                      double n[3]) {
    for (int it = 0; it < 8; ++it) {
      Eval e;
      eval(s, u, v, e, false);
      double w[3];
      for (int k = 0; k < 3; ++k) w[k] = X[k] - e.P[k];
      const double a11 = dot3(e.Su, e.Su), a12 = dot3(e.Su, e.Sv), a22 = dot3(e.Sv, e.Sv);
      const double b1 = dot3(w, e.Su), b2 = dot3(w, e.Sv), det = a11 * a22 - a12 * a12;
      n[0] = e.Su[1] * e.Sv[2] - e.Su[2] * e.Sv[1];
      n[1] = e.Su[2] * e.Sv[0] - e.Su[0] * e.Sv[2];
      n[2] = e.Su[0] * e.Sv[1] - e.Su[1] * e.Sv[0];
      if (!(std::fabs(det) > 1e-300)) return false;
      const double du = (a22 * b1 - a12 * b2) / det, dv = (a11 * b2 - a12 * b1) / det;
      u += du, v += dv;
      if (u < 0 || v < 0 || u > umax || v > vmax) return false;
      if (std::fabs(du) + std::fabs(dv) < 1e-13) break;
    }
    return true;
  }
  bool foot_on_B(const double X[3], double& u, double& v, double n[3]) {
    return foot_on(B, dom.max[2], dom.max[3], X, u, v, n);
  }

  // The start of a seed in a pair of cells: the centre of the smaller one
  // and the foot of its point on the other surface (from the other cell's
  // centre), so that a large flat cell does not start the search far off;
  // the two centres when there is no such foot.
  void seed_start(const PatchNode& a, const PatchNode& b, double start[4]) {
    start[0] = 0.5 * (a.u0 + a.u1), start[1] = 0.5 * (a.v0 + a.v1);
    start[2] = 0.5 * (b.u0 + b.u1), start[3] = 0.5 * (b.v0 + b.v1);
    double u, v, n[3];
    if (a.box.diagonal() >= b.box.diagonal()) {
      u = start[0], v = start[1];
      if (foot_on(A, dom.max[0], dom.max[1], b.P, u, v, n)) start[0] = u, start[1] = v;
    } else {
      u = start[2], v = start[3];
      if (foot_on_B(a.P, u, v, n)) start[2] = u, start[3] = v;
    }
  }

  // From the critical point q, along A's four parameter lines through it,
  // to where A crosses B; each crossing seeds a trace.
  void walk_out(const PatchNode& a, const double q[4]) {
    const double reach[2] = {0.75 * (a.u1 - a.u0), 0.75 * (a.v1 - a.v0)};
    constexpr int kSteps = 12;
    const double noise = 1e-6 * dom.tolM;
    for (int dir = 0; dir < 4 && !out_of_memory; ++dir) {
      const int axis = dir / 2;
      const double sign = dir % 2 ? -1 : 1;
      double uB = q[2], vB = q[3], prev_gap = 0, prev[4] = {};
      for (int k = 0; k <= kSteps; ++k) {
        double p[2] = {q[0], q[1]};
        p[axis] += sign * reach[axis] * k / kSteps;
        if (p[axis] < 0 || p[axis] > dom.max[axis]) break;
        double X[3], n[3];
        GeomQuery(A, p[0], p[1], X, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!foot_on_B(X, uB, vB, n)) break;
        double PB[3];
        GeomQuery(B, uB, vB, PB, nullptr, nullptr, nullptr, nullptr, nullptr);
        const double gap = (X[0] - PB[0]) * n[0] + (X[1] - PB[1]) * n[1] + (X[2] - PB[2]) * n[2];
        const double here[4] = {p[0], p[1], uB, vB};
        // Where the surfaces touch, the gap is rounding noise: no side.
        if (std::fabs(gap) <= noise) continue;
        if (prev_gap != 0 && (gap > 0) != (prev_gap > 0)) {
          // The crossing lies between the last two samples.
          double start[4], seed[4];
          for (int i = 0; i < 4; ++i) start[i] = 0.5 * (prev[i] + here[i]);
          if (PullOntoIntersection(A, B, dom, start, seed, reach_of(a))) try_trace(seed);
          break;
        }
        prev_gap = gap;
        std::copy(here, here + 4, prev);
      }
    }
  }

  // Critical points already walked out from (one is met from many pairs).
  std::vector<std::array<double, 4>> walked;
  bool walked_before(const double q[4]) {
    for (const auto& w : walked)
      if (std::fabs(w[0] - q[0]) + std::fabs(w[1] - q[1]) + std::fabs(w[2] - q[2]) + std::fabs(w[3] - q[3]) < 1e-7)
        return true;
    walked.push_back({q[0], q[1], q[2], q[3]});
    return false;
  }

  void pair(int i, int j) {
    const PatchNode& a = ta[i];
    const PatchNode& b = tb[j];
    const bool parallel_possible =
        std::fabs(dot3(a.N, b.N)) >= std::cos(std::min(a.cone + b.cone + 0.05, 1.5)) || dot3(a.N, a.N) == 0 ||
        dot3(b.N, b.N) == 0;
    if (covered(a, b)) return;
    double start[4], q[4];
    seed_start(a, b, start);
    if (PullOntoIntersection(A, B, dom, start, q, reach_of(a) + reach_of(b))) try_trace(q);
    if (!parallel_possible || out_of_memory) return;
    if (!critical_point(a, b, q) || walked_before(q)) return;
    // Within the cells the gap between the surfaces strays from its value
    // at the critical point (where the normals agree) by their bending
    // alone: a larger gap has no loop around it here.
    double PA[3], PB[3];
    GeomQuery(A, q[0], q[1], PA, nullptr, nullptr, nullptr, nullptr, nullptr);
    GeomQuery(B, q[2], q[3], PB, nullptr, nullptr, nullptr, nullptr, nullptr);
    const double gap = std::sqrt((PA[0] - PB[0]) * (PA[0] - PB[0]) + (PA[1] - PB[1]) * (PA[1] - PB[1]) +
                                 (PA[2] - PB[2]) * (PA[2] - PB[2]));
    if (gap > 3 * (a.bend + b.bend) + dom.tolM) return;
    walk_out(a, q);
  }
};

}  // namespace

int SeedFromCellPairs(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const TraceDomain& dom) {
  SurfacePatchTree ta, tb;
  ta.build(A, dom.tolM);
  tb.build(B, dom.tolM);
  Seeder s{collector, A, B, dom, ta, tb, false, {}};
  bool cancelled = false;
  zor::modelling::ForEachNearLeafPair(ta, tb, dom.tolM, [&](int i, int j) {
    if (zor::model::esc_pressed()) {
      cancelled = true;
      return false;
    }
    s.pair(i, j);
    return !s.out_of_memory;
  });
  if (cancelled) return 0;
  return s.out_of_memory ? -1 : 1;
}
