// Planar curves wrapped onto a surface: the mapping walk and command 2316.
#include "modelling/curve_wrap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/curve_convert.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "model/views.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_results.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 8;
constexpr int kPromptBase = 212;
constexpr int kPromptTarget = 213;
constexpr int kPromptCurves = 470;
constexpr double kEps = 1.1920928955078125e-7;
constexpr double kFineTolerance = 1e-4;
// Both legs integrate arc length step by step; a surface whose tangent
// vanishes along the way would never reach the length.
constexpr int kMaxLegSteps = 1000000;

Point3d v3(const double a[3]) { return P3(a); }

SurfacePointRecord at(const WrapInputs& in, double u, double v) {
  return clamped_point(in.surface, u, v, in.u_max, in.v_max);
}

// u at the end of the first leg: the u line v = vb walked from ub until
// its arc length reaches dY (signed), the overshoot taken back linearly.
double first_leg(const WrapInputs& in, double dY, double T) {
  if (dY == 0) return in.ub;
  const double sg = dsign(dY);
  double u = in.ub, L = 0;
  SurfacePointRecord r = at(in, u, in.vb);
  double g2 = len(v3(r.Su));
  for (int n = 0; (L - dY) * sg < 0 && n < kMaxLegSteps; ++n) {
    const double g1 = len(v3(r.Su));
    const double k = sg * std::sqrt(0.1 * T / std::max(len(v3(r.Suu)), 10.0));
    u += k;
    r = at(in, u, in.vb);
    g2 = len(v3(r.Su));
    L += 0.5 * k * (g1 + g2);
  }
  return g2 > kEps ? u - (L - dY) / g2 : u;
}

// (u, v) at the end of the second leg: the section square to Su at
// (ue, vb) walked until its arc length reaches dX (signed).
void second_leg(const WrapInputs& in, double ue, double dX, double T, double* u_out, double* v_out) {
  double u = ue, v = in.vb;
  if (dX == 0) {
    *u_out = u, *v_out = v;
    return;
  }
  const double sg = dsign(dX);
  SurfacePointRecord r = at(in, u, v);
  const Point3d R = v3(r.Su);
  double slope = square_slope(R, r, 0), L = 0, g2 = 0;
  for (int n = 0; (L - dX) * sg < 0 && n < kMaxLegSteps; ++n) {
    const double K = std::max({len(v3(r.Svv)), 100.0, 2 * std::fabs(slope) * len(v3(r.Suv)),
                               len(v3(r.Suu)) * slope * slope});
    const double k = sg * std::sqrt(T / K);
    const double g1 = len(slope * v3(r.Su) + v3(r.Sv));
    v += k;
    u += slope * k;
    r = at(in, u, v);
    slope = square_slope(R, r, slope);
    g2 = len(slope * v3(r.Su) + v3(r.Sv));
    L += 0.5 * k * (g1 + g2);
  }
  const double e = g2 > kEps ? (L - dX) / g2 : 0;
  *u_out = u - slope * e;
  *v_out = v - e;
}

// The next parameter of the walk (steps 1 to 3 of the map step).
void next_parameter(WrapWork& w, int i, double T, const WrapInputs& in) {
  auto& t = w.t;
  CurvePointRecord c;
  if (i <= 1) {
    EvalCurveAt(&c, t[0], in.spline);
    t[1] = t[0] + std::sqrt(6 * T / std::max(len(v3(c.D2)), 100.0));
  }
  if (i >= 2) {
    const WrapPoint &p1 = w.rec[i - 1], &p2 = w.rec[i - 2];
    const double dt = t[i - 1] - t[i - 2];
    const double su = dt > 0 ? std::max(std::fabs(p1.u - p2.u) / dt, 0.1) : 0.1;
    const double sv = dt > 0 ? std::max(std::fabs(p1.v - p2.v) / dt, 0.1) : 0.1;
    const SurfacePointRecord r = at(in, p1.u, p1.v);
    EvalCurveAt(&c, t[i - 1], in.spline);
    const double h = std::min({std::sqrt(6 * T / std::max(len(v3(r.Suu)), 1.0)) / su,
                               std::sqrt(6 * T / std::max(len(v3(r.Svv)), 1.0)) / sv,
                               std::sqrt(6 * T / (std::max(len(v3(r.Suv)), 1.0) * std::max(su * sv, 0.1))),
                               std::sqrt(6 * T / std::max(len(v3(c.D2)), 1.0))});
    t[i] = t[i - 1] + h;
  }
  if (i >= 1 && t[i] >= in.t_max) t[i] = in.t_max;
}

void store_point(WrapPoint& p, const WrapInputs& in) {
  const SurfacePointRecord r = at(in, p.u, p.v);
  p.x = r.S[0], p.y = r.S[1], p.z = r.S[2];
}

// The Taylor step of the boundary step: the first and second derivatives
// of (u, v) along the spline parameter, clipped to the domain.
struct TaylorStep {
  double u0, v0, du, dv, ddu, ddv;
  double U(double h) const { return u0 + h * (du + 0.5 * h * ddu); }
  double V(double h) const { return v0 + h * (dv + 0.5 * h * ddv); }
};

// h to the edge e from x0 at rate d; h itself when the rate vanishes.
double to_edge(double e, double x0, double d, double h) { return std::fabs(d) > kEps ? std::fabs((e - x0) / d) : h; }

void clip_step(WrapWork& w, int i, const WrapInputs& in, const TaylorStep& s, double h) {
  const double umax = in.u_max, vmax = in.v_max, u0 = s.u0, v0 = s.v0;
  double ui = s.U(h), vi;
  if (u0 * ui < 0) {
    ui = 0, h = to_edge(0, u0, s.du, h);
  } else if ((ui - umax) * (u0 - umax) < 0) {
    ui = umax, h = to_edge(umax, u0, s.du, h);
  }
  vi = s.V(h);
  if (v0 * vi < 0) {
    vi = 0, h = to_edge(0, v0, s.dv, h), ui = s.U(h);
  } else if ((vi - vmax) * (v0 - vmax) < 0) {
    vi = vmax, h = to_edge(vmax, v0, s.dv, h), ui = s.U(h);
  }
  double& t = w.t[i];
  t = w.t[i - 1] + h;
  if (t > in.t_max) {
    h = in.t_max - w.t[i - 1];
    ui = s.U(h);
    if (u0 > 0 && 0 > ui) ui = 0, h = to_edge(0, u0, s.du, h);
    if (u0 < umax && umax < ui) ui = umax, h = to_edge(umax, u0, s.du, h);
    vi = s.V(h);
    if (v0 > 0 && 0 > vi) vi = 0, h = to_edge(0, v0, s.dv, h), ui = s.U(h);
    if (v0 < vmax && vmax < vi) vi = vmax, h = to_edge(vmax, v0, s.dv, h), ui = s.U(h);
    t = std::min(w.t[i - 1] + h, in.t_max);
  }
  w.rec[i].u = ui, w.rec[i].v = vi;
}

}  // namespace

namespace zor::modelling {

SurfacePointRecord clamped_point(const SurfaceData* s, double u, double v, double u_max, double v_max) {
  SurfacePointRecord r{};
  r.u = u, r.v = v;
  EvalSurfaceClamped(u, v, s, u_max, v_max, &r);
  return r;
}

double square_slope(Point3d R, const SurfacePointRecord& r, double fallback) {
  const double d = vec3_dot(R, P3(r.Su));
  if (std::fabs(d) < kEps * std::max(len(R) * len(P3(r.Su)), kEps)) return fallback;
  return -vec3_dot(R, P3(r.Sv)) / d;
}

void WrapWork::grow(int n) {
  if (static_cast<int>(t.size()) < n) t.resize(n, 0.0);
  if (static_cast<int>(rec.size()) < n) rec.resize(n);
}

WrapFrame wrap_frame(const SurfaceData* surface, double ub, double vb) {
  SurfacePointRecord r{};
  EvalSurfaceAt(std::max(ub, 0.0), vb, surface, &r);
  WrapFrame f;
  const double h = std::hypot(r.Su[0], r.Su[1]);
  // Where Su has no x component the general rule's limit holds: no turn
  // when Su points along +Y, half a turn along -Y.
  if (r.Su[0] != 0)
    f.a = -dsign(r.Su[0]) * std::acos(std::clamp(r.Su[1] / h, -1.0, 1.0));
  else
    f.a = r.Su[1] < 0 ? M_PI : 0.0;
  const double c = r.Su[1] * r.Sv[0] - r.Sv[1] * r.Su[0];
  f.s = c == 0 ? 1.0 : dsign(c);
  return f;
}

void WrapRecord(WrapWork& w, int i, const WrapInputs& in) {
  WrapMapStep(w, i, global_tolerance(), in, wrap_frame(in.surface, in.ub, in.vb));
}

void WrapMapStep(WrapWork& w, int i, double T, const WrapInputs& in, WrapFrame f) {
  w.grow(std::max(i + 1, 2));
  next_parameter(w, i, T, in);
  w.last = i - 1;
  if (i >= 1 && w.t[i - 1] == in.t_max) return;
  CurvePointRecord c;
  EvalCurveAt(&c, w.t[i], in.spline);
  const Point3d C = RotatePointZ({c.P[0], c.P[1], 0}, -f.a), B = RotatePointZ({in.x1, in.y1, 0}, -f.a);
  WrapPoint& p = w.rec[i];
  if (C.x == B.x && C.y == B.y) {
    SurfacePointRecord r{};
    EvalSurfaceAt(std::max(in.ub, 0.0), in.vb, in.surface, &r);
    p = {in.ub, in.vb, r.S[0], r.S[1], r.S[2]};
    return;
  }
  const double ue = first_leg(in, C.y - B.y, T);
  second_leg(in, ue, (C.x - B.x) * f.s, T, &p.u, &p.v);
  if (i > 0) {
    const WrapPoint& q = w.rec[i - 1];
    if (q.u * p.u < 0 || q.v * p.v < 0 || (p.u - in.u_max) * (q.u - in.u_max) < 0 ||
        (p.v - in.v_max) * (q.v - in.v_max) < 0)
      WrapBoundaryStep(w, i, T, in, f);
  }
  store_point(w.rec[i], in);
  w.last = i - 1;
}

void WrapBoundaryStep(WrapWork& w, int i, double T, const WrapInputs& in, WrapFrame f) {
  CurvePointRecord c;
  EvalCurveAt(&c, w.t[i - 1], in.spline);
  const Point3d d1 = RotatePointZ(v3(c.D1), -f.a), d2 = RotatePointZ(v3(c.D2), -f.a);
  const double X1 = d1.x, Y1 = d1.y, X2 = d2.x, Y2 = d2.y, C2 = len(d2);
  WrapPoint& q = w.rec[i - 1];
  const SurfacePointRecord r = at(in, q.u, q.v);
  q.x = r.S[0], q.y = r.S[1], q.z = r.S[2];
  w.last = i - 1;
  if (w.t[i - 1] == in.t_max) return;
  const Point3d Su = v3(r.Su), Sv = v3(r.Sv), Suu = v3(r.Suu), Suv = v3(r.Suv), Svv = v3(r.Svv);
  const double lu = len(Su), lv = len(Sv), s = f.s;
  const double cos_t = lu > 0 && lv > 0 ? std::clamp(vec3_dot(Su, Sv) / (lu * lv), -1.0, 1.0) : 1.0;
  const double sin_t = std::sqrt(1 - cos_t * cos_t);
  WrapPoint& p = w.rec[i];
  // A parameter direction of no length (a pole), or both along one line:
  // the walk creeps on by the second derivatives and a hundredth of the
  // tolerance in t.
  if (lu < kEps || lv < kEps || sin_t < kEps) {
    if (lu < kEps) {
      if (len(Suu) == 0) return;
      p.u = q.u + dsign(X1) * std::sqrt(std::fabs(X1) * T * 0.02 / len(Suu));
      if (lv > 0) {
        p.v = q.v + Y1 * T * s * 0.01 / lv;
      } else {
        if (len(Svv) == 0) return;
        p.v = q.v + s * dsign(Y1) * std::sqrt(std::fabs(Y1) * T * 0.02 / len(Svv));
      }
    } else {
      if (len(Svv) == 0) return;
      p.v = q.v + s * dsign(Y1) * std::sqrt(std::fabs(Y1) * T * 0.02 / len(Svv));
      p.u = q.u + X1 * T * 0.01 / lu;
    }
    w.t[i] = w.t[i - 1] + 0.01 * T;
    return;
  }
  // The mapping's relations: the tangent's share along Su is Y', its share
  // square to Su within the tangent plane X' s.
  const double w0 = X1 * s / lv;
  double du = Y1 / lu - w0 * cos_t / sin_t, dv = w0 / sin_t;
  const Point3d DSu = du * Suu + dv * Suv, DSv = du * Suv + dv * Svv;
  const double SuSv = vec3_dot(Su, Sv);
  const double dtheta = -(lu * lv * (vec3_dot(DSu, Sv) + vec3_dot(Su, DSv)) - SuSv * (lv / lu) * vec3_dot(Su, DSu) -
                          SuSv * (lu / lv) * vec3_dot(Sv, DSv)) /
                        (sin_t * lu * lu * lv * lv);
  const double dw = s * (X2 / lv - X1 * vec3_dot(Sv, DSv) / (lv * lv * lv));
  const double ddv = dw / sin_t - cos_t * dtheta * w0 / (sin_t * sin_t);
  const double ddu = Y2 / lu - Y1 * vec3_dot(Su, DSu) / (lu * lu * lu) - cos_t * dw / sin_t + dtheta * w0 / (sin_t * sin_t);
  const Point3d A = ddu * Su + ddv * Sv + (du * du) * Suu + (2 * du * dv) * Suv + (dv * dv) * Svv;
  const double h1 = C2 == 0 ? 0.01 : std::sqrt(6 * T / std::max(C2, 1.0));
  const double h2 = len(A) == 0 ? 0.01 : std::sqrt(6 * T / std::max(len(A), 1.0));
  if (i >= 2) {
    const double dt = w.t[i - 1] - w.t[i - 2];
    if (dt > 0) {
      du = (q.u - w.rec[i - 2].u) / dt;
      dv = (q.v - w.rec[i - 2].v) / dt;
    }
  }
  clip_step(w, i, in, TaylorStep{q.u, q.v, du, dv, ddu, ddv}, std::min(h1, h2));
}

}  // namespace zor::modelling

namespace {

// The wrap command's run over the selected curves.
class WrapRun {
 public:
  WrapRun(Obj3D* surface, const double base[3], double ub, double vb) : tolerance_(global_tolerance()) {
    const SurfaceData* s = SurfaceOf(surface);
    in_.surface = s;
    in_.u_max = s->u_range, in_.v_max = s->v_range;
    in_.x1 = base[0], in_.y1 = base[1];
    in_.ub = ub, in_.vb = vb;
  }

  // 1 when the curve was walked to its end, 0 when Esc or a failure ended it.
  int curve(Obj3D* entity) {
    Obj3D* temp = nullptr;
    const CurveRecord* c = spline_in_space(entity, &temp);
    if (!c) return 0;
    in_.spline = c;
    in_.t_max = (c->count - 1) / 3.0;
    int result = 0;
    try {
      result = walk();
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
    }
    if (temp) Obj3D_Delete(temp);
    return result;
  }

 private:
  bool inside(const WrapPoint& p) const { return IsInsideTrimmedSurface(p.u, p.v, in_.surface) == 1; }

  void record(int i) {
    if (i % 5 == 0) w_.grow(i + 7);
    WrapRecord(w_, i, in_);
    if (i % 5 == 0) show_percent(100.0 * w_.t[i - 1] / in_.t_max);
  }

  int walk() {
    w_ = WrapWork{};
    w_.grow(7);
    w_.t[0] = 0;
    int i = 1;
    for (;;) {
      std::vector<Point3d> stretch;
      WrapRecord(w_, 0, in_);
      while (w_.t[i - 1] < in_.t_max) {
        if (!inside(w_.rec[i - 1])) break;
        if (esc_pressed()) return 0;
        record(i);
        const WrapPoint& p = w_.rec[i - 1];
        stretch.push_back({p.x, p.y, p.z});
        ++i;
      }
      if (w_.t[i - 1] == in_.t_max) {
        w_.grow(i + 5);
        if (esc_pressed()) return 0;
        const WrapPoint& p = w_.rec[i - 1];
        stretch.push_back({p.x, p.y, p.z});
      }
      w_.last = i - 1;
      commit_stretch(stretch);
      while (w_.t[i - 1] < in_.t_max) {
        if (inside(w_.rec[i - 1])) break;
        if (esc_pressed()) return 0;
        record(i);
        if (esc_pressed()) return 0;
        ++i;
      }
      w_.last = i - 1;
      if (w_.t[w_.last] >= in_.t_max) return 1;
      // A surface that evaluates to no number gives no parameter to go on.
      if (!std::isfinite(w_.t[w_.last])) return 0;
    }
  }

  // A stretch of fewer than two points (the walk entered and left at once)
  // makes no curve, nor does one that cannot be smoothed; the walk goes on
  // either way. Fine tolerances keep the polyline of the points itself.
  void commit_stretch(const std::vector<Point3d>& points) {
    commit_walked_curve(points, tolerance_ < kFineTolerance ? CurveFinish::Polyline : CurveFinish::Smoothed);
  }

  WrapInputs in_;
  WrapWork w_;
  double tolerance_;
};

}  // namespace

extern "C" {

int WrapCurvesOnSurface() {
  PickResult surface;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) < 1 || !SurfaceOf(surface.entity)) return 0;
  EntListNode* curves = nullptr;
  if (select_group(kPromptCurves, kSelLines | kSelSplines, &curves) < 1) return 0;
  double base[3], target[3];
  int result = 0;
  if (request_point(kPromptBase, base) >= 1) {
    create_marker_point(base);
    if (request_point(kPromptTarget, target) >= 1) {
      create_marker_point(target);
      double ub = 0, vb = 0;
      if (NearestSurfaceParam(SurfaceOf(surface.entity), target, &ub, &vb, 1) != 0) {
        error_message(kErrNoFoot);
      } else {
        WrapRun run(surface.entity, base, ub, vb);
        result = 1;
        for (EntListNode* n = curves; n && result; n = n->next) {
          if (esc_pressed() || !run.curve(n->entity)) result = 0;
        }
      }
    }
  }
  deselect_group(&curves);
  return result;
}

int ProbeFootPoint() {
  PickResult surface;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) < 1 || !SurfaceOf(surface.entity)) return 0;
  double p[3];
  if (request_point(kPromptBase, p) < 1) return 0;
  create_marker_point(p);
  const SurfaceData* s = SurfaceOf(surface.entity);
  double u = 0, v = 0;
  if (NearestSurfaceParam(s, p, &u, &v, 1) != 0) {
    error_message(kErrNoFoot);
    return 0;
  }
  SurfacePointRecord r{};
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  Obj3D* foot = Obj3D_CreatePoint(r.S[0], r.S[1], r.S[2]);
  if (!foot) return 0;
  // A step of its own, so that Undo takes the foot away like any result.
  Undo_CommitEntity(foot, 1);
  zor_display_entity(foot);
  return 1;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("WrapCurvesOnSurface", reinterpret_cast<void*>(&WrapCurvesOnSurface)),
     ZorRegisterEntry("ProbeFootPoint", reinterpret_cast<void*>(&ProbeFootPoint)), true);
}  // namespace
