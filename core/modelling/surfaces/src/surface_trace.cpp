#include "modelling/surface_trace.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <new>

#include "kernel/gimatrix.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/nextdisc.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr int kOutOfMemory = 201;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dot4(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
void cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot3(d, d);
}

struct SurfacePoint {
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
};

void evaluate(const SurfaceData* s, double u, double v, SurfacePoint& e, bool second) {
  GeomQuery(s, u, v, e.P, e.Su, e.Sv, second ? e.Suu : nullptr, e.Svv, e.Suv);
}

// Q(du, dv) = Suu du² + 2 Suv du dv + Svv dv².
void second_form(const SurfacePoint& e, double du, double dv, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = e.Suu[k] * du * du + 2 * e.Suv[k] * du * dv + e.Svv[k] * dv * dv;
}

// The decomposition of the transposed 3 x 4 Jacobian, Jᵀ = U Σ Vᵀ, kept
// for one branch.
struct Solver {
  const SurfaceData* A;
  const SurfaceData* B;
  const TraceDomain& dom;
  giMatrix Jt{4, 3}, U{4, 4}, V{3, 3};
  double s[4] = {}, e[4] = {}, work[4] = {};
  double r[3] = {};
  double PA[3] = {}, PB[3] = {};
  // Where J has full rank well clear of rounding, closed forms stand in for
  // the decomposition: the least-norm solution Jᵀ (J Jᵀ)⁻¹ rhs and the null
  // direction from the 3 x 3 minors (the same values, without the cost).
  bool full = false;
  double Minv[3][3] = {}, null_dir[4] = {};

  Solver(const SurfaceData* a, const SurfaceData* b, const TraceDomain& d) : A(a), B(b), dom(d) {}

  double u(int row, int col) { return full && col == 3 ? null_dir[row] : U.at(row, col); }
  bool nonzero(int i) const { return full || 1e5 * s[0] + s[i] != 1e5 * s[0]; }

  // Jᵀ and the residual r = PB − PA at q.
  void build(const double q[4]) {
    SurfacePoint a, b;
    evaluate(A, q[0], q[1], a, false);
    evaluate(B, q[2], q[3], b, false);
    for (int k = 0; k < 3; ++k) {
      Jt.at(0, k) = a.Su[k];
      Jt.at(1, k) = a.Sv[k];
      Jt.at(2, k) = -b.Su[k];
      Jt.at(3, k) = -b.Sv[k];
      r[k] = b.P[k] - a.P[k];
      PA[k] = a.P[k];
      PB[k] = b.P[k];
    }
  }

  // Minimum-norm solution of J Δ = rhs with the current decomposition.
  void apply(const double rhs[3], double delta[4]) {
    if (full) {
      double y[3];
      for (int i = 0; i < 3; ++i) y[i] = Minv[i][0] * rhs[0] + Minv[i][1] * rhs[1] + Minv[i][2] * rhs[2];
      for (int j = 0; j < 4; ++j) delta[j] = Jt.at(j, 0) * y[0] + Jt.at(j, 1) * y[1] + Jt.at(j, 2) * y[2];
      return;
    }
    double w[3];
    for (int i = 0; i < 3; ++i) {
      double vr = 0;
      for (int k = 0; k < 3; ++k) vr += V.at(k, i) * rhs[k];
      w[i] = nonzero(i) ? vr / s[i] : 0;
    }
    for (int j = 0; j < 4; ++j) delta[j] = w[0] * U.at(j, 0) + w[1] * U.at(j, 1) + w[2] * U.at(j, 2);
  }

  // J Jᵀ, its inverse and J's null direction when J is well of full rank.
  bool closed_forms() {
    double M[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        M[i][k] = Jt.at(0, i) * Jt.at(0, k) + Jt.at(1, i) * Jt.at(1, k) + Jt.at(2, i) * Jt.at(2, k) +
                  Jt.at(3, i) * Jt.at(3, k);
    const double c00 = M[1][1] * M[2][2] - M[1][2] * M[2][1], c01 = M[1][2] * M[2][0] - M[1][0] * M[2][2],
                 c02 = M[1][0] * M[2][1] - M[1][1] * M[2][0];
    const double det = M[0][0] * c00 + M[0][1] * c01 + M[0][2] * c02;
    const double trace = M[0][0] + M[1][1] + M[2][2];
    if (!(trace > 1e-20) || !(det > 1e-16 * trace * trace * trace)) return false;
    Minv[0][0] = c00 / det, Minv[1][0] = c01 / det, Minv[2][0] = c02 / det;
    Minv[0][1] = (M[0][2] * M[2][1] - M[0][1] * M[2][2]) / det;
    Minv[1][1] = (M[0][0] * M[2][2] - M[0][2] * M[2][0]) / det;
    Minv[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) / det;
    Minv[0][2] = (M[0][1] * M[1][2] - M[0][2] * M[1][1]) / det;
    Minv[1][2] = (M[0][2] * M[1][0] - M[0][0] * M[1][2]) / det;
    Minv[2][2] = (M[0][0] * M[1][1] - M[0][1] * M[1][0]) / det;
    // Component j of the null direction: the signed minor of J without
    // column j (row j of Jᵀ).
    double len = 0;
    for (int j = 0; j < 4; ++j) {
      int rows[3], n = 0;
      for (int k = 0; k < 4; ++k)
        if (k != j) rows[n++] = k;
      auto a = [&](int i, int c) { return Jt.at(rows[i], c); };
      const double m = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
      null_dir[j] = j % 2 ? -m : m;
      len += null_dir[j] * null_dir[j];
    }
    if (!(len > 0)) return false;
    len = std::sqrt(len);
    for (double& c : null_dir) c /= len;
    s[0] = std::sqrt(trace);
    return true;
  }

  // SolveIntersectionStep: 0 when the Jacobian vanishes.
  int solve(double delta[4]) {
    full = closed_forms();
    if (!full) {
      int info = 0;
      Jt.svd(s, e, U, V, work, 11, &info);
    }
    if (s[0] < 1e-10) return 0;
    apply(r, delta);
    return 1;
  }
};

}  // namespace

void TraceList::link(TracePoint* node, int direction) {
  if (direction == 0) {
    node->prev = last;
    node->next = nullptr;
    (last ? last->next : first) = node;
    last = node;
  } else {
    node->next = first;
    node->prev = nullptr;
    (first ? first->prev : last) = node;
    first = node;
  }
  ++count;
}

void TraceList::clear() {
  for (TracePoint* n = first; n;) {
    TracePoint* next = n->next;
    n->~TracePoint();
    zor::model::model_free(n);
    n = next;
  }
  first = last = nullptr;
  count = 0;
}

bool TraceCollector::record(TraceList* branch) {
  branches.push_back(branch);
  for (TracePoint* a = branch->first; a && a->next; a = a->next) {
    const float fa[3] = {float(a->P[0]), float(a->P[1]), float(a->P[2])};
    const float fb[3] = {float(a->next->P[0]), float(a->next->P[1]), float(a->next->P[2])};
    RT_BOX<float, 3> box = RT_BOX<float, 3>::of_point(fa);
    box.unite(RT_BOX<float, 3>::of_point(fb));
    if (!tree.insertData(box, int(segments.size()))) return false;
    segments.push_back(a);
  }
  return true;
}

bool TraceCollector::covers_point(const double X[3], double tol) {
  const float fx[3] = {float(X[0]), float(X[1]), float(X[2])};
  RT_BOX<float, 3> box = RT_BOX<float, 3>::of_point(fx);
  box.inflate(float(2 * tol));
  hits.hits.clear();
  tree.query(box, hits);
  for (int id : hits.hits) {
    const TracePoint* a = segments[id];
    if (PointNearSegment(a->P, a->next->P, X, tol)) return true;
  }
  return false;
}

void TraceCollector::clear() {
  for (TraceList* b : branches) delete b;
  branches.clear();
  segments.clear();
}

int ClipStepToDomain(const TraceDomain& dom, const double p[4], const double in[4], double out[4]) {
  double L1 = 0;
  for (int i = 0; i < 4; ++i) L1 += std::fabs(in[i]);
  double first[4];
  int result = -1;
  for (int pass = 0; pass < 2; ++pass) {
    double d[4] = {in[0], in[1], in[2], in[3]};
    bool small = false;
    int which = -1;
    for (int i = 0; i < 4; ++i) {
      const double x = p[i] + d[i];
      if (x >= 0 && x <= dom.max[i]) continue;
      const double b = x < 0 ? 0 : dom.max[i];
      if (d[i] != 0) {
        if (pass == 1 || std::fabs(b - x) * 10 >= L1) {
          const double f = (b - p[i]) / d[i];
          for (double& c : d) c *= f;
        } else {
          small = true;
        }
      }
      d[i] = b - p[i];
      which = i;
    }
    if (pass == 0) {
      for (int i = 0; i < 4; ++i) first[i] = d[i];
      result = which;
      if (!small || which < 0) break;
    } else {
      result = which;
    }
  }
  for (int i = 0; i < 4; ++i) out[i] = first[i];
  return result;
}

int ClampToDomain(const TraceDomain& dom, double p[4]) {
  int moved = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] < 0) {
      p[i] = 0;
      moved = 1;
    } else if (p[i] > dom.max[i]) {
      p[i] = dom.max[i];
      moved = 1;
    }
  }
  return moved;
}

bool PointNearSegment(const double a[3], const double b[3], const double X[3], double tol) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double xa[3] = {X[0] - a[0], X[1] - a[1], X[2] - a[2]};
  const double xb[3] = {X[0] - b[0], X[1] - b[1], X[2] - b[2]};
  const double t2 = tol * tol;
  if (dot3(d, xa) < 0) return dot3(xa, xa) < t2;
  if (dot3(xb, d) > 0) return dot3(xb, xb) < t2;
  const double dd = dot3(d, d);
  if (dd >= 1e-15) {
    const double c[3] = {d[1] * xa[2] - d[2] * xa[1], d[2] * xa[0] - d[0] * xa[2], d[0] * xa[1] - d[1] * xa[0]};
    return dot3(c, c) / dd < t2;
  }
  return std::min(dot3(xa, xa), dot3(xb, xb)) < t2;
}

bool BranchKeepsDirection(const TraceList& branch, const double p[4], int direction) {
  if (branch.count < 2) return true;
  const TracePoint* E = direction == 0 ? branch.last : branch.first;
  const TracePoint* N = direction == 0 ? E->prev : E->next;
  double d1[4], d2[4];
  for (int i = 0; i < 4; ++i) {
    d1[i] = p[i] - E->p[i];
    d2[i] = E->p[i] - N->p[i];
  }
  const double l1 = std::sqrt(dot4(d1, d1)), l2 = std::sqrt(dot4(d2, d2));
  if (l1 < kEps || l2 < kEps) return true;
  return dot4(d1, d2) / (l1 * l2) >= -0.8;
}

bool BranchKeepsMoving(const TraceList& branch, int direction) {
  if (branch.count < 10) return true;
  const TracePoint* E = direction == 0 ? branch.last : branch.first;
  const TracePoint* n = direction == 0 ? E->prev : E->next;
  for (int k = 0; k < 9 && n; ++k, n = direction == 0 ? n->prev : n->next) {
    double s = 0;
    for (int i = 0; i < 4; ++i) s += std::fabs(E->p[i] - n->p[i]);
    if (s > kEps) return true;
  }
  return false;
}

namespace {

// RefineIntersectionPoint: 1 converged, 0 singular, -1 not converged.
// `settled` tells whether the steps died out (rather than the points being
// accepted as within the tolerance after the last iteration).
int refine(Solver& S, const double start[4], double q[4], bool* settled = nullptr) {
  if (settled) *settled = false;
  for (int i = 0; i < 4; ++i) q[i] = start[i];
  for (int it = 0; it < 14; ++it) {
    double delta[4];
    S.build(q);
    if (!S.solve(delta)) return 0;
    if (it >= 7) {
      double clipped[4];
      const int c = ClipStepToDomain(S.dom, q, delta, clipped);
      if (c >= 0 && S.u(c, 3) != 0) {
        const double f = (clipped[c] - delta[c]) / S.u(c, 3);
        for (int j = 0; j < 4; ++j) delta[j] += f * S.u(j, 3);
        delta[c] = clipped[c];
      }
    }
    for (int j = 0; j < 4; ++j) q[j] += delta[j];
    ClampToDomain(S.dom, q);
    if (std::fabs(delta[0]) + std::fabs(delta[1]) + std::fabs(delta[2]) + std::fabs(delta[3]) < kEps) {
      if (settled) *settled = true;
      return 1;
    }
  }
  return dist2(S.PA, S.PB) < S.dom.tolC * S.dom.tolC ? 1 : -1;
}

// IntersectionTangent: the null direction of J, or with rank below 3 the
// projection of the reference (when given) onto the null space.
int tangent(Solver& S, double t[4], const double* reference) {
  double w[4] = {0, 0, 0, 0};
  if (S.s[0] < 1e-10) return 0;
  if (S.full) {
    for (int j = 0; j < 4; ++j) t[j] = S.null_dir[j];
    return 1;
  }
  if (S.nonzero(2)) {
    w[3] = 1;
  } else {
    if (!reference) return -1;
    const int k0 = S.nonzero(1) ? 2 : 1;
    for (int k = k0; k < 4; ++k) {
      w[k] = 0;
      for (int j = 0; j < 4; ++j) w[k] += S.u(j, k) * reference[j];
    }
  }
  for (int j = 0; j < 4; ++j) t[j] = S.u(j, 0) * w[0] + S.u(j, 1) * w[1] + S.u(j, 2) * w[2] + S.u(j, 3) * w[3];
  const double len = std::sqrt(dot4(t, t));
  if (len == 0) return 0;
  for (int j = 0; j < 4; ++j) t[j] /= len;
  return 1;
}

// ChooseStepLength: the step from the curvature of the branch in the
// parameters (h1) and in space on A (h2), at most 0.2.
int choose_step(Solver& S, const double p[4], double t[4], double sign) {
  if (S.s[0] < 1e-10) return 0;
  SurfacePoint a, b;
  evaluate(S.B, p[2], p[3], b, true);
  evaluate(S.A, p[0], p[1], a, true);
  double qa[3], qb[3], q[3];
  second_form(a, t[0], t[1], qa);
  second_form(b, t[2], t[3], qb);
  for (int k = 0; k < 3; ++k) q[k] = qb[k] - qa[k];
  double c2[4];
  S.apply(q, c2);
  const double ct = dot4(c2, t);
  for (int j = 0; j < 4; ++j) c2[j] -= ct * t[j];
  const double lc = std::sqrt(dot4(c2, c2));
  const double h1 = lc == 0 ? 0.2 : std::clamp(0.1 / lc, 1e-7, 0.2);
  double T[3], C[3];
  for (int k = 0; k < 3; ++k) {
    T[k] = a.Su[k] * t[0] + a.Sv[k] * t[1];
    C[k] = a.Su[k] * c2[0] + a.Sv[k] * c2[1] + qa[k];
  }
  const double tt = dot3(T, T);
  if (tt != 0) {
    const double f = dot3(T, C) / tt;
    for (int k = 0; k < 3; ++k) C[k] -= f * T[k];
  }
  const double lC = std::sqrt(dot3(C, C));
  const double h2 = lC == 0 ? 0.2 : std::clamp(2 * std::sqrt(S.dom.tolM / lC), 1e-7, 0.2);
  const double h = sign * std::min(h1, h2);
  for (int j = 0; j < 4; ++j) t[j] *= h;
  return 1;
}


// LimitStepAtDiscontinuities: a step that would cross a border of a smooth
// piece of either surface ends just beyond it (plus the marching
// tolerance along the step).
int limit_step(Solver& S, const double p[4], double t[4], double sign) {
  if (!choose_step(S, p, t, sign)) return 0;
  double f = 1;
  for (int i = 0; i < 4; ++i) {
    const SurfaceData* surf = i < 2 ? S.A : S.B;
    const bool is_u = i % 2 == 0;
    double o = 0;
    if (t[i] > kEps) {
      const double n = is_u ? NextDiscontinuityU(surf, p[i]) : NextDiscontinuityV(surf, p[i]);
      if (n < S.dom.max[i]) o = p[i] + t[i] - n;
    } else if (t[i] < -kEps) {
      const double b = is_u ? PrevDiscontinuityU(surf, p[i]) : PrevDiscontinuityV(surf, p[i]);
      if (b > 0) o = b - (p[i] + t[i]);
    }
    if (o > 0) f = std::min(f, 1 - (o - 1e-5) / std::fabs(t[i]));
  }
  if (f >= 1) return 1;
  f = std::max(f, 0.0);
  double q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = p[i] + f * t[i];
    if (q[i] < 0 || q[i] > S.dom.max[i]) return 1;
  }
  SurfacePoint a, b;
  evaluate(S.A, q[0], q[1], a, false);
  evaluate(S.B, q[2], q[3], b, false);
  double da[3], db[3];
  for (int k = 0; k < 3; ++k) {
    da[k] = a.Su[k] * t[0] + a.Sv[k] * t[1];
    db[k] = b.Su[k] * t[2] + b.Sv[k] * t[3];
  }
  const double L = std::max(std::sqrt(dot3(da, da)), std::sqrt(dot3(db, db)));
  if (L > kEps) f += S.dom.tolM / L;
  f = std::clamp(f, 0.001, 1.0);
  for (int i = 0; i < 4; ++i) t[i] *= f;
  return 1;
}

// BoundaryCorrection: the Newton step slid along the tangent so that
// parameter k lands on its side; 0 when it cannot (also when the tangent
// has no component in k, where the step would be undefined).
int boundary_correction(Solver& S, const double q[4], const double delta[4], int code, double out[4]) {
  const int k = 2 * (code / 4) + (code % 4) % 2;
  const double b = (code % 4) < 2 ? 0 : S.dom.max[k];
  if (S.u(k, 3) == 0) return 0;
  const double f = (b - q[k] - delta[k]) / S.u(k, 3);
  for (int j = 0; j < 4; ++j) out[j] = delta[j] + f * S.u(j, 3);
  out[k] = b - q[k];
  double qq[4];
  for (int j = 0; j < 4; ++j) qq[j] = q[j] + out[j];
  ClampToDomain(S.dom, qq);
  if (std::fabs(qq[k] - b) > kEps) return 0;
  for (int j = 0; j < 4; ++j) out[j] = qq[j] - q[j];
  return 1;
}

// The corrector after a step that hit side k: 1 with q on the side and the
// intersection, else 0.
int boundary_iteration(Solver& S, const double p[4], int k, double q[4]) {
  const int side = (k % 2) + (std::fabs(p[k]) < 1e-10 ? 0 : 2);
  const int code = 4 * (k / 2) + side;
  for (int j = 0; j < 4; ++j) q[j] = p[j];
  for (int it = 0; it < 14; ++it) {
    double delta[4], step[4];
    S.build(q);
    if (!S.solve(delta) || !boundary_correction(S, q, delta, code, step)) return 0;
    for (int j = 0; j < 4; ++j) q[j] += step[j];
    ClampToDomain(S.dom, q);
    if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) + std::fabs(step[3]) < kEps) return 1;
  }
  return 0;
}

// Points come from the model's allocator, where tests can make memory run
// out.
TracePoint* new_point(const double X[3], const double p[4]) {
  void* block = zor::model::model_malloc(sizeof(TracePoint));
  if (!block) return nullptr;
  TracePoint* n = new (block) TracePoint;
  for (int k = 0; k < 3; ++k) n->P[k] = X[k];
  for (int k = 0; k < 4; ++k) n->p[k] = p[k];
  return n;
}

void point_of_B(const Solver& S, const double p[4], double X[3]) {
  GeomQuery(S.B, p[2], p[3], X, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The marching state of one branch.
struct March {
  Solver& S;
  TraceCollector& collector;
  TraceList* branch;
  double p[4], t[4], X[3];
  double start_p[4], start_X[3], back_t[4];
  int pass = 0;
  bool started = false;
};

enum class StepResult { Continue, EndPass, Closed, Drop, OutOfMemory };

// Corrector after the predicted step: the boundary iteration when the step
// hit a side, else the plain corrector. False drops the branch.
bool correct(March& m, const double p_old[4], bool hit, int k, double tlen) {
  double q[4];
  if (hit && boundary_iteration(m.S, m.p, k, q)) {
    double d[4];
    for (int j = 0; j < 4; ++j) d[j] = q[j] - p_old[j];
    if (dot4(d, d) <= 2 * tlen * tlen) {
      for (int j = 0; j < 4; ++j) m.p[j] = q[j];
      return true;
    }
  }
  if (refine(m.S, m.p, q) != 1) return false;
  double d[4];
  for (int j = 0; j < 4; ++j) d[j] = q[j] - p_old[j];
  if (dot4(d, m.t) > 0)
    for (int j = 0; j < 4; ++j) m.p[j] = q[j];
  return true;
}

// The sine of the angle between the surfaces' normals at q (0 where a
// normal vanishes).
double normals_sine(const Solver& S, const double q[4]) {
  SurfacePoint a, b;
  evaluate(S.A, q[0], q[1], a, false);
  evaluate(S.B, q[2], q[3], b, false);
  double na[3], nb[3], c[3];
  cross3(a.Su, a.Sv, na);
  cross3(b.Su, b.Sv, nb);
  cross3(na, nb, c);
  const double l = std::sqrt(dot3(na, na) * dot3(nb, nb));
  return l > 0 ? std::sqrt(dot3(c, c)) / l : 0;
}
constexpr double kTouching = 1e-6;

// The unit direction of the intersection at q in space (across both
// normals), or false where the surfaces are nearly tangent and it is not
// defined well.
bool curve_direction(const Solver& S, const double q[4], double T[3]) {
  SurfacePoint a, b;
  evaluate(S.A, q[0], q[1], a, false);
  evaluate(S.B, q[2], q[3], b, false);
  double na[3], nb[3];
  cross3(a.Su, a.Sv, na);
  cross3(b.Su, b.Sv, nb);
  const double la = std::sqrt(dot3(na, na)), lb = std::sqrt(dot3(nb, nb));
  if (la == 0 || lb == 0) return false;
  cross3(na, nb, T);
  const double lt = std::sqrt(dot3(T, T)) / (la * lb);
  if (lt < 1e-3) return false;
  for (int k = 0; k < 3; ++k) T[k] /= lt * la * lb;
  return true;
}

// Whether the step from (p_old, X_old) to the corrected (p, X) stays on
// its branch: the parameters' midpoint maps near the chord's midpoint on
// both surfaces (no jump to another branch), the chord keeps near the
// curve's direction at both ends, and the chord's midpoint lies within the
// tolerance of the intersection itself, not only of both surfaces (where
// the surfaces run close, a chord could cut across between them).
bool step_is_sound(const Solver& S, const double p_old[4], const double X_old[3], const double p[4], const double X[3]) {
  double chord[3], M[3], pm[4];
  for (int k = 0; k < 3; ++k) chord[k] = X[k] - X_old[k], M[k] = 0.5 * (X[k] + X_old[k]);
  const double L = std::sqrt(dot3(chord, chord));
  if (L == 0) return true;
  for (int j = 0; j < 4; ++j) pm[j] = 0.5 * (p_old[j] + p[j]);
  const double tol = S.dom.tolM;
  for (int side = 0; side < 2; ++side) {
    SurfacePoint e;
    evaluate(side == 0 ? S.A : S.B, pm[2 * side], pm[2 * side + 1], e, false);
    double n[3], w[3];
    cross3(e.Su, e.Sv, n);
    for (int k = 0; k < 3; ++k) w[k] = M[k] - e.P[k];
    const double ln = std::sqrt(dot3(n, n)), lw = std::sqrt(dot3(w, w));
    if (lw > 0.35 * L + tol) return false;
    if (ln > 0 && std::fabs(dot3(w, n)) / ln > 0.7 * tol) return false;
  }
  for (const double* q : {p_old, p}) {
    double T[3];
    if (curve_direction(S, q, T) && std::fabs(dot3(T, chord)) < 0.7 * L) return false;
  }
  double qm[4], Xm[3];
  if (!PullOntoIntersection(S.A, S.B, S.dom, pm, qm, 1e300)) return false;
  GeomQuery(S.B, qm[2], qm[3], Xm, nullptr, nullptr, nullptr, nullptr, nullptr);
  return dist2(Xm, M) <= 0.49 * tol * tol;
}

// The distance of x from the segment a-b in the four parameters.
double parameter_distance(const double a[4], const double b[4], const double x[4]) {
  double d[4], w[4];
  for (int j = 0; j < 4; ++j) d[j] = b[j] - a[j], w[j] = x[j] - a[j];
  const double dd = dot4(d, d);
  const double f = dd > 0 ? std::clamp(dot4(w, d) / dd, 0.0, 1.0) : 0.0;
  double r = 0;
  for (int j = 0; j < 4; ++j) r += (w[j] - f * d[j]) * (w[j] - f * d[j]);
  return std::sqrt(r);
}

// Whether the segment X_old-X runs along a recorded branch (within the
// tolerance at both ends, in the same or the opposite direction).
bool runs_along_recorded(TraceCollector& c, const double X_old[3], const double X[3], double tol) {
  double chord[3] = {X[0] - X_old[0], X[1] - X_old[1], X[2] - X_old[2]};
  const double L = std::sqrt(dot3(chord, chord));
  if (L == 0 || c.segments.empty()) return false;
  const float lo[3] = {float(std::min(X[0], X_old[0]) - tol), float(std::min(X[1], X_old[1]) - tol),
                       float(std::min(X[2], X_old[2]) - tol)};
  const float hi[3] = {float(std::max(X[0], X_old[0]) + tol), float(std::max(X[1], X_old[1]) + tol),
                       float(std::max(X[2], X_old[2]) + tol)};
  RT_BOX<float, 3> box = RT_BOX<float, 3>::of_point(lo);
  box.unite(RT_BOX<float, 3>::of_point(hi));
  c.hits.hits.clear();
  c.tree.query(box, c.hits);
  bool old_near = false, new_near = false;
  for (int id : c.hits.hits) {
    const TracePoint* a = c.segments[id];
    double d[3] = {a->next->P[0] - a->P[0], a->next->P[1] - a->P[1], a->next->P[2] - a->P[2]};
    const double ld = std::sqrt(dot3(d, d));
    if (ld == 0 || std::fabs(dot3(d, chord)) < 0.9 * ld * L) continue;
    old_near = old_near || PointNearSegment(a->P, a->next->P, X_old, tol);
    new_near = new_near || PointNearSegment(a->P, a->next->P, X, tol);
  }
  return old_near && new_near;
}

// Halvings of a step that is not sound before the pass ends there.
constexpr int kMaxHalvings = 14;

StepResult march_step(March& m) {
  if (zor::model::esc_pressed()) return StepResult::Drop;
  const double tol = m.S.dom.tolM;
  double p_old[4], t_full[4], X_prev[3] = {m.X[0], m.X[1], m.X[2]};
  for (int j = 0; j < 4; ++j) p_old[j] = m.p[j], t_full[j] = m.t[j];
  bool hit = false;
  for (int halvings = 0;; ++halvings) {
    if (halvings > 0) {
      for (int j = 0; j < 4; ++j) m.p[j] = p_old[j], m.t[j] = std::ldexp(t_full[j], -halvings);
      for (int k = 0; k < 3; ++k) m.X[k] = X_prev[k];
    }
    double step[4];
    const int k = ClipStepToDomain(m.S.dom, m.p, m.t, step);
    const double tlen = std::sqrt(dot4(m.t, m.t));
    if (tlen == 0) return StepResult::EndPass;
    hit = k >= 0 && std::fabs(m.t[k]) > tlen * kEps;
    for (int j = 0; j < 4; ++j) m.p[j] += step[j];
    ClampToDomain(m.S.dom, m.p);
    const bool corrected = correct(m, p_old, hit, k, tlen);
    if (corrected) point_of_B(m.S, m.p, m.X);
    if (corrected && step_is_sound(m.S, p_old, X_prev, m.p, m.X)) break;
    // A corrector that fails even on a short step drops the branch; a step
    // that stays unsound ends the pass there (a point where branches meet
    // or the surfaces touch): what was traced stays.
    if (halvings == kMaxHalvings) {
      if (!corrected) return StepResult::Drop;
      for (int j = 0; j < 4; ++j) m.p[j] = p_old[j];
      for (int k2 = 0; k2 < 3; ++k2) m.X[k2] = X_prev[k2];
      return StepResult::EndPass;
    }
  }
  TraceList& br = *m.branch;
  // Closing: the new segment passes the start, in the parameters of both
  // surfaces as in space.
  if (m.started && m.pass == 0 && br.count >= 3) {
    double chord[4];
    for (int j = 0; j < 4; ++j) chord[j] = m.p[j] - p_old[j];
    if (PointNearSegment(X_prev, m.X, m.start_X, 2 * tol) &&
        parameter_distance(p_old, m.p, m.start_p) <= 0.25 * std::sqrt(dot4(chord, chord)) + 1e-9) {
      TracePoint* n = new_point(m.start_X, m.start_p);
      if (!n) return StepResult::OutOfMemory;
      br.link(n, 0);
      return StepResult::Closed;
    }
  }
  const double moved = dist2(m.X, X_prev);
  if (hit && moved < m.S.dom.tolC * m.S.dom.tolC) {
    if (moved > kEps) {
      TracePoint* n = new_point(m.X, m.p);
      if (!n) return StepResult::OutOfMemory;
      br.link(n, m.pass);
    }
    return StepResult::EndPass;
  }
  if (!BranchKeepsDirection(br, m.p, m.pass) || !BranchKeepsMoving(br, m.pass)) return StepResult::EndPass;
  // Running onto a recorded branch: the rest of the way is traced already.
  const bool onto_recorded = m.started && runs_along_recorded(m.collector, X_prev, m.X, tol);
  TracePoint* n = new_point(m.X, m.p);
  if (!n) return StepResult::OutOfMemory;
  br.link(n, m.pass);
  if (!m.started) {
    m.started = true;
    if (m.collector.covers_point(br.first->P, m.S.dom.tolM)) return StepResult::Drop;
  }
  if (onto_recorded) return StepResult::EndPass;
  double chord[4];
  for (int j = 0; j < 4; ++j) chord[j] = m.p[j] - p_old[j];
  m.S.build(m.p);
  double dummy[4];
  if (!m.S.solve(dummy) || tangent(m.S, m.t, chord) != 1) return StepResult::Drop;
  return limit_step(m.S, m.p, m.t, dot4(chord, m.t) < 0 ? -1 : 1) ? StepResult::Continue : StepResult::Drop;
}

// Pulls the seed onto the intersection and sets up the first steps both
// ways; false when the seed does not converge or the surfaces touch there.
bool start_branch(March& m, const double seed[4]) {
  // Where the surfaces touch, Newton's steps shrink only linearly and do
  // not die out within the iterations; the decomposition there still sees
  // a small third singular value, so such a seed is taken for a touching
  // one and not traced.
  bool settled = false;
  if (refine(m.S, seed, m.p, &settled) != 1 || !settled) return false;
  point_of_B(m.S, m.p, m.X);
  // The corrector's last decomposition was taken one step before p.
  m.S.build(m.p);
  double dummy[4];
  if (!m.S.solve(dummy) || tangent(m.S, m.t, nullptr) != 1) return false;
  // Nor is a seed where the normals agree to rounding: along a line of
  // contact the decomposition may still see rank 3 a hair off the line.
  if (normals_sine(m.S, m.p) < kTouching) return false;
  for (int j = 0; j < 4; ++j) {
    m.start_p[j] = m.p[j];
    m.back_t[j] = m.t[j];
  }
  for (int k = 0; k < 3; ++k) m.start_X[k] = m.X[k];
  return limit_step(m.S, m.p, m.t, 1) && limit_step(m.S, m.p, m.back_t, -1);
}

}  // namespace

bool PullOntoIntersection(const SurfaceData* A, const SurfaceData* B, const TraceDomain& domain,
                          const double start[4], double q[4], double reach) {
  for (int j = 0; j < 4; ++j) q[j] = start[j];
  // A parameter that a step takes onto its side stays there, and the three
  // others then meet the surfaces exactly: an intersection that leaves the
  // domain through that side is found where it leaves.
  bool held[4] = {false, false, false, false};
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  // Cramer's rule for M y = r; false when M is singular against its scale.
  auto solve3 = [&](const double M[3][3], const double r[3], double y[3], double scale) {
    const double det = det3(M);
    if (!(std::fabs(det) > 1e-18 * scale * scale * scale)) return false;
    for (int i = 0; i < 3; ++i) {
      double m[3][3];
      for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[row][c] = c == i ? r[row] : M[row][c];
      y[i] = det3(m) / det;
    }
    return true;
  };
  for (int it = 0; it < 10; ++it) {
    SurfacePoint a, b;
    evaluate(A, q[0], q[1], a, false);
    evaluate(B, q[2], q[3], b, false);
    double r[3];
    for (int k = 0; k < 3; ++k) r[k] = b.P[k] - a.P[k];
    if (dot3(r, r) <= 1e-24 * (1 + dot3(a.P, a.P))) return true;
    // J = [SuA SvA -SuB -SvB]; the step solves J Δ = r.
    const double* col[4] = {a.Su, a.Sv, b.Su, b.Sv};
    const double sign[4] = {1, 1, -1, -1};
    double step[4] = {0, 0, 0, 0};
    int free_count = 0, free_cols[4];
    for (int c = 0; c < 4; ++c)
      if (!held[c]) free_cols[free_count++] = c;
    if (free_count == 4) {
      // Least norm: Δ = Jᵀ y where (J Jᵀ) y = r.
      double M[3][3] = {};
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) M[i][k] += col[c][i] * col[c][k];
      double y[3];
      if (!solve3(M, r, y, M[0][0] + M[1][1] + M[2][2])) return false;
      for (int c = 0; c < 4; ++c) step[c] = sign[c] * dot3(col[c], y);
    } else if (free_count == 3) {
      double M[3][3], y[3], scale = 0;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) M[i][k] = sign[free_cols[k]] * col[free_cols[k]][i], scale += M[i][k] * M[i][k];
      if (!solve3(M, r, y, std::sqrt(scale))) return false;
      for (int k = 0; k < 3; ++k) step[free_cols[k]] = y[k];
    } else {
      return false;
    }
    double moved = 0, away = 0;
    for (int c = 0; c < 4; ++c) {
      const double x = q[c] + step[c];
      if (x < 0 || x > domain.max[c]) held[c] = true;
      const double next = std::clamp(x, 0.0, domain.max[c]);
      moved += std::fabs(next - q[c]);
      q[c] = next;
      away += std::fabs(q[c] - start[c]);
    }
    if (away > reach) return false;
    if (moved < 1e-13 * (1 + std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(q[2]) + std::fabs(q[3]))) break;
  }
  SurfacePoint a, b;
  evaluate(A, q[0], q[1], a, false);
  evaluate(B, q[2], q[3], b, false);
  return dist2(a.P, b.P) < 1e-3 * domain.tolC * domain.tolC;
}

int TraceIntersectionBranch(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const double seed[4],
                            const TraceDomain& domain) {
  Solver S(A, B, domain);
  TraceList* branch = new (std::nothrow) TraceList;
  if (!branch) {
    zor::model::error_message(kOutOfMemory);
    return -1;
  }
  March m{S, collector, branch, {}, {}, {}, {}, {}, {}};
  if (!start_branch(m, seed)) {
    delete branch;
    return 0;
  }
  TracePoint* first = new_point(m.X, m.p);
  if (!first) {
    delete branch;
    zor::model::error_message(kOutOfMemory);
    return -1;
  }
  branch->link(first, 0);
  for (;;) {
    const StepResult r = march_step(m);
    if (r == StepResult::Continue) continue;
    if (r == StepResult::Drop || r == StepResult::OutOfMemory) {
      delete branch;
      if (r == StepResult::OutOfMemory) zor::model::error_message(kOutOfMemory);
      return r == StepResult::Drop ? 0 : -1;
    }
    if (r == StepResult::Closed || ++m.pass >= 2) break;
    for (int j = 0; j < 4; ++j) {
      m.p[j] = m.start_p[j];
      m.t[j] = m.back_t[j];
    }
    for (int k = 0; k < 3; ++k) m.X[k] = m.start_X[k];
  }
  if (branch->count < 2 || !m.started) {
    delete branch;
    return 0;
  }
  return collector.record(branch) ? 1 : -1;
}
