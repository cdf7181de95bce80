// Parameter step along a surface direction for a chord tolerance.
#include "model/surface_step.h"

#include <algorithm>
#include <cmath>

#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

using namespace zor::model;

namespace {

constexpr double kEps = kMinTolerance;
constexpr double kEta = kZeroLength;
constexpr int kMaxPasses = 16;

// The last step direction of each thread, where its next step starts.
thread_local double t_du = 1, t_dv = 0;

bool inside(const SurfaceData* s, double u, double v) {
  return u >= 0 && u <= s->u_range && v >= 0 && v <= s->v_range;
}

// Shortens a step so that x + step·dx stays within [eps, range - eps].
double keep_inside(double step, double x, double dx, double range) {
  const double next = x + step * dx;
  if (next > range && dx > 0) return std::max(0.0, (range - kEps - x) / dx);
  if (next < 0 && dx < 0) return std::max(0.0, (kEps - x) / dx);
  return step;
}

}  // namespace

extern "C" {

// Takes the derivatives along the line (u, v) + x·(du, dv) apart into tangent, normal, binormal
// and curvature. The return value is 1 / speed, the factor that turns a surface length into a
// parameter step, or 0 when the speed is below kEps; tangent and curvature are then 0 as well.
double surface_dir_curvature(double du, double dv, const double Su[3], const double Sv[3], const double Suu[3],
                             const double Svv[3], const double Suv[3], double tangent[3], double* speed,
                             double normal[3], double* normal_length, double* curvature, double binormal[3]) {
  Point3d T = du * P3(Su) + dv * P3(Sv);
  for (double* c : {&T.x, &T.y, &T.z})
    if (std::fabs(*c) < kEps) *c = 0;
  const double L = len(T);
  const double k = L >= kEps ? 1 / L : 0;
  const Point3d t = k * T;
  put(tangent, t);
  if (speed) *speed = L;
  if (normal || curvature || binormal) {
    const Point3d A = (du * du) * P3(Suu) + (2 * du * dv) * P3(Suv) + (dv * dv) * P3(Svv);
    Point3d n = A - vec3_dot(A, t) * t;
    const double m = vec3_normalize(&n);
    if (normal) put(normal, n);
    if (normal_length) *normal_length = m;
    // m is measured per squared parameter unit, and two factors of 1 / speed make it a curvature:
    // m = 4 at speed 2 gives 1.
    if (curvature) *curvature = std::fabs(m * k * k);
    if (binormal) put(binormal, vec3_cross(t, n));
  }
  return k;
}

void surface_set_uv_direction(double du, double dv) {
  t_du = du;
  t_dv = dv;
}

void surface_get_uv_direction(double* du, double* dv) {
  if (du) *du = t_du;
  if (dv) *dv = t_dv;
}

double surface_uv_step(const SurfaceData* s, double u, double v, const double Su[3], const double Sv[3],
                       const double Suu[3], const double Svv[3], const double Suv[3]) {
  return surface_uv_step_dir(s, u, v, t_du, t_dv, Su, Sv, Suu, Svv, Suv);
}

double surface_uv_step_dir(const SurfaceData* s, double u, double v, double du, double dv, const double Su[3],
                           const double Sv[3], const double Suu[3], const double Svv[3], const double Suv[3]) {
  if (u < 0) u = kEps;
  if (u > s->u_range) u = s->u_range - kEps;
  if (v < 0) v = kEps;
  if (v > s->v_range) v = s->v_range - kEps;
  const double tau = chord_tolerance();
  double t0[3], n[3], L = 0, m = 0, kappa = 0;
  const double k = surface_dir_curvature(du, dv, Su, Sv, Suu, Svv, Suv, t0, &L, n, &m, &kappa, nullptr);
  if (L < kEta) return 0.1;
  double h;
  // h is a length on the surface. A circle of radius 1 / kappa has sagitta tau over a chord of
  // 2·sqrt((2 / kappa - tau)·tau): kappa = 1 and tau = 0.02 give about 0.398. The outer branches
  // keep the formula away from a near-zero kappa and from a radius no larger than tau.
  if (kappa <= kEps)
    h = 0.1 * L;
  else if (kappa >= 1 / tau)
    h = tau;
  else
    h = 2 * std::sqrt(std::fabs((2 / kappa - tau) * tau));
  // D bounds the distance between two unit tangents, which for small turns is nearly the angle in
  // radians, so the loosest setting accepts a turn of about 0.1.
  const double D = std::clamp(h * kappa + tau / h, 0.01, 0.1);
  double step = std::min(h * k, 0.1);
  step = keep_inside(step, u, du, s->u_range);
  step = keep_inside(step, v, dv, s->v_range);

  // Unit tangent in the direction at a parameter pair, with the second
  // derivatives of the start point; false when the speed there is small.
  auto tangent_at = [&](double x, double y, Point3d& t) {
    double P[3], su[3], sv[3], tt[3], speed = 0;
    GeomQuery(s, x, y, P, su, sv, nullptr, nullptr, nullptr);
    surface_dir_curvature(du, dv, su, sv, Suu, Svv, Suv, tt, &speed, nullptr, nullptr, nullptr, nullptr);
    t = P3(tt);
    return speed >= kEta;
  };
  double b = step;
  // b starts equal to step, so a refused step is halved each pass: 0.08, 0.04, 0.02.
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const double cu = u + step * du, cv = v + step * dv;
    if (!inside(s, cu, cv)) return step;
    Point3d t1{};
    if (!tangent_at(cu, cv, t1)) return step;
    const double previous = b;
    b /= 2;
    // tau * k is the parameter step for a surface length of tau; once half the step would cover
    // less than that, the halving ends.
    if (tau * k > b) {
      if (step > previous) step -= previous;
      return step;
    }
    // Equal end tangents do not prove a flat span, since an S-shaped one can turn and turn back;
    // the midpoint is compared as well before the step is accepted.
    if (len(t1 - P3(t0)) <= D) {
      Point3d tm{};
      if (!tangent_at((u + cu) / 2, (v + cv) / 2, tm) || len(tm - P3(t0)) <= D) return step;
    }
    step -= b;
  }
  return step;
}

}  // extern "C"
