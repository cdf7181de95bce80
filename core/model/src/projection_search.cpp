// The projection engine's damped Newton search over its starting points,
// and the driver with its two retry levels.
#include <algorithm>
#include <cmath>

#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "platform/crt_random.h"
#include "projection_internal.h"
#include "closest_point_common.h"

using namespace zor::model;

namespace {

constexpr double kSingular = 1e-13;
constexpr int kDriverLimit = 500;
constexpr int kFallbackLimit = 70;

// The limits of one start, from the global tolerance and the mode.
struct Limits {
  double step_loop;   // eps1: a metric within it ends the start
  double acceptance;  // a metric within it is a solution
};
Limits limits_for(int mode, double tol) {
  if (mode == kProjNearest) {
    const double t = tol >= 0.1 ? 0.01 : (tol <= 1e-5 ? 1e-6 : 0.1 * tol);
    return {std::min(t * t, 1e-8), 1e-8};
  }
  const double eps1 = tol > 0.01 ? 1e-4 : tol * tol;
  return {eps1, std::max(eps1, 1e-8)};
}

// The residuals of the mode at the state's last evaluation and their
// Jacobian (rows F1, F2; columns d/du, d/dv). A mode outside the table
// forms none: its determinant is 0.
struct Residual {
  double f1 = 0, f2 = 0, j11 = 0, j12 = 0, j21 = 0, j22 = 0;
  double det() const { return j11 * j22 - j12 * j21; }
};

Residual residual(const ProjectionState& st, const double P[3]) {
  const Point3d d = P3(st.S) - P3(P), su = P3(st.Su), sv = P3(st.Sv);
  Residual r;
  switch (st.mode) {
    case kProjViewXY:
    case kProjIsometric:
      return {d.x, d.y, su.x, sv.x, su.y, sv.y};
    case kProjViewXZ:
      return {d.z, d.x, su.z, sv.z, su.x, sv.x};
    case kProjViewYZ:
      return {d.z, d.y, su.z, sv.z, su.y, sv.y};
    case kProjNearest: {
      const double j12 = vec3_dot(su, sv) + vec3_dot(d, P3(st.Suv));
      return {vec3_dot(d, su), vec3_dot(d, sv), vec3_dot(su, su) + vec3_dot(d, P3(st.Suu)), j12, j12,
              vec3_dot(sv, sv) + vec3_dot(d, P3(st.Svv))};
    }
    case kProjApproach:
      return {d.x * d.x + d.y * d.y,         d.z * d.z + d.y * d.y,         2 * (d.x * su.x + d.y * su.y),
              2 * (d.x * sv.x + d.y * sv.y), 2 * (d.z * su.z + d.y * su.y), 2 * (d.z * sv.z + d.y * sv.y)};
    case kProjDirection: {
      const Point3d e = P3(st.direction), c = vec3_cross(d, e);
      const Point3d cu = vec3_cross(su, e), cv = vec3_cross(sv, e);
      return {c.x * c.x + c.z * c.z,           c.y * c.y + c.z * c.z,           2 * (c.x * cu.x + c.z * cu.z),
              2 * (c.x * cv.x + c.z * cv.z),   2 * (c.y * cu.y + c.z * cu.z),   2 * (c.y * cv.y + c.z * cv.z)};
    }
    default:
      return r;
  }
}

double metric(const ProjectionState& st, const Residual& r) {
  if (st.mode != kProjNearest) return r.f1 * r.f1 + r.f2 * r.f2;
  const double a = std::max(vec3_dot(P3(st.Su), P3(st.Su)), 1.0), b = std::max(vec3_dot(P3(st.Sv), P3(st.Sv)), 1.0);
  return r.f1 * r.f1 / a + r.f2 * r.f2 / b;
}

void set_mode_from_switches(ProjectionState& st, int start_kind) {
  if (st.nearest) st.mode = kProjNearest;
  if (st.approach) st.mode = kProjApproach;
  if (st.along_direction) st.mode = kProjDirection;
  if (st.on_surface) st.mode = start_kind == kStartNearest ? kProjApproach : kProjNearest;
}

// Start k of a full search; from 13 on, random offsets from the caller's
// start values.
void start_point(int k, double u_in, double v_in, double U, double V, double* u, double* v) {
  static constexpr double kTable[13][4] = {
      // u = a U + b, v = c V + d
      {0.5, 0, 0.5, 0},           {1, -0.1, 1, -0.1},         {0, 0.1, 1, -0.1},
      {1, -0.1, 0, 0.1},          {0, 0.1, 0, 0.1},           {0, 0.1, 0.5, 0},
      {0.5, 0, 0, 0.1},           {1, -0.1, 0.5, 0},          {0.5, 0, 1, -0.1},
      {1.0 / 3, 0, 1.0 / 3, -0.1}, {1.0 / 3, 0, 2.0 / 3, -0.1}, {2.0 / 3, 0, 1.0 / 3, -0.1},
      {2.0 / 3, 0, 2.0 / 3, -0.1}};
  if (k < 13) {
    *u = kTable[k][0] * U + kTable[k][1];
    *v = kTable[k][2] * V + kTable[k][3];
  } else {
    const int r1 = plat::crt_rand(), r2 = plat::crt_rand();
    *u = u_in + r1 * U / 32767;
    *v = v_in + r2 * V / 32767;
  }
}

// The span rule: a step never runs past the next span edge.
double span_rule(double from, double to) {
  const double t = std::trunc(from);
  if (std::trunc(to) == t) return to;
  return to > from ? t + 1 : t - 0.0001;
}

// One damped step (with the span rule: a step never runs past the next
// span edge) from (u, v); returns the step's factor over the determinant.
double newton_step(const ProjectionState& st, const Residual& r, double det, double* u, double* v) {
  const Point3d n = P3(st.N);
  const bool damp = st.cutter.active() && st.cutter.diameter / 2 > st.cutter.corner_radius && std::fabs(n.z) >= 0.995;
  const double k = damp ? 0.01 : 0.3;
  const double nu = std::clamp(*u + k * (r.j12 * r.f2 - r.j22 * r.f1) / det, 0.0, st.u_end);
  const double nv = std::clamp(*v + k * (r.j21 * r.f1 - r.j11 * r.f2) / det, 0.0, st.v_end);
  *u = std::clamp(span_rule(*u, nu), 0.0, st.u_end);
  *v = std::clamp(span_rule(*v, nv), 0.0, st.v_end);
  return k / det;
}

// A damped Newton step along one parameter where the matrix is singular:
// along the one whose diagonal term is the larger and positive. False when
// neither is.
bool axis_step(const ProjectionState& st, const Residual& r, double* u, double* v) {
  const bool along_v = r.j22 >= r.j11;
  const double h = along_v ? r.j22 : r.j11;
  if (!(h > 0)) return false;
  double& x = along_v ? *v : *u;
  const double end = along_v ? st.v_end : st.u_end;
  const double next = std::clamp(x - 0.3 * (along_v ? r.f2 : r.f1) / h, 0.0, end);
  x = std::clamp(span_rule(x, next), 0.0, end);
  return true;
}

// The factor of the last step of a start, or its determinant when it took
// none, as the determinant sign of a new best solution.
int sign_of_quantity(double q) { return std::fabs(q) < kSingular ? (q > 0) - (q < 0) : 0; }

// The point found, evaluated in full; in the view modes it takes the view
// coordinates of P exactly.
void finish_point(ProjectionState& st, const double P[3], double u, double v) {
  // The engine's evaluation takes second derivatives in nearest mode only;
  // the other modes get theirs here (its own values then overwrite the rest).
  if (st.mode != kProjNearest) GeomQuery(st.surface, u, v, st.S, st.Su, st.Sv, st.Suu, st.Svv, st.Suv);
  EvalProjectionPoint(1, u, v);
  switch (st.mode) {
    case kProjViewXY:
    case kProjIsometric:
      st.S[0] = P[0], st.S[1] = P[1];
      break;
    case kProjViewXZ:
      st.S[0] = P[0], st.S[2] = P[2];
      break;
    case kProjViewYZ:
      st.S[1] = P[1], st.S[2] = P[2];
      break;
    default:
      break;
  }
}

// A degenerate edge at the last evaluation: 1 when the u-line there
// collapses to a point (Su vanishes against Sv, the pole of a sphere), 2
// when the v-line does, else 0. Near enough to one that the Newton matrix
// turns singular counts.
int degenerate_edge(const ProjectionState& st) {
  const double su = vec3_dot(P3(st.Su), P3(st.Su)), sv = vec3_dot(P3(st.Sv), P3(st.Sv));
  if (su <= 1e-6 * sv) return 1;
  if (sv <= 1e-6 * su) return 2;
  return 0;
}

// The part of P - S(u, v) across the surface normal there (its limit where
// Su x Sv vanishes); none when P lies on the normal line to rounding (its
// square within `share` of the squared distance).
bool across_normal(const ProjectionState& st, const double P[3], double u, double v, Point3d* along,
                   double share = 1e-18) {
  const Point3d d = P3(P) - P3(st.S);
  Point3d n{0, 0, 0};
  if (!limit_normal(st.surface, u, v, &n)) SurfaceNormal(st.surface, u, v, &n.x);
  const double nn = vec3_dot(n, n);
  *along = nn > 0 ? d - n * (vec3_dot(d, n) / nn) : d;
  return vec3_dot(*along, *along) > share * (1 + vec3_dot(d, d));
}

// Where the search has run onto a degenerate edge, the Newton matrix is
// singular there and its steps only turn about the point; the edge point
// also satisfies the foot equations for one direction of the collapsed
// line, though P lies off its normal. Unless P lies on the edge point's
// normal line (then that point is the foot: false), (u, v) moves to the
// nearest point of the line that leaves the edge towards P: the direction
// from a sample along the collapsed parameter, the distance along it by a
// Newton search for the nearest point of that line.
bool leave_degenerate_edge(const ProjectionState& st, const double P[3], int edge, const Point3d& along, double* u,
                           double* v) {
  // The collapsed parameter c runs over the samples, the other one, e,
  // leaves the edge.
  const bool u_collapses = edge == 1;
  const double c_end = u_collapses ? st.u_end : st.v_end, e_end = u_collapses ? st.v_end : st.u_end;
  const double e = u_collapses ? *v : *u;
  const double sides[2] = {e <= 0 ? 1.0 : -1.0, e > 0 && e < e_end ? 1.0 : 0.0};
  constexpr int kSamples = 64;
  double best = 0, best_c = 0, best_side = 0;
  for (int k = 0; k <= kSamples; ++k) {
    const double c = c_end * k / kSamples;
    Point3d S, Su, Sv;
    GeomQuery(st.surface, u_collapses ? c : e, u_collapses ? e : c, &S.x, &Su.x, &Sv.x, nullptr, nullptr, nullptr);
    const Point3d leave = u_collapses ? Sv : Su;
    const double l = std::sqrt(vec3_dot(leave, leave));
    if (l == 0) continue;
    for (double side : sides) {
      if (side == 0) continue;
      const double score = side * vec3_dot(leave, along) / l;
      if (score > best) best = score, best_c = c, best_side = side;
    }
  }
  if (best_side == 0) return false;
  // The nearest point from there: Newton's method on the squared distance
  // along the line c = best_c from just off the edge, then in turn along
  // each parameter (the turn about the edge is badly scaled for a step in
  // both at once this close to it).
  double t = std::clamp(e + best_side * 1e-4 * e_end, 0.0, e_end), c = best_c;
  auto line_search = [&](bool along_e) {
    double& x = along_e ? t : c;
    const double end = along_e ? e_end : c_end;
    for (int it = 0; it < 30; ++it) {
      Point3d S, Su, Sv, Suu, Svv, Suv;
      GeomQuery(st.surface, u_collapses ? c : t, u_collapses ? t : c, &S.x, &Su.x, &Sv.x, &Suu.x, &Svv.x, &Suv.x);
      const bool is_u = along_e != u_collapses;
      const Point3d w = S - P3(P), T = is_u ? Su : Sv, TT = is_u ? Suu : Svv;
      const double g = vec3_dot(w, T), h = vec3_dot(T, T) + vec3_dot(w, TT);
      if (!(h > 0)) break;
      const double next = std::clamp(x - g / h, 0.0, end);
      const double step = next - x;
      x = next;
      if (std::fabs(step) < 1e-15 * (1 + end)) break;
    }
  };
  for (int round = 0; round < 4; ++round) {
    line_search(true);
    line_search(false);
  }
  const double best_c_found = c;
  // Back on the edge: the line does not lead away; stay just off it.
  if (std::fabs(t - e) < 1e-6 * e_end) t = std::clamp(e + best_side * 1e-4 * e_end, 0.0, e_end);
  if (u_collapses)
    *u = best_c_found, *v = t;
  else
    *u = t, *v = best_c_found;
  return true;
}

struct Search {
  ProjectionState& st;
  const double* P;
  int start_kind, limit, trim_check;
  bool no_progress;
  double tol = global_tolerance();
  double on_surface_limit = tol < 1e-4 ? tol * tol : 1e-8;
  int status = kProjNotFound;
  // The current point and the search's point before its last step.
  double u = 0, v = 0, before_u = 0, before_v = 0;
  bool stepped = false;
  double m = kNoneYet, det = 0, quantity = 0;
  Limits lim{};

  bool inside(double x, double y) const { return !trim_check || IsUVInsideTrim(x, y, st.surface); }
  // One start from (u, v); false on Esc.
  bool run_start();
};

bool Search::run_start() {
  set_mode_from_switches(st, start_kind);
  lim = limits_for(st.mode, tol);
  m = kNoneYet;
  double no_progress_ref = kNoneYet, f1_prev = 0, f2_prev = 0, factor = 0;
  bool first = true, stepped_here = false;
  int edge_leaves = 0;
  // The start's last Jacobian quantity, for the determinant sign.
  auto end = [&]() {
    quantity = stepped_here ? factor : det;
    return true;
  };
  for (int iteration = 0;; ++iteration) {
    if (esc_pressed()) return false;
    EvalProjectionPoint(1, u, v);
    if (st.mode == kProjNearest) {
      const Point3d d = P3(st.S) - P3(P);
      if (const double d2 = vec3_dot(d, d); d2 <= on_surface_limit) {
        m = d2;
        return end();
      }
    }
    if (st.mode == kProjNearest) {
      if (const int edge = degenerate_edge(st)) {
        // The edge point itself is the foot when P lies on its normal line.
        double eu = u, ev = v;
        double& e = edge == 1 ? ev : eu;
        const double e_end = edge == 1 ? st.v_end : st.u_end;
        const double side = e < 0.5 * e_end ? 0 : e_end;
        const bool on_edge = e == side;
        if (std::fabs(e - side) <= 1e-3 * e_end) {
          e = side;
          if (!on_edge) EvalProjectionPoint(1, eu, ev);
          Point3d along;
          if (!across_normal(st, P, eu, ev, &along)) {
            u = eu, v = ev;
            m = 0;
            return end();
          }
          // Off the edge, the search stands where it is if that is a true
          // foot: near the edge the residuals scale with the short Su and
          // show no sign of a point that only turns about the edge.
          if (!on_edge) EvalProjectionPoint(1, u, v);
          Point3d here;
          const bool off_foot = on_edge || across_normal(st, P, u, v, &here, 1e-14);
          if (off_foot && edge_leaves < 4) {
            if (!on_edge) EvalProjectionPoint(1, eu, ev);
            if (leave_degenerate_edge(st, P, edge, along, &eu, &ev)) {
              u = eu, v = ev;
              ++edge_leaves;
              first = true;
              no_progress_ref = kNoneYet;
              continue;
            }
            if (!on_edge) EvalProjectionPoint(1, u, v);
          }
        }
      }
    }
    const Residual r = residual(st, P);
    det = r.det();
    if (std::fabs(det) < kSingular && st.mode == kProjNearest) {
      // The foot equations fix only one direction where P lies on an axis
      // of symmetry (every point of a circle about it is as near): a foot
      // of that family is a foot, and short of one, Newton's step along
      // the direction they fix.
      m = metric(st, r);
      if (m <= lim.step_loop) return end();
      double nu = u, nv = v;
      if (iteration < limit && axis_step(st, r, &nu, &nv) && (nu != u || nv != v)) {
        before_u = u, before_v = v, stepped = stepped_here = true;
        u = nu, v = nv;
        first = false;
        continue;
      }
    }
    if (std::fabs(det) < kSingular ||
        (start_kind != kStartNearest && !st.on_surface && det * st.determinant_sign < 0)) {
      status = kProjSingular;
      return end();
    }
    m = metric(st, r);
    if (st.mode == kProjNearest && m < lim.step_loop && projection_normal_degenerate(st, u, v)) {
      if (status == kProjSingular) status = kProjNotFound;
      return end();
    }
    if (st.mode == kProjApproach && m <= 1.0) {
      // Near enough: the foot of the normal from here on.
      st.mode = kProjNearest;
      lim = limits_for(st.mode, tol);
      first = true;
    } else {
      if (no_progress && !first && m > lim.step_loop) {
        if (1.000001 * m >= no_progress_ref) {
          if (status == kProjSingular) status = kProjNotFound;
          return end();
        }
        no_progress_ref = f1_prev * f1_prev + f2_prev * f2_prev;
      }
      f1_prev = r.f1, f2_prev = r.f2;
      before_u = u, before_v = v, stepped = stepped_here = true;
      factor = newton_step(st, r, det, &u, &v);
      first = false;
    }
    if (m <= lim.step_loop || iteration >= limit) return end();
  }
}

}  // namespace

extern "C" {

int SurfaceNewtonSearch(int start_kind, const double P[3], double* u, double* v, int iteration_limit,
                        int no_progress_stop, int trim_check) {
  ProjectionState& st = projection_state();
  if (!st.surface) return kProjNotFound;
  Search s{st, P, start_kind, iteration_limit, trim_check, no_progress_stop != 0};
  const double u_in = *u, v_in = *v;
  double best_u = 0, best_v = 0, best_d = kNoneYet;
  bool have_best = false;
  const int last = start_kind == kStartGiven ? 0 : st.start_count;
  for (int k = 0; k <= last; ++k) {
    if (start_kind == kStartGiven)
      s.u = *u, s.v = *v;
    else
      start_point(k, u_in, v_in, st.u_end, st.v_end, &s.u, &s.v);
    s.u = std::clamp(s.u, 0.0, st.u_end);
    s.v = std::clamp(s.v, 0.0, st.v_end);
    if (!s.run_start()) return kProjCancelled;
    if (s.m > s.lim.acceptance) continue;
    if (start_kind != kStartNearest) {
      *u = s.u, *v = s.v;
      finish_point(st, P, s.u, s.v);
      return s.inside(s.u, s.v) ? kProjFound : kProjOutsideTrim;
    }
    EvalProjectionPoint(0, s.u, s.v);
    const Point3d d = P3(st.S) - P3(P);
    const double d2 = vec3_dot(d, d);
    if (d2 < best_d && s.inside(s.u, s.v)) {
      best_u = s.u, best_v = s.v, best_d = d2, have_best = true;
      st.determinant_sign = sign_of_quantity(s.quantity);
    }
    if (d2 < 0.25) break;
  }
  if (start_kind == kStartNearest && have_best) {
    *u = best_u, *v = best_v;
    finish_point(st, P, best_u, best_v);
    return kProjFound;
  }
  // No acceptable solution: the best reason and a usable (u, v).
  if (start_kind != kStartNearest && (s.u <= 0 || s.u >= st.u_end || s.v <= 0 || s.v >= st.v_end) &&
      s.m > s.lim.step_loop)
    s.status = std::fabs(s.det) < kSingular ? kProjSingular : kProjBeyondEdge;
  if (s.status == kProjSingular) {
    s.u = s.stepped ? s.before_u : 0;
    s.v = s.stepped ? s.before_v : 0;
  }
  s.u = std::clamp(s.u, 0.0, st.u_end);
  s.v = std::clamp(s.v, 0.0, st.v_end);
  if (!s.inside(s.u, s.v)) s.status = kProjOutsideTrim;
  *u = s.u, *v = s.v;
  EvalProjectionPoint(1, s.u, s.v);
  return s.status;
}

int ProjectPointWithRetries(int start_kind, const double P[3], double* u, double* v, int trim_check) {
  ProjectionState& st = projection_state();
  const int start_count = st.start_count;
  const double u_in = *u, v_in = *v;
  int r = SurfaceNewtonSearch(start_kind, P, u, v, kDriverLimit, 1, trim_check);
  if (st.mode == kProjNearest && r == kProjFound && IsOffNormalLine(*u, *v, P)) {
    // A point where the search stalled, not a foot: more starts.
    *u = u_in, *v = v_in;
    if (start_kind != kStartGiven)
      st.start_count = 50;
    else
      start_kind = kStartNearest;
    r = SurfaceNewtonSearch(start_kind, P, u, v, kDriverLimit, 1, trim_check);
    if (r == kProjFound && IsOffNormalLine(*u, *v, P)) r = kProjNotFound;
  } else if (r == kProjNotFound) {
    *u = u_in, *v = v_in;
    const int r2 = SurfaceNewtonSearch(kStartNearest, P, u, v, kFallbackLimit, 0, trim_check);
    r = r2 == kProjCancelled ? kProjCancelled : (r2 == kProjFound ? kProjFound : kProjNotFound);
  }
  st.start_count = start_count;
  return r;
}

}  // extern "C"
