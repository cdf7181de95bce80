// The slope curve tracer: the slope function with its exact derivatives,
// the scan of parameter cells for seeds, and the two-way trace of the
// curve through each seed.
#include "modelling/slope_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/trim_loops.h"

using namespace zor::model;

namespace {

constexpr double kZero = 1.1920928955078125e-7;
constexpr double kEdgeZero = 1.1920928955078126e-8;
constexpr int kMsgSearching = 129;
constexpr int kMsgPercent = 161;
constexpr int kMaxEdgeSteps = 101;
constexpr int kMaxNewtonSteps = 30;

// One slope problem: the surface, its scan box, the axis, the angle and
// the side, passed unchanged through every layer.
struct Slope {
  Obj3D* entity;
  const SurfaceData* s;
  double u_min, v_min, u_box, v_box;
  Point3d A;
  double cos_t;
  double sn;
};

Slope make_slope(Obj3D* e, const double A[3], double t, double sn) {
  Slope p{e, SurfaceOf(e), 0, 0, 0, 0, P3(A), std::cos(t), sn};
  SurfaceParamBox(e, &p.u_min, &p.v_min, &p.u_box, &p.v_box);
  return p;
}

SurfacePointRecord sample(const Slope& p, double u, double v) {
  SurfacePointRecord r{};
  r.u = u, r.v = v;
  EvalSurfaceClamped(u, v, p.s, p.u_box, p.v_box, &r);
  return r;
}

Point3d oriented_normal(const Slope& p, const SurfacePointRecord& r) {
  return p.sn * vec3_cross(P3(r.Su), P3(r.Sv));
}
Point3d normal_du(const Slope& p, const SurfacePointRecord& r) {
  return p.sn * (vec3_cross(P3(r.Suu), P3(r.Sv)) + vec3_cross(P3(r.Su), P3(r.Suv)));
}
Point3d normal_dv(const Slope& p, const SurfacePointRecord& r) {
  return p.sn * (vec3_cross(P3(r.Suv), P3(r.Sv)) + vec3_cross(P3(r.Su), P3(r.Svv)));
}

double value(const Slope& p, const SurfacePointRecord& r) {
  const Point3d N = oriented_normal(p, r);
  const double l = len(N);
  return l * vec3_dot(p.A, N) - p.cos_t * vec3_dot(N, N);
}

// dF along dN: dN . ((A . n) N + |N| A - 2 cos t N).
double derivative(const Slope& p, const SurfacePointRecord& r, Point3d dN) {
  const Point3d N = oriented_normal(p, r);
  const double l = len(N);
  if (l == 0) return 0;
  const Point3d g = (vec3_dot(p.A, N) / l) * N + l * p.A - (2 * p.cos_t) * N;
  return vec3_dot(dN, g);
}

double value_at(const Slope& p, double u, double v) { return value(p, sample(p, u, v)); }
double du_at(const Slope& p, double u, double v) {
  const SurfacePointRecord r = sample(p, u, v);
  return derivative(p, r, normal_du(p, r));
}
double dv_at(const Slope& p, double u, double v) {
  const SurfacePointRecord r = sample(p, u, v);
  return derivative(p, r, normal_dv(p, r));
}

// The tangent of the level line of F itself: (du, dv) along (b, a) with
// a = dF/du and b = -dF/dv. (The level line of the normal's axis component
// alone is no guide: on a height field over x and y that component is
// constant, and the trace would have no direction at all.)
void tangent(const Slope& p, const SurfacePointRecord& r, double* a, double* b) {
  *a = derivative(p, r, normal_du(p, r));
  *b = -derivative(p, r, normal_dv(p, r));
}

// ---- The trace ----

struct Pass {
  std::vector<Point3d> points;
  bool closed = false;
};

enum class PassEnd { Open, Closed, Esc, Unreliable };

double sign_or(double x, double fallback) { return x > 0 ? 1.0 : x < 0 ? -1.0 : fallback; }

// Newton on one parameter (u when on_u) towards F = 0; the predicted value
// stays unless the test succeeds within 28 steps.
double correct(const Slope& p, double u, double v, bool on_u, double tol) {
  const double limit = 0.002 * tol;
  double x = on_u ? u : v;
  auto F = [&](double y) { return on_u ? value_at(p, y, v) : value_at(p, u, y); };
  double f = F(x);
  if (std::fabs(f) <= limit) return x;
  const double start = x;
  for (int k = 1; k <= kMaxNewtonSteps; ++k) {
    const double d = on_u ? du_at(p, x, v) : dv_at(p, u, x);
    if (d == 0) break;
    x -= f / d;
    f = F(x);
    if (std::fabs(f) <= limit) return k <= 28 ? x : start;
  }
  return start;
}

PassEnd trace_pass(const Slope& p, double us, double vs, double s, double tol, Point3d P0, Pass& pass) {
  double u = us, v = vs;
  double last_du = 0, last_dv = 0, dir_u = s, dir_v = s;
  int n = 1;
  const double close = std::sqrt(tol);
  while (static_cast<int>(pass.points.size()) < zor::modelling::kMaxSlopePassPoints) {
    if (n >= 2 && !IsInsideTrimmedSurface(u, v, p.s)) return PassEnd::Open;
    if (esc_pressed()) return PassEnd::Esc;
    const SurfacePointRecord r = sample(p, u, v);
    double a, b;
    tangent(p, r, &a, &b);
    const double Su = len(P3(r.Su)), Sv = len(P3(r.Sv));
    const double Mu = std::max(1.0, len(P3(r.Suu)) * Sv * Su * Su);
    const double Mv = std::max(1.0, len(P3(r.Svv)) * Sv * Sv * Su);
    if (std::fabs(a) * 0.0001 > Mu && std::fabs(b) * 0.0001 > Mv) return n == 1 ? PassEnd::Unreliable : PassEnd::Open;
    // Neither component gives a direction: nothing to follow.
    if (a == 0 && std::fabs(b) < kZero) return n == 1 ? PassEnd::Unreliable : PassEnd::Open;
    const bool in_v = std::fabs(b) < kZero || std::fabs(a / b) > 1.03 * Su / std::max(Sv, 0.0001);
    double h;
    if (in_v) {
      h = std::sqrt(0.1 * tol / std::max(len(P3(r.Svv)), 10.0));
      h *= n == 1 ? s : sign_or(last_dv, dir_v);
    } else {
      h = std::sqrt(0.1 * tol / std::max(len(P3(r.Suu)), 10.0));
      h *= n == 1 ? s : sign_or(last_du, dir_u);
    }
    const double u_prev = u, v_prev = v;
    double nu, nv;
    if (in_v) {
      if (a == 0) return PassEnd::Open;
      const SurfacePointRecord m = sample(p, u + (b / a) * h / 2, v + h / 2);
      double am, bm;
      tangent(p, m, &am, &bm);
      if (am == 0) return PassEnd::Open;
      nu = u + (bm / am) * h, nv = v + h;
      nu = correct(p, nu, nv, true, tol);
    } else {
      if (b == 0) return PassEnd::Open;
      const SurfacePointRecord m = sample(p, u + h / 2, v + (a / b) * h / 2);
      double am, bm;
      tangent(p, m, &am, &bm);
      if (bm == 0) return PassEnd::Open;
      nu = u + h, nv = v + (am / bm) * h;
      nv = correct(p, nu, nv, false, tol);
    }
    if (std::fabs(nu - u_prev) > 0.05 * p.u_box || std::fabs(nv - v_prev) > 0.05 * p.v_box) return PassEnd::Open;
    u = nu, v = nv;
    last_du = u - u_prev, last_dv = v - v_prev;
    if (last_du != 0) dir_u = sign_or(last_du, dir_u);
    if (last_dv != 0) dir_v = sign_or(last_dv, dir_v);
    // A step that moved neither parameter makes no progress.
    if (last_du == 0 && last_dv == 0) return PassEnd::Open;
    const SurfacePointRecord q = sample(p, u, v);
    const Point3d P = P3(q.S);
    ++n;
    if (n >= 10 && len(P - P0) < close) {
      pass.points.push_back(P0);
      return PassEnd::Closed;
    }
    // A step clamped back onto the border repeats the point: keep it once.
    if (len(P - pass.points.back()) > 0) pass.points.push_back(P);
  }
  return PassEnd::Open;
}

Obj3D* polyline_of(const std::vector<Point3d>& pts) {
  if (pts.size() < 2) return nullptr;
  Obj3D* e = Obj3D_PolylineFromPoints(&pts.front().x, static_cast<int>(pts.size()));
  if (e) Obj3D_UpdateExtent(e);
  return e;
}

// ---- The scan ----

// The root of F on the edge from a to b (along u when on_u) at the fixed
// other parameter; false when it does not converge. Newton steps from the
// lower end, else a secant step on the bracket's present values, else
// halving: every step keeps a sign change between a and b, so the root
// found is a root (a step accepted only for landing near an end of the
// bracket could lie far from it, and its seed would trace a curve again).
bool refine_edge(const Slope& p, double a, double b, double Fa, double Fb, bool on_u, double fixed, double* root,
                 bool* esc) {
  auto F = [&](double x) { return on_u ? value_at(p, x, fixed) : value_at(p, fixed, x); };
  auto dF = [&](double x) { return on_u ? du_at(p, x, fixed) : dv_at(p, fixed, x); };
  double h = b - a;
  for (int k = 0; k < kMaxEdgeSteps; ++k) {
    if (std::fabs(h) <= kEdgeZero) return *root = std::fabs(Fa) <= std::fabs(Fb) ? a : b, true;
    if (esc_pressed()) return *esc = true, false;
    const double d = dF(a);
    double w = d != 0 ? -Fa / d : -1;
    if (!(w > 0 && w < h)) w = -h * Fa / (Fb - Fa);
    if (!(w > kEdgeZero && w < h - kEdgeZero)) w = h / 2;
    const double m = a + w, Fm = F(m);
    if (std::fabs(Fm) < kZero) return *root = m, true;
    if (Fm * Fb < 0)
      a = m, Fa = Fm;
    else
      b = m, Fb = Fm;
    h = b - a;
  }
  return false;
}

enum class SeedResult { Skipped, Traced, Stop };

SeedResult take_seed(const Slope& p, double us, double vs, EntListNode** list, double t, double tol, bool trimmed) {
  if (trimmed && !IsUVInsideTrim(us, vs, p.s)) return SeedResult::Skipped;
  const SurfacePointRecord r = sample(p, us, vs);
  for (EntListNode* n = *list; n; n = n->next) {
    if (esc_pressed()) return SeedResult::Stop;
    if (!n->entity) return SeedResult::Stop;
    if (PointNearPolyline(r.S, n->entity, 20 * tol) < 20 * tol) return SeedResult::Skipped;
  }
  zor_message(kMsgSearching);
  const double A[3] = {p.A.x, p.A.y, p.A.z};
  if (Obj3D* c = TraceSlopeCurve(p.entity, A, us, vs, t, p.sn)) {
    EntList_Prepend(list, c);
    return SeedResult::Traced;
  }
  return esc_pressed() ? SeedResult::Stop : SeedResult::Skipped;
}

}  // namespace

extern "C" {

double SlopeFunction(Obj3D* e, double u, double v, const double A[3], double t, double sn) {
  return value_at(make_slope(e, A, t, sn), u, v);
}
double SlopeFunctionDu(Obj3D* e, double u, double v, const double A[3], double t, double sn) {
  return du_at(make_slope(e, A, t, sn), u, v);
}
double SlopeFunctionDv(Obj3D* e, double u, double v, const double A[3], double t, double sn) {
  return dv_at(make_slope(e, A, t, sn), u, v);
}

int SlopeTangent(const SurfacePointRecord* r, const double A[3], double* a, double* b, double t, double sn) {
  Slope p{nullptr, nullptr, 0, 0, 0, 0, P3(A), std::cos(t), sn};
  tangent(p, *r, a, b);
  return 1;
}

void SurfaceParamBox(Obj3D* e, double* u_min, double* v_min, double* u_box, double* v_box) {
  const SurfaceData* s = SurfaceOf(e);
  *u_min = *v_min = 0;
  *u_box = s->u_range, *v_box = s->v_range;
  if (!(e->type & kTypeTrimmed) || !s->curves || !s->curves->entity) return;
  const CurveRecord* loop = loop_record(s->curves->entity);
  if (!loop || loop->count < 1) return;
  double lo[2] = {loop->points[0].x, loop->points[0].y}, hi[2] = {lo[0], lo[1]};
  for (int i = 1; i < loop->count; ++i) {
    lo[0] = std::min(lo[0], loop->points[i].x), hi[0] = std::max(hi[0], loop->points[i].x);
    lo[1] = std::min(lo[1], loop->points[i].y), hi[1] = std::max(hi[1], loop->points[i].y);
  }
  const double k = ParamStep();
  const double wu = hi[0] - lo[0], wv = hi[1] - lo[1];
  *u_min = std::max(0.0, lo[0] - k * wu), *u_box = std::min(s->u_range, hi[0] + k * wu);
  *v_min = std::max(0.0, lo[1] - k * wv), *v_box = std::min(s->v_range, hi[1] + k * wv);
}

double PointNearPolyline(const double P[3], Obj3D* polyline, double d) {
  const CurveRecord* c = CurveOf(polyline);
  const Point3d X = P3(P);
  if (!c || c->count < 1) return 10000.0;
  double best = vec3_dot(X - c->points[0], X - c->points[0]);
  for (int i = 1; i < c->count; ++i) {
    const Point3d a = c->points[i - 1], b = c->points[i];
    const bool in_x = X.x >= std::min(a.x, b.x) && X.x <= std::max(a.x, b.x);
    const bool in_y = X.y >= std::min(a.y, b.y) && X.y <= std::max(a.y, b.y);
    const bool in_z = X.z >= std::min(a.z, b.z) && X.z <= std::max(a.z, b.z);
    if (!in_x && !in_y && !in_z) continue;
    const Point3d ab = b - a;
    const double L = vec3_dot(ab, ab);
    Point3d near = a;
    if (L >= kZero) {
      const double e = vec3_dot(X - a, ab) / L;
      near = e <= 0 ? a : e >= 1 ? b : a + e * ab;
    }
    best = std::min(best, vec3_dot(X - near, X - near));
    if (best < d * d) return 0.1 * d;
  }
  return std::sqrt(best);
}

Obj3D* TraceSlopeCurve(Obj3D* e, const double A[3], double us, double vs, double t, double sn) {
  const Slope p = make_slope(e, A, t, sn);
  const double tol = global_tolerance();
  const Point3d P0 = P3(sample(p, us, vs).S);
  Pass forward, backward;
  forward.points.push_back(P0), backward.points.push_back(P0);
  const PassEnd f = trace_pass(p, us, vs, +1, tol, P0, forward);
  if (f == PassEnd::Esc) return nullptr;
  if (f == PassEnd::Closed) return polyline_of(forward.points);
  const PassEnd b = trace_pass(p, us, vs, -1, tol, P0, backward);
  if (b == PassEnd::Esc || b == PassEnd::Unreliable) return nullptr;
  if (b == PassEnd::Closed) return polyline_of(backward.points);
  // From the forward end through the seed to the backward end.
  std::vector<Point3d> pts(forward.points.rbegin(), forward.points.rend());
  pts.insert(pts.end(), backward.points.begin() + 1, backward.points.end());
  return polyline_of(pts);
}

int TraceSlopeCurves(Obj3D* e, const double A[3], EntListNode** list, double t, double sn) {
  const Slope p = make_slope(e, A, t, sn);
  const double tol = global_tolerance();
  const double k = ParamStep();
  const double du = k * (p.u_box - p.u_min), dv = k * (p.v_box - p.v_min);
  const bool trimmed = (e->type & kTypeTrimmed) != 0;
  double u = p.u_min;
  if (u > p.u_box) return 1;
  for (int strip = 0;;) {
    if (esc_pressed()) return 0;
    double v = p.v_min;
    while (v < p.v_box) {
      if (esc_pressed()) return 0;
      const double vn = std::min(v + dv, p.v_box), un = std::min(u + du, p.u_box);
      bool found = false, along_u = false, esc = false;
      double us = u, vs = v, root;
      const double F00 = value_at(p, u, v);
      if (std::fabs(F00) < kZero) {
        found = true;
      } else {
        const double F01 = value_at(p, u, vn);
        if (std::fabs(F01) < kZero) {
          found = true, vs = vn;
        } else if (F00 * F01 < 0 && refine_edge(p, v, vn, F00, F01, false, u, &root, &esc)) {
          found = true, vs = root;
        } else if (!esc) {
          const double F10 = value_at(p, un, v);
          if (std::fabs(F10) < kZero) {
            found = along_u = true, us = un;
          } else if (F00 * F10 < 0 && refine_edge(p, u, un, F00, F10, true, v, &root, &esc)) {
            found = along_u = true, us = root;
          }
        }
      }
      if (esc) return 0;
      if (!found) {
        v = vn;
        continue;
      }
      v = vs;
      if (along_u) u = us;
      if (take_seed(p, us, vs, list, t, tol, trimmed) == SeedResult::Stop) return 0;
      if (std::fabs(p.v_box - v) < kZero) break;
      v = std::min(v + dv, p.v_box);
    }
    if (u >= p.u_box) return 1;
    ++strip;
    u = std::min(u + du, p.u_box);
    if (strip % 2 == 0) zor_message(kMsgPercent, static_cast<int>(u / p.u_box * 100));
  }
}

int SlopeCurvesOnSurface(Obj3D* e, const double A[3], EntListNode** list, double t, double sn) {
  return TraceSlopeCurves(e, A, list, t, sn);
}

}  // extern "C"
