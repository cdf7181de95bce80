/*
 * Turns angle laws drawn as curves into tool axes. A law's x is the position scaled to 0..100 and
 * its y is an angle in degrees: law_angle reads the angle and rotated applies it to an axis. The
 * axis is turned either about fixed vectors, or about directions taken from a surface at (u, v) or
 * at the foot of a point.
 */
#include "fiveaxis/axis_laws5x.h"

#include <cmath>

#include "kernel/xform3.h"
#include "model/curve_eval.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::P3;
using model::operator*;

constexpr double kLawTolerance = 0.001;
constexpr int kLawSteps = 64;  // halvings of [0, 1]: far below any tolerance

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

}  // namespace

Point3d rotated(const Point3d& v, const Point3d& axis, double degrees) {
  Point3d a = axis;
  // With no angle or no usable axis, v comes back as it is, not normalised.
  if (degrees == 0 || vec3_normalize(&a) <= 0) return v;
  const Vector3 r =
      Xform3::rotation(Vector3(a.x, a.y, a.z), Angle(degrees * M_PI / 180.0)).apply(Vector3(v.x, v.y, v.z));
  return {r.x(), r.y(), r.z()};
}

// Bisects the curve parameter, which needs x to rise along the law. For position 0.25 on a line
// from (0,0) to (100,40), t goes from 0.5 to 0.25, where x is 25 and the angle 10. A missing law
// means no turn.
double law_angle(Obj3D* law, double position) {
  if (!law) return 0.0;
  const double x = 100.0 * position;
  double lo = 0.0, hi = 1.0, t = 0.5, p[3] = {}, d1[3], d2[3];
  for (int step = 0; step < kLawSteps; ++step) {
    Obj3D_EvalPoint(law, t, p, d1, d2);
    if (std::fabs(x - p[0]) < kLawTolerance) break;
    (p[0] <= x ? lo : hi) = t;
    t = 0.5 * (lo + hi);
  }
  // When the loop runs out, t has moved since the last evaluation, so the point must be read
  // again.
  Obj3D_EvalPoint(law, t, p, d1, d2);
  return std::isfinite(p[1]) ? p[1] : 0.0;
}

// On false, out is left untouched; callers rely on this by presetting a default.
bool frame_direction(const SurfaceData* s, double u, double v, double code, Point3d& out) {
  const int c = int(std::lround(code));
  const int magnitude = std::abs(c);
  if (!s || (magnitude != 10 && magnitude != 20 && magnitude != 30) || code != c) return false;
  double P[3], Su[3], Sv[3], N[3];
  GeomQuery(s, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  Point3d d;
  if (magnitude == 30) {
    SurfaceNormalEval(s, u, v, P, N);
    d = P3(N);
  } else {
    d = magnitude == 10 ? P3(Su) : P3(Sv);
  }
  if (vec3_normalize(&d) <= 0) return false;
  out = c < 0 ? -1.0 * d : d;
  return true;
}

Point3d axis_by_laws(double position, Obj3D* law1, Obj3D* law2, const Point3d& f1, const Point3d& f2,
                     const Point3d& f3) {
  // The order matters, since rotations do not commute: law2 turns f1 about f2 first, then law1
  // turns the result about f3.
  Point3d a = rotated(f1, f2, law_angle(law2, position));
  a = rotated(a, f3, law_angle(law1, position));
  return unit_or(a, {0, 0, 1});
}

Point3d axis_by_laws_at_uv(double position, Obj3D* law1, Obj3D* law2, double code1, double code2, double base,
                           const SurfaceData* s, double u, double v) {
  Point3d a{0, 0, 1}, turn;
  if (!s || !frame_direction(s, u, v, base, a)) return {0, 0, 1};
  // Here law1 turns first. A code that names no direction just skips its turn.
  if (frame_direction(s, u, v, code1, turn)) a = rotated(a, turn, law_angle(law1, position));
  if (frame_direction(s, u, v, code2, turn)) a = rotated(a, turn, law_angle(law2, position));
  return unit_or(a, {0, 0, 1});
}

Point3d axis_by_laws_at_point(double position, Obj3D* law1, Obj3D* law2, double code1, double code2, double base,
                              const SurfaceData* s, const double P[3]) {
  double u = 0, v = 0;
  if (!s || ProjectPointToSurface(s, P, &u, &v, kStartNearest) != kProjFound) return {0, 0, 1};
  return axis_by_laws_at_uv(position, law1, law2, code1, code2, base, s, u, v);
}

}  // namespace zor::fiveaxis
