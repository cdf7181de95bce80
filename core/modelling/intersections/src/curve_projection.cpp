// The image of a spline on a surface, traced point by point through the
// projection engine with a step that keeps its chord deviation within the
// tolerance. Where the image leaves the surface the piece ends exactly on
// the edge of the parameter rectangle or on the trimming loop.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/spline_nearest.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_projection.h"

using namespace zor::model;

namespace {

constexpr int kErrProjection = 506;
constexpr int kMsgSearching = 129;
constexpr double kSingular = 1e-13;

// The curve being traced, for the edge crossing search.
struct TraceCurve {
  const CurveRecord* c = nullptr;
  double end = 0;
};
thread_local TraceCurve g_curve;

struct Sample {
  Point3d q, d1, d2;
};
Sample eval_curve(const CurveRecord* c, double t) {
  Sample s;
  curve_eval_d2(c, t, &s.q.x, &s.d1.x, &s.d2.x);
  return s;
}

// The point of the last evaluation as the trace sees it.
Point3d state_point() { return P3(projection_state().S); }

class Trace {
 public:
  Trace(Obj3D* surface, const CurveRecord* c, int option) : s_(SurfaceOf(surface)), c_(c), option_(option) {
    entity_ = surface;
  }
  Obj3D* run();

 private:
  enum Flow { kNext, kFinish, kFail, kRestart };
  int project(int start_kind, const Point3d& q) {
    return ProjectPointWithRetries(start_kind, &q.x, &u_, &v_, 1);
  }
  void set_up();
  void restart_state() {
    search_ = true, start_kind_ = kStartNearest, first_projection_ = true, count_ = 0;
  }
  int search();
  int entry_refinement();
  int trim_bisection();
  Flow loss(int r);
  Flow dispatch(int r);
  void skip_forward();
  Flow accept();
  bool refine_normal(Point3d* n);
  bool emit(Point3d V, double u, double v);
  bool output();
  void step_control();
  Obj3D* finish();
  void new_chain() { chain_ = Obj3D_CreateChain(); }
  double span_end() const { return std::trunc(t_) + 1; }

  const SurfaceData* s_;
  Obj3D* entity_;
  const CurveRecord* c_;
  int option_;
  bool filtered_ = false, closed_ = false;
  double closed_limit_ = 0, end_ = 0, step_ = 0.1, tol_ = 0.05;
  Obj3D* chain_ = nullptr;
  double t_ = 0, t_prev_ = 0, u_ = 0, v_ = 0, u_prev_ = 0, v_prev_ = 0;
  double t_taken_ = 0;  // the furthest curve parameter of a point taken
  Sample Q_{};
  Point3d n_prev_{};
  bool search_ = true, first_projection_ = true, end_flag_ = false;
  int start_kind_ = kStartNearest, count_ = 0;
  // Filter: anchor A, candidate L, direction d.
  Point3d A_{}, L_{}, d_{};
  double Au_ = 0, Av_ = 0, Lu_ = 0, Lv_ = 0, dlen_ = 0;
  bool first_segment_ = false, first_output_ = true;
  Point3d last_drawn_{};
  bool drawn_ = false;
};

void Trace::set_up() {
  ProjectionState& st = projection_state();
  tol_ = global_tolerance();
  closed_limit_ = tol_ < 0.0002 ? 4e-8 : 4 * tol_ * tol_;
  const Point3d d = c_->points[c_->count - 1] - c_->points[0];
  closed_ = vec3_dot(d, d) < closed_limit_;
  filtered_ = (option_ & kProjectUV) || !(option_ & kProjectPlain);
  if (option_ & kProjectPlain) {
    st.normal_side = 1;
    st.cutter = {};
  } else {
    const ProjectionCutter cut = current_projection_cutter();
    st.normal_side = cut.side;
    st.cutter = cut.offset;
  }
  st.surface = s_;
  st.entity = entity_;
  st.u_end = s_->u_range;
  st.v_end = s_->v_range;
  st.mode = GetWorkView();
  st.on_surface = 0;
  st.determinant_sign = 0;
  if (!(option_ & kProjectContinue)) st.restart_t = 0;
  end_ = span_count(c_);
  step_ = ParamStep();
  g_curve = {c_, end_};
}

// The full search at a (re)start: finds the surface under the curve point
// and decides whether the curve lies on the surface (then it is traced by
// nearest points).
int Trace::search() {
  ProjectionState& st = projection_state();
  const int nearest = st.nearest, approach = st.approach, mode = st.mode;
  u_ = v_ = 0;
  st.determinant_sign = 0;
  st.start_count = 50;
  st.approach = 1;
  const int r = project(kStartNearest, Q_.q);
  st.nearest = nearest, st.approach = approach, st.mode = mode;
  st.on_surface = 0;
  const Point3d S = state_point();
  if (r == kProjFound && vec3_dot(S - Q_.q, S - Q_.q) < 0.2) {
    bool disproved = false, failed_before = false;
    for (int i = 1; i <= 11 && !disproved; ++i) {
      const double t = CurveParamAtLength(0.2 * i, c_);
      if (t <= 0) continue;
      Point3d q;
      curve_eval(c_, t, &q.x);
      double u = u_, v = v_;
      int rr = ProjectPointWithRetries(failed_before ? kStartNearest : kStartGiven, &q.x, &u, &v, 1);
      if (rr != kProjFound && rr != kProjCancelled) rr = ProjectPointWithRetries(kStartNearest, &q.x, &u, &v, 1);
      failed_before = rr != kProjFound;
      const Point3d Sq = state_point();
      if (rr == kProjFound && vec3_dot(Sq - q, Sq - q) > 4.0) disproved = true;
    }
    if (disproved) {
      st.on_surface = 0;
      st.mode = GetWorkView();
    } else {
      st.on_surface = 1;
    }
  } else if (r == kProjFound) {
    st.mode = GetWorkView();
  }
  st.determinant_sign = 0;
  st.start_count = 20;
  Q_ = eval_curve(c_, t_);
  return r;
}

// The trace found the surface again after skipping: the point where the
// image enters the surface between the last skipped parameter and t.
int Trace::entry_refinement() {
  const double u_found = u_, v_found = v_, t_found = t_;
  Point3d q;
  curve_eval(c_, t_prev_, &q.x);
  int r = project(kStartFirst, q);
  if (r == kProjCancelled) r = kProjNotFound;
  switch (r) {
    case kProjSingular: {
      const Point3d S = state_point();
      double d2 = 0, tn = t_found;
      NearestPointOnSpline(&S.x, c_, t_prev_ - 0.02, t_found + 0.02, &d2, &tn);
      t_ = std::min(tn + 0.002, end_);
      u_ = u_found, v_ = v_found;
      Q_ = eval_curve(c_, t_);
      return project(kStartFirst, Q_.q);
    }
    case kProjBeyondEdge: {
      int e = FindDomainEdgeCrossing(&u_, &v_, &t_);
      if (e == 1) {
        t_ = t_prev_;
        e = FindDomainEdgeCrossing(&u_, &v_, &t_);
      }
      Q_ = eval_curve(c_, t_);
      return e;
    }
    case kProjOutsideTrim: {
      // The segment runs from the found point to the outside one.
      const double ui = u_found, vi = v_found, uo = u_, vo = v_;
      const Point3d seg[2] = {{ui, vi, 0}, {uo, vo, 0}};
      std::vector<Point3d> hits;
      for (EntListNode* n = s_->curves; n; n = n->next) {
        const CurveRecord* loop = loop_record(n->entity);
        if (!loop || zor::modelling::IntersectPolylines2D(seg, 2, loop->points, loop->count, &hits) == 0) continue;
        u_ = hits[0].x, v_ = hits[0].y;
        EvalProjectionPoint(1, u_, v_);
        const double du = uo - ui, dv = vo - vi;
        double f = -1;
        if (std::fabs(du) >= kZeroLength) f = (u_ - ui) / du;
        else if (std::fabs(dv) >= kZeroLength) f = (v_ - vi) / dv;
        if (f >= 0) t_ = t_found + (t_prev_ - t_found) * f;
        Q_ = eval_curve(c_, t_);
        return project(kStartGiven, Q_.q);
      }
      if (!s_->curves) return kProjBeyondEdge;
      return kProjNotFound;
    }
    case kProjFound:
      t_ = t_prev_;
      Q_ = eval_curve(c_, t_);
      return kProjFound;
    default:
      return kProjNotFound;
  }
}

// Halves the parameter interval between the last inside point and the
// first outside one until it is below 0.001.
int Trace::trim_bisection() {
  const ToleranceScope finer(tol_ * 0.3);
  double t_in = t_prev_, u_in = u_prev_, v_in = v_prev_;
  double t_out = t_, u_out = u_, v_out = v_;
  bool moved = false;
  double tm = t_, um = u_, vm = v_;
  while (std::fabs(t_out - t_in) > 0.001) {
    tm = (t_in + t_out) / 2, um = (u_in + u_out) / 2, vm = (v_in + v_out) / 2;
    Q_ = eval_curve(c_, tm);
    double u = um, v = vm;
    const int r = ProjectPointWithRetries(kStartGiven, &Q_.q.x, &u, &v, 1);
    moved = true;
    if (r == kProjFound) {
      t_in = tm, u_in = u, v_in = v;
      um = u, vm = v;
    } else if (r == kProjOutsideTrim) {
      t_out = tm, u_out = u, v_out = v;
      um = u, vm = v;
    } else if (r == kProjCancelled) {
      return r;
    } else {
      u_ = u_prev_, v_ = v_prev_, t_ = t_prev_;
      Q_ = eval_curve(c_, t_);
      if (r != kProjNotFound && r != kProjSingular && r != kProjBeyondEdge) {
        error_message(kErrProjection);
        return kProjNotFound;
      }
      return r;
    }
  }
  if (!moved) return kProjNotFound;
  // The last inside point: the piece ends on the loop within the interval.
  t_ = t_in, u_ = u_in, v_ = v_in;
  Q_ = eval_curve(c_, t_);
  EvalProjectionPoint(1, u_, v_);
  return t_in == t_prev_ ? kProjNotFound : kProjFound;
}

Trace::Flow Trace::loss(int r) {
  if (count_ > 2) {
    if (r == kProjBeyondEdge) {
      int e = FindDomainEdgeCrossing(&u_, &v_, &t_);
      if (e == 1) {
        t_ = t_prev_;
        e = FindDomainEdgeCrossing(&u_, &v_, &t_);
      }
      Q_ = eval_curve(c_, t_);
      r = e;
      // With a cutter offset the crossing can be solved on the curve before
      // points already taken: the piece ends at the last of them, as it
      // would otherwise turn back and meet this edge again without end.
      if (r == kProjFound && t_ < t_taken_) r = kProjNotFound;
    } else if (r == kProjOutsideTrim) {
      r = trim_bisection();
    }
    if (r == kProjCancelled) r = kProjNotFound;
    end_flag_ = true;
    return dispatch(r);
  }
  Obj3D_Delete(chain_);
  new_chain();
  if (!chain_) return kFail;
  restart_state();
  first_output_ = true;
  return kRestart;
}

void Trace::skip_forward() {
  t_prev_ = t_;
  t_ += step_;
  const double span = std::trunc(t_prev_) + 1;
  if (t_ >= span || std::fabs(span - t_) < 0.02) t_ = span + 0.0001;
  if (t_ > end_) t_ = span;
  search_ = true;
  start_kind_ = kStartNearest;
}

Trace::Flow Trace::dispatch(int r) {
  first_projection_ = false;
  if (r == kProjFound) return accept();
  if (end_flag_) return kFinish;
  skip_forward();
  return kRestart;
}

// Moves t back towards the previous point while the normal turns by more
// than the limit, so that the image does not cut across an edge of the
// surface; false when the projection kept failing.
bool Trace::refine_normal(Point3d* n) {
  auto unit_normal = [] {
    const ProjectionState& st = projection_state();
    return vec3_unit(st.Su[1] * st.Sv[2] - st.Su[2] * st.Sv[1], st.Su[2] * st.Sv[0] - st.Su[0] * st.Sv[2],
                     st.Su[0] * st.Sv[1] - st.Su[1] * st.Sv[0]);
  };
  *n = unit_normal();
  if (count_ == 0) {
    n_prev_ = *n;
    return true;
  }
  int retries = 0;
  double t_ok = t_, u_ok = u_, v_ok = v_;
  while (len(vec3_cross(n_prev_, *n)) >= 0.05 && std::fabs(t_ - t_prev_) >= 0.001) {
    t_ = (t_ + t_prev_) / 2, u_ = (u_ + u_prev_) / 2, v_ = (v_ + v_prev_) / 2;
    Q_ = eval_curve(c_, t_);
    end_flag_ = false;
    if (project(kStartGiven, Q_.q) == kProjFound) {
      t_ok = t_, u_ok = u_, v_ok = v_;
      *n = unit_normal();
      continue;
    }
    if (++retries >= 6) {
      error_message(kErrProjection);
      break;
    }
  }
  if (t_ != t_ok) {
    // The last point that projected.
    t_ = t_ok, u_ = u_ok, v_ = v_ok;
    Q_ = eval_curve(c_, t_);
    project(kStartGiven, Q_.q);
    *n = unit_normal();
  }
  return true;
}

// Adds an output point to the chain: (u, v, 0) on the surface, or the 3D
// point after the height mode; draws the segment from the previous one.
bool Trace::emit(Point3d V, double u, double v) {
  const ProjectionState& st = projection_state();
  if (option_ & kProjectUV) {
    V = {u, v, 0};
  } else if (st.height_mode == 1) {
    V.z += Q_.q.z;
  } else if (st.height_mode == 2) {
    Point3d S, su, sv;
    GeomQuery(s_, u, v, &S.x, &su.x, &sv.x, nullptr, nullptr, nullptr);
    Point3d n = vec3_cross(su, sv);
    vec3_normalize(&n);
    V = S + (Q_.q.z * st.normal_side) * n;
  }
  if (Obj3D_ChainAddPoint(chain_, V.x, V.y, V.z) != 1) return false;
  if (drawn_) {
    double x[2] = {last_drawn_.x, V.x}, y[2] = {last_drawn_.y, V.y}, z[2] = {last_drawn_.z, V.z};
    gks_draw_points3d(x, y, z, 2);
  }
  last_drawn_ = V;
  drawn_ = true;
  return true;
}

// The raw output takes every point; the filtered one only the corners of
// the image within the tolerance.
bool Trace::output() {
  const Point3d S = state_point();
  if (!filtered_) {
    if (closed_ && t_ == end_ && chain_ && ChainOf(chain_)->head) {
      const Point3d first = ChainOf(chain_)->head->point;
      if (vec3_dot(first - S, first - S) < closed_limit_) return emit(first, u_, v_);
    }
    return emit(S, u_, v_);
  }
  if (first_output_) {
    first_output_ = false;
    A_ = S, Au_ = u_, Av_ = v_, L_ = S, Lu_ = u_, Lv_ = v_;
    dlen_ = 0;
    first_segment_ = true;
    return emit(A_, Au_, Av_);
  }
  if (first_segment_) {
    L_ = S, Lu_ = u_, Lv_ = v_;
    d_ = L_ - A_;
    dlen_ = len(d_);
    if (dlen_ >= tol_) first_segment_ = false;
    return true;
  }
  const Point3d w = S - A_;
  const double wl = len(w);
  auto restart_at_L = [&](double new_len) {
    if (!emit(L_, Lu_, Lv_)) return false;
    A_ = L_, Au_ = Lu_, Av_ = Lv_;
    d_ = S - L_;
    dlen_ = new_len;
    L_ = S, Lu_ = u_, Lv_ = v_;
    return true;
  };
  if (wl < dlen_ - tol_) return restart_at_L(0);
  dlen_ = wl;
  const double dd = vec3_dot(d_, d_);
  const double off = dd > 0 ? len(vec3_cross(w, d_)) / std::sqrt(dd) : wl;
  const double reach = std::max(projection_state().cutter.diameter / 4, 0.1);
  if (off < tol_ && vec3_dot(w, d_) >= 0 && wl * wl <= reach) {
    L_ = S, Lu_ = u_, Lv_ = v_;
    return true;
  }
  return restart_at_L(len(S - L_));
}

// The next curve parameter from the curvature of the image, and the (u, v)
// predicted there to second order.
void Trace::step_control() {
  const ProjectionState& st = projection_state();
  Point3d P, su, sv, suu, svv, suv;
  GeomQuery(s_, u_, v_, &P.x, &su.x, &sv.x, &suu.x, &svv.x, &suv.x);
  int i = 0, j = 1;
  if (st.mode == 1) i = 0, j = 2;
  else if (st.mode == 2) i = 1, j = 2;
  else if (st.mode >= 10) {
    const double xy = su.x * sv.y - su.y * sv.x, xz = su.x * sv.z - su.z * sv.x, yz = su.y * sv.z - su.z * sv.y;
    if (std::fabs(xz) > std::fabs(xy) && std::fabs(xz) >= std::fabs(yz)) i = 0, j = 2;
    else if (std::fabs(yz) > std::fabs(xy) && std::fabs(yz) > std::fabs(xz)) i = 1, j = 2;
  }
  auto at = [](const Point3d& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); };
  const double m = at(su, i) * at(sv, j) - at(sv, i) * at(su, j);
  double up = 0, vp = 0, upp = 0, vpp = 0;
  Point3d C2{0, 0, 0};
  if (std::fabs(m) > kSingular) {
    auto solve = [&](const Point3d& r, double* a, double* b) {
      *a = (at(r, i) * at(sv, j) - at(sv, i) * at(r, j)) / m;
      *b = (at(su, i) * at(r, j) - at(r, i) * at(su, j)) / m;
    };
    solve(Q_.d1, &up, &vp);
    const Point3d second = (up * up) * suu + (2 * up * vp) * suv + (vp * vp) * svv;
    solve(Q_.d2 - second, &upp, &vpp);
    C2 = second + upp * su + vpp * sv;
  }
  const double span = span_end(), c2 = len(C2);
  double t1;
  if (c2 <= kSingular) {
    t1 = t_ + step_;
    if (t1 >= span || std::fabs(span - t1) < 0.02) t1 = span + 0.0001;
    if (t1 > end_) t1 = span;
  } else {
    double h = std::min(std::sqrt(2 * tol_ / c2), step_);
    t1 = t_ + h;
    if (t1 >= span || std::fabs(span - t1) < 0.02) {
      h = span - t_;
      t1 = span + 1e-5;
    }
    if (t1 > end_) t1 = span;
    auto inside = [](double x, double hi) { return x > hi ? hi - 0.01 : (x < 0 ? 0.01 : x); };
    u_ = inside(u_ + (h * upp / 2 + up) * h, s_->u_range);
    v_ = inside(v_ + (h * vpp / 2 + vp) * h, s_->v_range);
  }
  t_ = std::max(t1, t_ + 0.001);
  search_ = false;
  start_kind_ = kStartGiven;
}

Trace::Flow Trace::accept() {
  ProjectionState& st = projection_state();
  Point3d n;
  refine_normal(&n);
  n_prev_ = n;
  u_prev_ = u_, v_prev_ = v_, t_prev_ = t_;
  t_taken_ = count_ == 0 ? t_ : std::max(t_taken_, t_);
  ++count_;
  if (count_ == 1 && st.on_surface) {
    const Point3d S = state_point();
    if (vec3_dot(Q_.q - S, Q_.q - S) >= 0.2 || !(option_ & kProjectPlain)) {
      st.on_surface = 0;
      st.mode = GetWorkView();
    }
  }
  if (!output()) return kFail;
  if (end_flag_) return kFinish;
  step_control();
  return kNext;
}

Obj3D* Trace::finish() {
  if (filtered_ && count_ >= 1 && !first_output_) {
    if (!emit(L_, Lu_, Lv_)) return nullptr;
  }
  // The end found on the surface's edge is solved for the surface point; with
  // a cutter offset it can lie on the curve before points already taken, and
  // a next trace from there would find this piece again without end.
  projection_state().restart_t = count_ > 0 ? std::max(t_, t_taken_) : t_;
  if (count_ < 2) {
    Obj3D_Delete(chain_);
    return nullptr;
  }
  return chain_;
}

Obj3D* Trace::run() {
  set_up();
  t_ = projection_state().restart_t;
  if (t_ >= end_) return nullptr;
  new_chain();
  if (!chain_) return nullptr;
  restart_state();
  bool announce = true;
  for (;;) {
    if (announce) status_message(kMsgSearching);
    announce = false;
    projection_state().restart_t = t_;
    if (t_ > end_) return finish();
    if (esc_pressed()) return nullptr;
    Q_ = eval_curve(c_, t_);
    if (search_ && search() == kProjCancelled) return nullptr;
    int r = project(start_kind_, Q_.q);
    if (r == kProjCancelled) return nullptr;
    Flow f;
    if (first_projection_) {
      f = dispatch(r);
    } else if (start_kind_ == kStartNearest) {
      f = dispatch(r == kProjFound ? entry_refinement() : r);
    } else if (r != kProjFound) {
      f = loss(r);
    } else {
      f = dispatch(r);
    }
    if (f == kFail) return nullptr;
    if (f == kFinish) return finish();
    announce = f == kRestart && first_projection_;
  }
}

// The two conditions of the projection on the point S of the surface and
// the curve point Q, with their derivatives along the free surface
// parameter (Sw) and along t.
struct EdgeResidual {
  double f1, f2, a11, a12, a21, a22, metric;
};
EdgeResidual edge_residual(const ProjectionState& st, const Point3d& S, const Point3d& Sw, const Point3d& Su,
                           const Point3d& Sv, const Sample& q) {
  const Point3d d = S - q.q;
  Point3d e1{1, 0, 0}, e2{0, 1, 0};
  if (st.mode == kProjViewXZ) e1 = {0, 0, 1}, e2 = {1, 0, 0};
  else if (st.mode == kProjViewYZ) e1 = {0, 0, 1}, e2 = {0, 1, 0};
  if (st.mode == kProjNearest || st.mode == kProjApproach) {
    const double f1 = vec3_dot(d, Su), f2 = vec3_dot(d, Sv);
    const double a = std::max(vec3_dot(Su, Su), 1.0), b = std::max(vec3_dot(Sv, Sv), 1.0);
    return {f1, f2, vec3_dot(Sw, Su), -vec3_dot(q.d1, Su), vec3_dot(Sw, Sv), -vec3_dot(q.d1, Sv),
            f1 * f1 / a + f2 * f2 / b};
  }
  if (st.mode == kProjDirection) {
    // Two directions across the projection direction.
    const Point3d e = P3(st.direction);
    const Point3d helper = std::fabs(e.x) < 0.9 ? Point3d{1, 0, 0} : Point3d{0, 1, 0};
    e1 = vec3_cross(e, helper);
    vec3_normalize(&e1);
    e2 = vec3_cross(e, e1);
  }
  const double f1 = vec3_dot(d, e1), f2 = vec3_dot(d, e2);
  return {f1, f2, vec3_dot(Sw, e1), -vec3_dot(q.d1, e1), vec3_dot(Sw, e2), -vec3_dot(q.d1, e2), f1 * f1 + f2 * f2};
}

}  // namespace

extern "C" {

int FindDomainEdgeCrossing(double* u, double* v, double* t) {
  ProjectionState& st = projection_state();
  const TraceCurve tc = g_curve;
  if (!st.surface || !tc.c) return 1;
  const double U = st.u_end, V = st.v_end, tol = global_tolerance();
  double eps;
  if (st.mode == kProjNearest) eps = tol <= 1e-5 ? 1e-12 : (tol >= 0.1 ? 1e-4 : (0.1 * tol) * (0.1 * tol));
  else eps = tol <= 0.01 ? tol * tol : 1e-4;
  const double acceptance = std::max(eps, 1e-8);
  if (*u > 0 && *u < U && *v > 0 && *v < V) return 3;
  double uu = std::clamp(*u, 0.0, U), vv = std::clamp(*v, 0.0, V), tt = std::clamp(*t, 0.0, tc.end);
  // The parameter on the edge is held; v takes precedence.
  bool hold_v = vv <= 0 || vv >= V;
  int status = 1;
  double metric = 1e300;
  for (int it = 0; it < 71; ++it) {
    if (esc_pressed()) return -1;
    Point3d S, Su, Sv;
    GeomQuery(st.surface, uu, vv, &S.x, &Su.x, &Sv.x, nullptr, nullptr, nullptr);
    const Sample q = eval_curve(tc.c, std::clamp(tt, 0.0, tc.end));
    const EdgeResidual r = edge_residual(st, S, hold_v ? Su : Sv, Su, Sv, q);
    metric = r.metric;
    if (metric <= eps) break;
    const double det = r.a11 * r.a22 - r.a12 * r.a21;
    if (std::fabs(det) < kSingular) {
      status = 2;
      break;
    }
    const double dw = -(r.a22 * r.f1 - r.a12 * r.f2) / det, dt = -(r.a11 * r.f2 - r.a21 * r.f1) / det;
    double& w = hold_v ? uu : vv;
    const double W = hold_v ? U : V;
    double nw = w + 0.3 * dw;
    const double span = std::trunc(w);
    if (std::trunc(nw) != span) nw = nw > w ? span + 1 : span - 0.0001;
    w = std::clamp(nw, 0.0, W);
    tt = std::clamp(tt + 0.3 * dt, 0.0, tc.end);
    // A free parameter pushed onto an edge becomes the held one.
    if (!hold_v && (vv <= 0 || vv >= V)) hold_v = true;
    else if (hold_v && (uu <= 0 || uu >= U) && !(vv <= 0 || vv >= V)) hold_v = false;
  }
  if (metric <= acceptance) status = 0;
  *u = uu, *v = vv, *t = std::max(tt, 0.0);
  EvalProjectionPoint(1, uu, vv);
  return status;
}

Obj3D* ProjectCurveOnSurface(Obj3D* surface, Obj3D* curve, int option) {
  if (!SurfaceOf(surface) || !curve) return nullptr;
  Obj3D* spline = curve;
  if (!(curve->type & kTypeSpline)) {
    spline = Obj3D_PolylineToSpline(curve);
    if (!spline) return nullptr;
  }
  const CurveRecord* c = CurveOf(spline);
  Obj3D* chain = nullptr;
  if (c && c->count >= 4) chain = Trace(surface, c, option).run();
  if (spline != curve) Obj3D_Delete(spline);
  g_curve = {};
  return chain;
}

}  // extern "C"
