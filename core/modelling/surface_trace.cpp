/*
 * Follows one intersection branch of two surfaces from a seed, as a list of points that carry a
 * place in space and four parameters, (u, v) on A and then on B. Newton's method pulls the seed
 * onto the intersection; each step then goes along the tangent, is cut at the domain sides and
 * corrected back. The march runs forward to an end and then backward from the seed, unless the
 * branch closes. All steps share one Solver, whose decomposition must be that of the current point
 * when a tangent or step length is taken.
 */
#include "modelling/surface_trace.h"

#include <cmath>
#include <algorithm>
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

  Solver(const SurfaceData* a, const SurfaceData* b, const TraceDomain& d) : A(a), B(b), dom(d) {}

  double u(int row, int col) { return U.at(row, col); }
  // Singular value i counts as zero when it is lost in rounding against 1e5 times the largest:
  // with s[0] = 1, 1e-12 is zero and 1e-10 is not.
  bool nonzero(int i) const { return 1e5 * s[0] + s[i] != 1e5 * s[0]; }

  // Jᵀ and the residual r = PB − PA at q.
  void build(const double q[4]) {
    SurfacePoint a, b;
    evaluate(A, q[0], q[1], a, false);
    evaluate(B, q[2], q[3], b, false);
    // J Δ = r makes the linearised points of A and B equal, hence the minus signs in the rows of
    // B.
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
    double w[3];
    for (int i = 0; i < 3; ++i) {
      double vr = 0;
      for (int k = 0; k < 3; ++k) vr += V.at(k, i) * rhs[k];
      // Dropping zero singular values keeps the step finite. Column 3 of U is not used below, so
      // at rank 3 a step has no component along the branch.
      w[i] = nonzero(i) ? vr / s[i] : 0;
    }
    for (int j = 0; j < 4; ++j) delta[j] = w[0] * U.at(j, 0) + w[1] * U.at(j, 1) + w[2] * U.at(j, 2);
  }

  // SolveIntersectionStep: 0 when the Jacobian vanishes.
  int solve(double delta[4]) {
    // The decomposition stays in s, U and V after the call; tangent, choose_step and the slides
    // along a side read it from there.
    int info = 0;
    Jt.svd(s, e, U, V, work, 11, &info);
    if (s[0] < 1e-10) return 0;
    apply(r, delta);
    return 1;
  }
};

}  // namespace

void TraceList::link(TracePoint* node, int direction) {
  // Direction 0 appends and any other value prepends, so the forward and backward passes form one
  // list in order along the curve. On an empty list the node becomes both ends.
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
    // The nodes were built by placement new in memory from the model's allocator, so they are
    // destroyed and freed separately instead of with delete.
    n->~TracePoint();
    zor::model::model_free(n);
    n = next;
  }
  first = last = nullptr;
  count = 0;
}

bool TraceCollector::record(TraceList* branch) {
  // The branch belongs to the collector from here on, even when an insertion below fails, so the
  // caller must not delete it after false.
  branches.push_back(branch);
  for (TracePoint* a = branch->first; a && a->next; a = a->next) {
    const float fa[3] = {float(a->P[0]), float(a->P[1]), float(a->P[2])};
    const float fb[3] = {float(a->next->P[0]), float(a->next->P[1]), float(a->next->P[2])};
    RT_BOX<float, 3> box = RT_BOX<float, 3>::of_point(fa);
    box.unite(RT_BOX<float, 3>::of_point(fb));
    // The id is the index the segment is about to get in segments, so the push has to follow the
    // insertion directly.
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
  // The float tree yields only candidates; the test against tol is made in doubles on the segments
  // themselves.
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

// Returns the parameter whose side limits the step, or -1. From p = (0.9, 0.5, 0.5, 0.5) with all
// maxima 1, the step (0.2, 0.1, 0, 0) is halved to (0.1, 0.05, 0, 0) and 0 is returned.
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
        // A larger overshoot shortens the whole step and keeps its direction; one below a tenth of
        // the step's summed length cuts just its own parameter.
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
      // The second pass scales at every side it meets, to find which one limits the step; its
      // lengths are discarded and out comes from the first pass.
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
  // Beyond an end the distance to that end counts, between the ends the distance to the line, |d x
  // xa| / |d|. A segment too short for that division falls through to the nearer end.
  if (dot3(d, xa) < 0) return dot3(xa, xa) < t2;
  if (dot3(xb, d) > 0) return dot3(xb, xb) < t2;
  const double dd = dot3(d, d);
  if (dd >= 1e-15) {
    const double c[3] = {d[1] * xa[2] - d[2] * xa[1], d[2] * xa[0] - d[0] * xa[2], d[0] * xa[1] - d[1] * xa[0]};
    return dot3(c, c) / dd < t2;
  }
  return std::min(dot3(xa, xa), dot3(xb, xb)) < t2;
}

int NearStartSegment(const TracePoint* first, const double X[3], double tol, int N) {
  const TracePoint* a = first;
  for (int j = 1; j <= N && a && a->next; ++j, a = a->next) {
    const double* pa = a->P;
    const double* pb = a->next->P;
    // With a positive tol both factors below cannot be negative at once, as they add up to max -
    // min + 4 tol. The product is therefore positive exactly when the box around X overlaps the
    // segment on that axis.
    bool apart = false;
    for (int k = 0; k < 3 && !apart; ++k)
      apart = (std::max(pa[k], pb[k]) - (X[k] - 2 * tol)) * ((X[k] + 2 * tol) - std::min(pa[k], pb[k])) <= 0;
    if (apart) continue;
    const double ab[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const double xa[3] = {X[0] - pa[0], X[1] - pa[1], X[2] - pa[2]};
    const double ll = dot3(ab, ab);
    double d2 = dot3(xa, xa);
    if (ll + 1 != 1) d2 -= dot3(xa, ab) * dot3(xa, ab) / ll;
    // The result is the number of the segment counted from 1, which leaves 0 free for none.
    if (d2 < 4 * tol * tol) return j;
  }
  return 0;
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
  // A cosine below -0.8, a turn of more than about 143 degrees in the four parameters, is taken
  // for a reversal.
  return dot4(d1, d2) / (l1 * l2) >= -0.8;
}

bool BranchKeepsMoving(const TraceList& branch, int direction) {
  if (branch.count < 10) return true;
  const TracePoint* E = direction == 0 ? branch.last : branch.first;
  const TracePoint* n = direction == 0 ? E->prev : E->next;
  // The march has stalled when the nine points before the end all lie within kEps of it in summed
  // parameter difference.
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
    // The first seven rounds take plain Newton steps held inside by the clamp. Later ones that
    // meet a side slide along the null direction, which leaves J Δ unchanged, so parameter c lands
    // on the side while the gap is still being closed.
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
    // The step is tested as it was before clamping, so a point merely held at a side does not
    // count as settled.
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
  // At rank 3 the null space is column 3 of U, whose sign is arbitrary, so callers orient the
  // result. At rank 2 the reference is projected onto columns 2 and 3; without one the direction
  // is undecided, hence -1.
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
  // Needs a unit t and the decomposition at p; on return t is the signed step itself.
  if (S.s[0] < 1e-10) return 0;
  SurfacePoint a, b;
  evaluate(S.B, p[2], p[3], b, true);
  evaluate(S.A, p[0], p[1], a, true);
  double qa[3], qb[3], q[3];
  second_form(a, t[0], t[1], qa);
  second_form(b, t[2], t[3], qb);
  // Differentiating PA = PB twice along the branch gives J c2 = qb - qa, which apply solves;
  // removing the part along t leaves the curvature.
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
  // A chord over a step h leaves the curve by about lC h² / 8, so h2 keeps it near tolM / 2. With
  // tolM = 0.01 and lC = 4, h2 is 0.1; with lc = 2, h1 is 0.05 and wins.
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
    // The step ends 1e-5 beyond the border: from 0.5 with t = 0.1 and a border at 0.55, o is 0.05
    // and f is 0.5001, which leads to 0.55001.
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
  // L is the larger movement in space over the whole step, so tolM / L is the fraction that adds
  // tolM of travel: 0.01 / 2 adds 0.005.
  if (L > kEps) f += S.dom.tolM / L;
  f = std::clamp(f, 0.001, 1.0);
  for (int i = 0; i < 4; ++i) t[i] *= f;
  return 1;
}

// BoundaryCorrection: the Newton step slid along the tangent so that
// parameter k lands on its side; 0 when it cannot (also when the tangent
// has no component in k, where the step would be undefined).
int boundary_correction(Solver& S, const double q[4], const double delta[4], int code, double out[4]) {
  // The code packs surface, parameter and side: 6 gives k = 2 * 1 + 0 = 2 and, as 6 % 4 is 2, the
  // upper side. boundary_iteration builds the same 6 from k = 2 with p[2] away from 0.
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
  // p[k] must already lie on the side, as the clipped step leaves it, since a value near 0 selects
  // the lower side and anything else the upper.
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
  // t is the whole next step, not a unit direction, and X is the point of B at p. The start values
  // and back_t wait for the second pass.
  double p[4], t[4], X[3];
  double start_p[4], start_X[3], back_t[4];
  // pass doubles as the direction given to link; near remembers that an earlier step already came
  // close to the start.
  int pass = 0, near = 0;
  bool started = false;
};

// EndPass finishes one direction and Closed the whole branch, both keeping its points; Drop
// discards them.
enum class StepResult { Continue, EndPass, Closed, Drop, OutOfMemory };

// Corrector after the predicted step: the boundary iteration when the step
// hit a side, else the plain corrector. False drops the branch.
bool correct(March& m, const double p_old[4], bool hit, int k, double tlen) {
  double q[4];
  if (hit && boundary_iteration(m.S, m.p, k, q)) {
    double d[4];
    for (int j = 0; j < 4; ++j) d[j] = q[j] - p_old[j];
    // The boundary point is taken only within about 1.41 step lengths of the old point; otherwise
    // the plain corrector starts from the clipped prediction.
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

StepResult march_step(March& m) {
  if (zor::model::esc_pressed()) return StepResult::Drop;
  double p_old[4], step[4];
  for (int j = 0; j < 4; ++j) p_old[j] = m.p[j];
  const int k = ClipStepToDomain(m.S.dom, m.p, m.t, step);
  const double tlen = std::sqrt(dot4(m.t, m.t));
  if (tlen == 0) return StepResult::EndPass;
  // A branch running along a side can point out of it by a rounding error, so only a real
  // component towards the side counts as a hit.
  const bool hit = k >= 0 && std::fabs(m.t[k]) > tlen * kEps;
  for (int j = 0; j < 4; ++j) m.p[j] += step[j];
  ClampToDomain(m.S.dom, m.p);
  if (!correct(m, p_old, hit, k, tlen)) return StepResult::Drop;
  double X_prev[3] = {m.X[0], m.X[1], m.X[2]};
  point_of_B(m.S, m.p, m.X);
  TraceList& br = *m.branch;
  if (m.started && m.pass == 0) {
    const int j = NearStartSegment(br.first, m.X, m.S.dom.tolM, 5);
    if (j == 0) {
      m.near = 0;
    } else if (j < br.count - 2) {
      double l1 = 0;
      for (int i = 0; i < 4; ++i) l1 += std::fabs(br.first->p[i] - m.p[i]);
      // Closing needs an earlier near step and parameters close to the first point's. Nearness in
      // space alone is not enough, since at the seam of a closed surface one space point has two
      // sets of parameters.
      if (m.near == 1 && l1 < 0.5) {
        // The last linked point is moved onto the first, so a closed list begins and ends with
        // equal values; the new point is not linked.
        for (int i = 0; i < 3; ++i) br.last->P[i] = br.first->P[i];
        for (int i = 0; i < 4; ++i) br.last->p[i] = br.first->p[i];
        return StepResult::Closed;
      }
      m.near = 1;
    }
  }
  const double moved = dist2(m.X, X_prev);
  // A step that reaches a side normally links its point below; the next one is cut to almost
  // nothing and ends the pass here. moved is a squared distance.
  if (hit && moved < m.S.dom.tolC * m.S.dom.tolC) {
    if (moved > kEps) {
      TracePoint* n = new_point(m.X, m.p);
      if (!n) return StepResult::OutOfMemory;
      br.link(n, m.pass);
    }
    return StepResult::EndPass;
  }
  if (!BranchKeepsDirection(br, m.p, m.pass) || !BranchKeepsMoving(br, m.pass)) return StepResult::EndPass;
  TracePoint* n = new_point(m.X, m.p);
  if (!n) return StepResult::OutOfMemory;
  br.link(n, m.pass);
  if (!m.started) {
    m.started = true;
    // The collector holds only recorded branches, so the new one cannot match itself.
    if (m.collector.covers_point(br.first->P, m.S.dom.tolM)) return StepResult::Drop;
  }
  // The chord fixes the direction of travel: it is the reference where the rank drops, and its
  // sign against the new tangent keeps the march from turning round.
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
  // back_t is copied while t is still the unit tangent, because limit_step scales its argument in
  // place and each direction gets its own length.
  for (int j = 0; j < 4; ++j) {
    m.start_p[j] = m.p[j];
    m.back_t[j] = m.t[j];
  }
  for (int k = 0; k < 3; ++k) m.start_X[k] = m.X[k];
  return limit_step(m.S, m.p, m.t, 1) && limit_step(m.S, m.p, m.back_t, -1);
}

}  // namespace

// Returns 1 when the branch was recorded, 0 when none was kept and -1 when memory ran out. Until
// record is called, every exit has to delete the branch.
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
    // A closed branch needs no second pass. Otherwise the first EndPass raises pass to 1 and the
    // march restarts backward from the start point, which is already linked.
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
