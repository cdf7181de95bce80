// Patch grids between boundary curves: each patch is a blended (Coons-type)
// interpolation of four boundary pieces with four twist vectors. The
// evaluator keeps the boundary values of its last call and re-evaluates only
// what changed; that state lives per thread, so that surfaces of this kind
// may be evaluated from several threads at once.
#include <atomic>
#include <cmath>

#include "model/curve_eval.h"
#include "model/surface_eval.h"

using namespace zor::model;

namespace {

// Bumped whenever a surface is forgotten: a thread's state from an older
// generation is not trusted (the surface data may have been freed and its
// address reused, or its curves changed). It goes with the thread-local
// caches it invalidates, for every thread and document alike.
std::atomic<unsigned long> g_generation{1};

struct Boundary {
  Point3d p{}, d1{}, d2{};
};

struct Blends {
  double F[2], G[2], F1[2], G1[2], F2[2], G2[2];  // values and derivatives
};

Blends blends(double x) {
  Blends b;
  const double f1 = (3 - 2 * x) * x * x;
  b.F[0] = 1 - f1;
  b.F[1] = f1;
  b.G[0] = (1 - x) * (1 - x) * x;
  b.G[1] = -(1 - x) * x * x;
  b.F1[0] = -6 * x * (1 - x);
  b.F1[1] = 6 * x * (1 - x);
  b.G1[0] = (1 - 3 * x) * (1 - x);
  b.G1[1] = 3 * x * x - 2 * x;
  b.F2[0] = 12 * x - 6;
  b.F2[1] = 6 - 12 * x;
  b.G2[0] = 6 * x - 4;
  b.G2[1] = 6 * x - 2;
  return b;
}

struct CoonsState {
  const SurfaceData* surface = nullptr;
  unsigned long generation = 0;
  int column = -1, row = -1;
  double u = 0, v = 0;
  Boundary a, b, c, d;  // a, b at t; c, d at s
  Point3d corner[2][2]{};  // [s][t]
  Blends bs{}, bt{};
  long evaluations = 0;
};

// A cache of each thread: the last surface it evaluated.
thread_local CoonsState t_state;

int boundary_count(const SurfaceData* s) {
  const int c = static_cast<int>(s->u_range), r = static_cast<int>(s->v_range);
  return (c + 1) * r + (r + 1) * c;
}

Boundary eval_boundary(const BoundaryEntry& e, double x, long& evaluations) {
  Boundary out;
  if (!e.curve) return out;
  ++evaluations;
  const double span = e.end - e.start;
  double p[3], d1[3], d2[3];
  curve_eval_d2(e.curve, e.start * (1 - x) + e.end * x, p, d1, d2);
  out.p = P3(p);
  out.d1 = span * P3(d1);
  out.d2 = (span * span) * P3(d2);
  return out;
}

Point3d corner_point(const BoundaryEntry& e, double at) {
  if (!e.curve) return {0, 0, 0};
  double p[3], d1[3];
  curve_eval_d1(e.curve, at, p, d1);
  return P3(p);
}

// Column or row of x in a range, and the local parameter.
void locate(double x, double range, int count, int& index, double& local) {
  const double fl = std::floor(x);
  if (x == range) {
    index = static_cast<int>(fl) - 1;
    local = 1;
  } else {
    index = static_cast<int>(fl);
    local = x - fl;
  }
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
}

}  // namespace

namespace zor::model {

void surface_cache_forget(const void*) { g_generation.fetch_add(1); }
void surface_cache_clear_thread() { t_state.surface = nullptr; }
long coons_boundary_evaluations() { return t_state.evaluations; }

}  // namespace zor::model

extern "C" void surface_eval_coons(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv,
                                   double* Suu, double* Svv, double* Suv) {
  const PatchGridPart& g = s->h.grid;
  const int columns = static_cast<int>(s->u_range), rows = static_cast<int>(s->v_range);
  P[0] = P[1] = P[2] = 0;
  if (columns < 1 || rows < 1 || !g.boundaries || !g.patches) return;
  int col = 0, row = 0;
  double ls = 0, lt = 0;
  locate(u, s->u_range, columns, col, ls);
  locate(v, s->v_range, rows, row, lt);
  const PatchRecord& patch = g.patches[row * columns + col];
  const int nb = boundary_count(s);
  for (int k = 0; k < 4; ++k)
    if (patch.boundary[k] < 0 || patch.boundary[k] >= nb) return;
  const BoundaryEntry& ea = g.boundaries[patch.boundary[0]];
  const BoundaryEntry& eb = g.boundaries[patch.boundary[1]];
  const BoundaryEntry& ec = g.boundaries[patch.boundary[2]];
  const BoundaryEntry& ed = g.boundaries[patch.boundary[3]];

  CoonsState& st = t_state;
  const unsigned long generation = g_generation.load();
  const bool fresh = st.surface != s || st.generation != generation;
  const bool new_patch = fresh || st.column != col || st.row != row;
  const bool u_changed = fresh || u != st.u;
  const bool v_changed = fresh || v != st.v;
  if (new_patch || u_changed) {
    st.c = eval_boundary(ec, ls, st.evaluations);
    st.d = eval_boundary(ed, ls, st.evaluations);
  }
  if (new_patch || v_changed) {
    st.a = eval_boundary(ea, lt, st.evaluations);
    st.b = eval_boundary(eb, lt, st.evaluations);
  }
  if (new_patch) {
    st.corner[0][0] = corner_point(ec, ec.start);
    st.corner[1][0] = corner_point(ec, ec.end);
    st.corner[0][1] = corner_point(ed, ed.start);
    st.corner[1][1] = corner_point(ed, ed.end);
  }
  if (u_changed) st.bs = blends(ls);
  if (v_changed) st.bt = blends(lt);
  st.surface = s;
  st.generation = generation;
  st.column = col;
  st.row = row;
  st.u = u;
  st.v = v;

  const Blends &bs = st.bs, &bt = st.bt;
  // T[i][j] with i the s index and j the t index: T00, T10, T01, T11.
  const Point3d T[2][2] = {{P3(patch.twist[0]), P3(patch.twist[2])}, {P3(patch.twist[1]), P3(patch.twist[3])}};
  // The blended formula with the given blend values of s and t and the
  // boundary terms (a, b at t; c, d at s).
  auto blend = [&](const double* Fs, const double* Gs, const double* Ft, const double* Gt, Point3d a, Point3d b,
                   Point3d c, Point3d d) {
    Point3d r = Fs[0] * a + Fs[1] * b + Ft[0] * c + Ft[1] * d;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) r += (Gs[i] * Gt[j]) * T[i][j] - (Fs[i] * Ft[j]) * st.corner[i][j];
    return r;
  };
  put(P, blend(bs.F, bs.G, bt.F, bt.G, st.a.p, st.b.p, st.c.p, st.d.p));
  if (Su) {
    put(Su, blend(bs.F1, bs.G1, bt.F, bt.G, st.a.p, st.b.p, st.c.d1, st.d.d1));
    put(Sv, blend(bs.F, bs.G, bt.F1, bt.G1, st.a.d1, st.b.d1, st.c.p, st.d.p));
  }
  if (Suu) {
    put(Suu, blend(bs.F2, bs.G2, bt.F, bt.G, st.a.p, st.b.p, st.c.d2, st.d.d2));
    put(Svv, blend(bs.F, bs.G, bt.F2, bt.G2, st.a.d2, st.b.d2, st.c.p, st.d.p));
    put(Suv, blend(bs.F1, bs.G1, bt.F1, bt.G1, st.a.d1, st.b.d1, st.c.d1, st.d.d1));
  }
}
