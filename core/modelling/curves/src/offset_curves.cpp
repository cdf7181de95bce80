// Offset curves along a surface and in the work plane.
#include "modelling/offset_curves.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_results.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptCurves = 470;
constexpr int kPromptSide = 77;
constexpr int kTemplateDistance = 193;
constexpr int kErrNoTangent = 701;
constexpr int kErrNoOffsetDirection = 316;
constexpr double kEps = 1.1920928955078125e-7;
constexpr double kShortTangent = 1.1920928955078125e-10;
constexpr double kShortOffset = 1.1920928955078126e-11;
constexpr double kNudge = 0.00001;
constexpr double kSharpVertex = 0.95;
// The walk over the surface halves its last sub-steps towards the
// distance; a surface without extent along the way would never get there.
constexpr int kMaxWalkSteps = 100000;

Point3d v3(const double a[3]) { return P3(a); }

CurvePointRecord eval(const CurveRecord* c, double t) {
  CurvePointRecord r;
  EvalCurveAt(&r, t, c);
  return r;
}

// The unit tangent of the offset along a surface: the first derivative,
// else the second; false when both vanish.
bool unit_tangent(const CurveRecord* c, double t, Point3d* T) {
  const CurvePointRecord r = eval(c, t);
  Point3d d = v3(r.D1);
  if (len(d) < kEps) d = v3(r.D2);
  if (len(d) < kEps) return false;
  *T = vec3_scale(d, 1 / len(d));
  return true;
}

// The tangent of the planar offset: the first derivative, else the
// second, else the chord over two spans around t; false when all vanish.
bool planar_tangent(const CurveRecord* c, double t, double t_max, Point3d* T) {
  const CurvePointRecord r = eval(c, t);
  Point3d d = v3(r.D1);
  if (len(d) < kShortTangent) d = v3(r.D2);
  if (len(d) < kShortTangent) d = v3(eval(c, std::min(t + 2, t_max)).P) - v3(eval(c, std::max(t - 2, 0.0)).P);
  if (len(d) < kShortTangent) return false;
  *T = vec3_scale(d, 1 / len(d));
  return true;
}

Point3d unit(Point3d a) {
  const double l = len(a);
  return l > 0 ? vec3_scale(a, 1 / l) : a;
}

double angle_between(Point3d a, Point3d b) { return std::fabs(std::acos(std::clamp(vec3_dot(a, b), -1.0, 1.0))); }

// The normalised first derivative beside t (the two sides of a joint).
Point3d side_derivative(const CurveRecord* c, double t) { return unit(v3(eval(c, t).D1)); }

// The walk square to the direction from the foot over the surface: the
// parameters and point where the walked length reaches D.
OffsetSample walk_from_foot(const OffsetWalk& w, Point3d dir, double D, double tol) {
  double u = w.foot_u, v = w.foot_v, du = 0, dv = 0, s = 0, h = std::sqrt(tol);
  SurfacePointRecord r{};
  EvalSurfaceExtrapolated(u, v, w.surface, w.u_max, w.v_max, &r);
  Point3d P = v3(r.S);
  for (int n = 0; n < kMaxWalkSteps; ++n) {
    if (std::fabs(s - D) < 0.1 * tol) break;
    if (D - s < 2 * h) h = (D - s) / 2;
    const Point3d Su = v3(r.Su), Sv = v3(r.Sv);
    const double lu = len(Su), lv = len(Sv);
    if (lu < kEps || lv < kEps) break;
    const Point3d eu = vec3_scale(Su, 1 / lu), ev = vec3_scale(Sv, 1 / lv);
    const Point3d W = unit(vec3_cross(vec3_cross(eu, ev), dir));
    const double a = vec3_dot(eu, W), b = vec3_dot(ev, W);
    const double l = std::max(len(a * eu + b * ev), kEps);
    du = w.side * a * h / (l * lu);
    dv = w.side * b * h / (l * lv);
    u += du, v += dv;
    EvalSurfaceExtrapolated(u, v, w.surface, w.u_max, w.v_max, &r);
    s += len(v3(r.S) - P);
    P = v3(r.S);
    if (s >= D) break;
  }
  OffsetSample out;
  out.u = u - du, out.v = v - dv;
  EvalSurfaceExtrapolated(out.u, out.v, w.surface, w.u_max, w.v_max, &r);
  out.p = v3(r.S);
  return out;
}

// The next parameter of a plain step (never past the end of the current
// Bezier piece) and the sample direction there; false after error 701.
bool plain_step(const OffsetWalk& w, double t, double tol, double* t1, Point3d* dir) {
  Point3d T0, T1;
  if (!unit_tangent(w.spline, t + kNudge, &T0)) return false;
  double dt = std::trunc(t + 1) - t;
  const Point3d C0 = v3(eval(w.spline, t).P);
  for (;;) {
    *t1 = std::min(t + dt, w.t_max);
    if (!unit_tangent(w.spline, *t1 - kNudge, &T1)) return false;
    const double c = std::fabs(vec3_dot(T1, T0));
    const double L = len(v3(eval(w.spline, *t1).P) - C0);
    const double e = (L / 2) * 0.75 * std::sqrt(std::fabs(1 - c) / 2) / std::sqrt((c + 1) / 2);
    if (e <= tol || dt < kEps) break;
    dt *= 0.9090909090909091;
  }
  *dir = T1;
  return true;
}

// The fan around a joint at t: true with the swept direction when the
// sample belongs to the fan (its parameter repeats t).
bool fan_step(OffsetWalk& w, double t, Point3d* dir) {
  if (!w.corner) {
    if (w.count <= 1) return false;
    const Point3d Tm = side_derivative(w.spline, t - kNudge), Tp = side_derivative(w.spline, t + kNudge);
    const double a = angle_between(Tm, Tp);
    if (a <= 0.2) return false;
    w.corner = true;
    w.dD = vec3_scale(Tp - Tm, 1 / (1 + std::trunc(5 * a)));
    w.Dv = Tm + w.dD;
    *dir = w.Dv;
    return true;
  }
  w.Dv = unit(w.Dv);
  const Point3d Tp = side_derivative(w.spline, t + kNudge);
  if (angle_between(w.Dv, Tp) <= 0.1) {
    w.corner = false;
    return false;
  }
  w.Dv = w.Dv + w.dD;
  *dir = w.Dv;
  return true;
}

}  // namespace

namespace zor::modelling {

int OffsetSampleOnSurface(OffsetWalk& w) {
  const double tol = global_tolerance();
  const double D = w.distance < tol ? tol : w.distance;
  const int k = w.count;
  if (static_cast<int>(w.t.size()) <= k) w.t.resize(k + 7, 0.0), w.samples.resize(k + 7);
  Point3d dir;
  if (k == 0) {
    w.t[0] = 0;
    if (!unit_tangent(w.spline, 0, &dir)) return error_message(kErrNoTangent), 0;
  } else {
    const double t = w.t[k - 1];
    if (fan_step(w, t, &dir)) {
      w.t[k] = t;
    } else if (!plain_step(w, t, tol, &w.t[k], &dir)) {
      return error_message(kErrNoTangent), 0;
    }
  }
  const CurvePointRecord c = eval(w.spline, w.t[k]);
  double u = w.foot_u, v = w.foot_v;
  const bool found = NearestSurfaceParam(w.surface, c.P, &u, &v, k == 0 ? 1 : 0) == 0;
  if (!found) {
    w.samples[k].found = false;
    return 1;
  }
  w.foot_u = u, w.foot_v = v;
  w.samples[k] = walk_from_foot(w, dir, D, tol);
  return 1;
}

}  // namespace zor::modelling

namespace {

// The spline form a curve is offset by: a spline in space as it is, a
// line or polyline (point chains and curves on a surface too) smoothed
// piecewise. *temp keeps a new entity for the caller to delete.
const CurveRecord* offset_spline(Obj3D* e, Obj3D** temp) {
  *temp = nullptr;
  if ((e->type & kTypeBits) == kTypeSpline) return spline_in_space(e, temp);
  *temp = SmoothPolylineToSpline(e);
  return *temp ? CurveOf(*temp) : nullptr;
}

// The side of the offset along the surface, asked at the middle of the
// curve selected last: +1 or -1, 0 when cancelled or undefined.
double ask_surface_side(Obj3D* surface, Obj3D* curve) {
  Obj3D* temp = nullptr;
  const CurveRecord* c = offset_spline(curve, &temp);
  double side = 0;
  if (c) {
    const double tm = (c->count - 1) / 6.0;
    Point3d T;
    if (!unit_tangent(c, tm, &T)) {
      error_message(kErrNoTangent);
    } else {
      const SurfaceData* s = SurfaceOf(surface);
      const CurvePointRecord r = eval(c, tm);
      double u = 0, v = 0;
      if (NearestSurfaceParam(s, r.P, &u, &v, 1) != 0) {
        error_message(kErrNoFoot);
      } else {
        SurfacePointRecord q{};
        EvalSurfaceExtrapolated(u, v, s, s->u_range, s->v_range, &q);
        const Point3d W = vec3_cross(vec3_cross(v3(q.Su), v3(q.Sv)), T), minus = vec3_scale(W, -1);
        side = ConfirmDirection(r.P, &W.x, &minus.x, kPromptSide);
      }
    }
  }
  if (temp) Obj3D_Delete(temp);
  return side;
}

// The offset of one curve along the surface, committed; false when the
// run ends (Esc, error 701, a failure).
bool offset_on_surface(Obj3D* surface, Obj3D* curve, double side, double d) {
  Obj3D* temp = nullptr;
  const CurveRecord* c = offset_spline(curve, &temp);
  if (!c) return false;
  const SurfaceData* s = SurfaceOf(surface);
  OffsetWalk w;
  w.surface = s, w.spline = c, w.u_max = s->u_range, w.v_max = s->v_range;
  w.t_max = (c->count - 1) / 3.0, w.side = side, w.distance = d;
  std::vector<Point3d> points;
  bool skipped = false, ok = OffsetSampleOnSurface(w) == 1;
  auto keep = [&](int k) {
    if (w.samples[k].found)
      points.push_back(w.samples[k].p);
    else
      skipped = true;
  };
  for (w.count = 1; ok && w.t[w.count - 1] < w.t_max; ++w.count) {
    if (esc_pressed() || OffsetSampleOnSurface(w) != 1) {
      ok = false;
      break;
    }
    if (w.count % 5 == 0) show_percent(100.0 * w.t[w.count - 1] / w.t_max);
    keep(w.count - 1);
  }
  if (ok) {
    keep(w.count - 1);
    if (skipped) error_message(kErrNoFoot);
    ok = commit_walked_curve(points, CurveFinish::Polyline) != nullptr;
  }
  if (temp) Obj3D_Delete(temp);
  return ok;
}

Point3d work_view_axis() {
  switch (GetWorkView()) {
    case 1:
      return {0, 1, 0};
    case 2:
      return {1, 0, 0};
    default:
      return {0, 0, 1};
  }
}

// The side of a planar offset asked at the start of the curve: +1 or -1,
// 0 when cancelled or undefined (error 316 shown).
double ask_planar_side(const CurveRecord* c, Point3d axis) {
  Point3d T;
  if (!planar_tangent(c, 0, (c->count - 1) / 3.0, &T) || len(vec3_cross(axis, T)) < kShortOffset)
    return error_message(kErrNoOffsetDirection), 0;
  const Point3d O0 = vec3_cross(axis, T), minus = vec3_scale(O0, -1);
  return ConfirmDirection(eval(c, 0).P, &O0.x, &minus.x, kPromptSide);
}

}  // namespace

bool zor::modelling::planar_offset_points(const CurveRecord* c, double d, Point3d axis, double side,
                                          std::vector<Point3d>* out) {
  const double tol = global_tolerance(), t_max = (c->count - 1) / 3.0;
  Point3d T, Tp;
  if (!planar_tangent(c, 0, t_max, &T) || len(vec3_cross(axis, T)) < kShortOffset)
    return error_message(kErrNoOffsetDirection), false;
  double sd = side;
  Point3d O_prev = vec3_scale(vec3_cross(axis, T), sd);
  double t = 0, t_prev = 0, dist = d;
  for (int k = 0;; ++k) {
    if (esc_pressed()) return false;
    if (k % 5 == 0) show_percent(100.0 * t / t_max);
    if (!planar_tangent(c, t, t_max, &T)) return error_message(kErrNoOffsetDirection), false;
    if (k > 0) {
      if (!planar_tangent(c, t_prev, t_max, &Tp)) return error_message(kErrNoOffsetDirection), false;
      // Positive when the curve turns away from the offset side.
      const double phi = -angle_between(T, Tp) * dsign(vec3_dot(O_prev, T));
      // A step into the next piece after a turn away from the offset side
      // goes back to the joint and offsets along the bisector; the end of
      // the curve is no joint.
      if (std::trunc(t_prev) != std::trunc(t) && t < t_max && phi > 0.2) {
        T = unit(T + Tp);
        t = std::trunc(t) + kNudge;
        if (phi > 0.8) dist = d / std::cos(phi / 2);
      }
    }
    Point3d O = vec3_cross(axis, T);
    if (len(O) < kShortOffset) return error_message(kErrNoOffsetDirection), false;
    O = vec3_scale(O, sd / len(O));
    if (k > 0 && vec3_dot(O, O_prev) < 0) O = vec3_scale(O, -1), sd = -sd;
    out->push_back(v3(eval(c, t).P) + dist * O);
    O_prev = O;
    dist = d;
    if (t >= t_max) return true;
    const double m = std::max(len(v3(eval(c, t).D2)), 10.0);
    t_prev = t;
    t = std::min(t + std::sqrt(6 * tol / m), t_max);
  }
}

extern "C" {

void EvalSurfaceExtrapolated(double u, double v, const SurfaceData* s, double u_max, double v_max,
                             SurfacePointRecord* r) {
  const double uc = std::clamp(u, 0.0, u_max), vc = std::clamp(v, 0.0, v_max);
  EvalSurfaceAt(uc, vc, s, r);
  r->u = u, r->v = v;
  for (int k = 0; k < 3; ++k) r->S[k] += (u - uc) * r->Su[k] + (v - vc) * r->Sv[k];
}

Obj3D* SmoothPolylineToSpline(Obj3D* curve) {
  if (!curve) return nullptr;
  if ((curve->type & kTypeBits) == kTypeLine && !(curve->type & kTypeOnSurface)) return Obj3D_PolylineToSpline(curve);
  Obj3D* space = CurveCopyInSpace(curve);
  const CurveRecord* c = CurveOf(space);
  if (!c || c->count < 2) {
    if (space) Obj3D_Delete(space);
    return nullptr;
  }
  const Point3d* p = c->points;
  const int m = c->count;
  Obj3D* joined = nullptr;
  bool failed = false;
  auto add_piece = [&](int from, int to) {
    Obj3D* poly = Obj3D_PolylineFromPoints(&p[from].x, to - from + 1);
    Obj3D* piece = poly ? Obj3D_PolylineToSpline(poly) : nullptr;
    if (poly) Obj3D_Delete(poly);
    if (!piece) return void(failed = true);
    bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(piece));
    if (!joined) return void(joined = piece);
    Obj3D* next = JoinCurves(joined, piece);
    if (!next) {
      Obj3D_Delete(piece);
      failed = true;
      return;
    }
    joined = next;
  };
  int start = 0;
  for (int i = 1; i + 1 < m && !failed; ++i) {
    const Point3d a = unit(p[i] - p[i - 1]), b = unit(p[i + 1] - p[i]);
    if (angle_between(a, b) >= kSharpVertex) {
      add_piece(start, i);
      start = i;
    }
  }
  if (!failed) add_piece(start, m - 1);
  Obj3D_Delete(space);
  if (failed) {
    if (joined) Obj3D_Delete(joined);
    return nullptr;
  }
  Obj3D_UpdateExtent(joined);
  return joined;
}

int OffsetCurvesOnSurface(Obj3D* surface) {
  EntListNode* curves = nullptr;
  if (select_group(kPromptCurves, kSelLines | kSelSplines, &curves) < 1) return 0;
  double d = 0;
  if (edit_double(kTemplateDistance, &d, true) == 1) {
    const double side = ask_surface_side(surface, curves->entity);
    try {
      for (EntListNode* n = curves; side != 0 && n; n = n->next)
        if (esc_pressed() || !offset_on_surface(surface, n->entity, side, d)) break;
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
    }
  }
  deselect_group(&curves);
  return 1;
}

int OffsetCurvesInWorkPlane() {
  EntListNode* curves = nullptr;
  if (select_group(kPromptCurves, kSelLines | kSelSplines, &curves) < 1) return 0;
  double d = 0;
  if (edit_double(kTemplateDistance, &d, true) == 1) {
    const Point3d axis = work_view_axis();
    for (EntListNode* n = curves; n; n = n->next) {
      if (esc_pressed()) break;
      Obj3D* temp = nullptr;
      const CurveRecord* c = spline_in_space(n->entity, &temp);
      Obj3D* result = nullptr;
      if (c) {
        // The offset is made of a spline entity: the picked one or the temporary one.
        Obj3D* spline = temp ? temp : n->entity;
        result = PlanarOffsetCurve(spline, d, &axis.x);
      }
      if (temp) Obj3D_Delete(temp);
      if (!result) break;
      // A step per curve, so that Undo takes the offsets back one by one.
      Undo_CommitEntity(result, 1);
      zor_display_entity(result);
    }
  }
  deselect_group(&curves);
  return 1;
}

Obj3D* PlanarOffsetCurve(Obj3D* curve, double d, const double axis[3]) {
  const CurveRecord* c = CurveOf(curve);
  if (!c || c->count < 4 || (curve->type & kTypeBits) != kTypeSpline) return nullptr;
  std::vector<Point3d> points;
  try {
    const double side = ask_planar_side(c, P3(axis));
    if (side == 0 || !planar_offset_points(c, d, P3(axis), side, &points) || points.size() < 2) return nullptr;
  } catch (const std::bad_alloc&) {
    error_message(kErrNoMemory);
    return nullptr;
  }
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, static_cast<int>(points.size()));
  if (!polyline) return nullptr;
  Obj3D_SetType(polyline, kTypePolyline);
  Obj3D_UpdateExtent(polyline);
  return polyline;
}

}  // extern "C"
