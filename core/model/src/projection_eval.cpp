// The projection engine's state, its evaluation of the current surface
// (with the cutter offset) and the foot test of nearest-mode results.
#include <cmath>

#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/vec3.h"
#include "projection_internal.h"

namespace zor::model {

namespace {

constexpr double kShort = 1.1920928955078125e-7;
constexpr double kDiffStep = 1e-7;

// The search state of each thread (the workers project in parallel).
thread_local ProjectionState t_state;
// A hook the machining layer fills once when the library is loaded.
ProjectionCutterSource g_cutter_source = nullptr;

// The reference point of a toroidal cutter (diameter D, corner radius r)
// touching the surface point s0 with unit normal n, allowance a.
Point3d cutter_point(Point3d s0, Point3d n, const CutterOffset& c) {
  Point3d s = s0 + (c.allowance + c.corner_radius) * n;
  Point3d h{n.x, n.y, 0};
  const double l = len(h);
  if (l > 0) h = (1.0 / l) * h;
  const double side = c.diameter / 2 - c.corner_radius;
  const double d = l <= 0.01 ? 100 * side * l : side;
  s.x += h.x * d;
  s.y += h.y * d;
  s.z -= c.corner_radius;
  return s;
}

Point3d unit_normal(Point3d su, Point3d sv, int side) {
  Point3d n = vec3_cross(su, sv);
  vec3_normalize(&n);
  return static_cast<double>(side) * n;
}

// The offset point at (u, v), for the difference quotients.
Point3d offset_point_at(const ProjectionState& st, double u, double v) {
  Point3d s, su, sv;
  GeomQuery(st.surface, u, v, &s.x, &su.x, &sv.x, nullptr, nullptr, nullptr);
  return cutter_point(s, unit_normal(su, sv, st.normal_side), st.cutter);
}

}  // namespace

ProjectionState& projection_state() { return t_state; }

void set_projection_cutter_source(ProjectionCutterSource source) { g_cutter_source = source; }

ProjectionCutter current_projection_cutter() { return g_cutter_source ? g_cutter_source() : ProjectionCutter{}; }

}  // namespace zor::model

using namespace zor::model;

extern "C" {

void EvalProjectionPoint(int with_derivatives, double u, double v) {
  ProjectionState& st = projection_state();
  if (!st.surface) return;
  const bool second = with_derivatives && st.mode == kProjNearest;
  GeomQuery(st.surface, u, v, st.S, st.Su, st.Sv, second ? st.Suu : nullptr, st.Svv, st.Suv);
  const Point3d su = P3(st.Su), sv = P3(st.Sv);
  Point3d n = vec3_cross(su, sv);
  vec3_normalize(&n);
  put(st.N, static_cast<double>(st.normal_side) * n);
  for (int i = 0; i < 3; ++i) st.S0[i] = st.S[i];
  if (!st.cutter.active()) return;
  const Point3d s = cutter_point(P3(st.S0), P3(st.N), st.cutter);
  put(st.S, s);
  if (!with_derivatives) return;
  // The offset point's derivatives by differences (backward at the far
  // edge of the rectangle).
  const double hu = u + kDiffStep > st.u_end ? -kDiffStep : kDiffStep;
  const double hv = v + kDiffStep > st.v_end ? -kDiffStep : kDiffStep;
  put(st.Su, (1.0 / hu) * (offset_point_at(st, u + hu, v) - s));
  put(st.Sv, (1.0 / hv) * (offset_point_at(st, u, v + hv) - s));
}

int IsOffNormalLine(double u, double v, const double P[3]) {
  const ProjectionState& st = projection_state();
  const double tol = global_tolerance();
  const double q = tol <= 1e-5 ? 1e-10 : (tol > 0.01 ? 1e-4 : tol * tol);
  Point3d s, su, sv;
  GeomQuery(st.surface, u, v, &s.x, &su.x, &sv.x, nullptr, nullptr, nullptr);
  const Point3d w = P3(P) - s;
  Point3d n = vec3_cross(su, sv);
  // Where Su x Sv is short its direction still counts, however short it is
  // (near the pole of a sphere the parameter lines only crowd together);
  // where it vanishes, the limit from inside; the normal stepped off the
  // point only where neither is defined.
  if (vec3_dot(n, n) < 1e-10 && !limit_normal(st.surface, u, v, &n) && !SurfaceNormal(st.surface, u, v, &n.x))
    return 1;
  const double nn = vec3_dot(n, n);
  if (!(nn > 0)) return 1;
  const Point3d c = vec3_cross(w, n);
  return vec3_dot(c, c) / nn > q ? 1 : 0;
}

}  // extern "C"

namespace zor::model {

bool limit_normal(const SurfaceData* s, double u, double v, Point3d* n) {
  Point3d p, su, sv, suu, svv, suv;
  GeomQuery(s, u, v, &p.x, &su.x, &sv.x, &suu.x, &svv.x, &suv.x);
  const double a = vec3_dot(su, su), b = vec3_dot(sv, sv);
  if (a <= 1e-20 * b)
    *n = vec3_cross(suv, sv);
  else if (b <= 1e-20 * a)
    *n = vec3_cross(su, suv);
  else
    *n = vec3_cross(su, sv);
  return vec3_dot(*n, *n) > 0;
}

bool projection_normal_degenerate(const ProjectionState& st, double u, double v) {
  const Point3d c = vec3_cross(P3(st.Su), P3(st.Sv));
  if (vec3_dot(c, c) >= kShort) return false;
  Point3d n{0, 0, 0};
  SurfaceNormal(st.surface, u, v, &n.x);
  return vec3_dot(n, n) < kShort;
}

}  // namespace zor::model
