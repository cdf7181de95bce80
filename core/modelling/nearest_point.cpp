/*
 * Finds the point of an entity nearest to a given point, together with its parameters there.
 * NearestPointOnEntity clears the outputs and calls nearest_of, which chooses the method by type:
 * projection for lines and polylines, sampling followed by Newton steps for splines and surfaces,
 * and recursion over the members for shells. The result travels as a Foot holding the squared
 * distance, so no root is needed for comparing. The searches replace their best candidate just
 * when a new one is strictly nearer, so the first found wins a tie.
 */
#include "modelling/nearest_point.h"

#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace {

using namespace zor::model;

constexpr int kSamplesPerSpan = 32;
constexpr int kSurfaceGrid = 16;
constexpr int kNewtonSteps = 30;

// The huge starting dist2 lets the first real candidate win. For a curve t is the parameter and t2
// stays 0; for a surface they are u and v.
struct Foot {
  Point3d point{0, 0, 0};
  double t = 0, t2 = 0;
  double dist2 = 1e300;
};

double dist2(Point3d a, Point3d b) { return vec3_dot(a - b, a - b); }

Foot nearest_on_segments(const CurveRecord* c, Point3d p) {
  Foot best;
  for (int i = 0; i + 1 < c->count; ++i) {
    const Point3d a = c->points[i], e = c->points[i + 1] - a;
    const double ee = vec3_dot(e, e);
    // A segment of zero length has no direction to project on, so its start point is taken.
    double f = ee > 0 ? vec3_dot(p - a, e) / ee : 0;
    f = std::fmin(1.0, std::fmax(0.0, f));
    const Point3d q = a + f * e;
    // The parameter is the segment index plus the fraction along it. For a segment from (0,0,0) to
    // (10,0,0) and p = (4,3,0), f is 0.4 and d is 9; as segment 2 it would give t = 2.4.
    if (const double d = dist2(p, q); d < best.dist2) best = {q, i + f, 0, d};
  }
  // A single point forms no segment, so the loop above has not run.
  if (c->count == 1) best = {c->points[0], 0, 0, dist2(p, c->points[0])};
  return best;
}

// Sampling, then Newton steps on (B - p) . B' = 0 within the best span.
Foot nearest_on_spline(const CurveRecord* c, Point3d p) {
  const int spans = span_count(c);
  Foot best;
  // The bound is inclusive so that the curve's end is sampled too: 2 spans give 65 samples, from t
  // = 0 to t = 2.
  for (int i = 0; i <= spans * kSamplesPerSpan; ++i) {
    const double t = static_cast<double>(i) / kSamplesPerSpan;
    Point3d q;
    curve_eval_raw(c, t, &q.x);
    if (const double d = dist2(p, q); d < best.dist2) best = {q, t, 0, d};
  }
  double t = best.t;
  for (int k = 0; k < kNewtonSteps; ++k) {
    Point3d q, d1, d2;
    curve_eval_d2(c, t, &q.x, &d1.x, &d2.x);
    const Point3d r = q - p;
    // df is the derivative of f, with the second-derivative term included, as a full Newton step
    // needs.
    const double f = vec3_dot(r, d1), df = vec3_dot(d1, d1) + vec3_dot(r, d2);
    if (std::fabs(df) < 1e-300) break;
    // Clamping keeps the step on the curve. When the nearest point is an end, the parameter stops
    // there and the next test ends the loop.
    const double tn = std::fmin(static_cast<double>(spans), std::fmax(0.0, t - f / df));
    if (std::fabs(tn - t) < 1e-14) break;
    t = tn;
  }
  Point3d q;
  curve_eval_raw(c, t, &q.x);
  // Newton can also run to a farthest point, so its result counts just when it beats the best
  // sample.
  if (const double d = dist2(p, q); d < best.dist2) best = {q, t, 0, d};
  return best;
}

Point3d surface_point(const SurfaceData* s, double u, double v) {
  Point3d q;
  GeomQuery(s, u, v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return q;
}

// Grid sampling, then Newton steps on the normal equations of the foot.
Foot nearest_on_surface(const SurfaceData* s, Point3d p) {
  Foot best;
  for (int i = 0; i <= kSurfaceGrid; ++i)
    for (int j = 0; j <= kSurfaceGrid; ++j) {
      const double u = s->u_range * i / kSurfaceGrid, v = s->v_range * j / kSurfaceGrid;
      if (const Point3d q = surface_point(s, u, v); dist2(p, q) < best.dist2) best = {q, u, v, dist2(p, q)};
    }
  double u = best.t, v = best.t2;
  for (int k = 0; k < kNewtonSteps; ++k) {
    Point3d q, su, sv, suu, svv, suv;
    GeomQuery(s, u, v, &q.x, &su.x, &sv.x, &suu.x, &svv.x, &suv.x);
    const Point3d r = q - p;
    const double fu = vec3_dot(r, su), fv = vec3_dot(r, sv);
    // a, b and d are the entries of the symmetric matrix of second derivatives, halved, of the
    // squared distance; fu and fv are its halved gradient.
    const double a = vec3_dot(su, su) + vec3_dot(r, suu), b = vec3_dot(su, sv) + vec3_dot(r, suv);
    const double d = vec3_dot(sv, sv) + vec3_dot(r, svv), det = a * d - b * b;
    if (std::fabs(det) < 1e-300) break;
    // Cramer's rule for the two unknown steps. Both new parameters are computed from the old u and
    // v before either is replaced.
    const double un = std::fmin(s->u_range, std::fmax(0.0, u - (d * fu - b * fv) / det));
    const double vn = std::fmin(s->v_range, std::fmax(0.0, v - (a * fv - b * fu) / det));
    const bool done = std::fabs(un - u) < 1e-14 && std::fabs(vn - v) < 1e-14;
    u = un, v = vn;
    if (done) break;
  }
  if (const Point3d q = surface_point(s, u, v); dist2(p, q) < best.dist2) best = {q, u, v, dist2(p, q)};
  return best;
}

bool nearest_of(Obj3D* e, Point3d p, Foot* foot) {
  const uint32_t type = e->type & kTypeBits;
  if (type == kTypePoint) {
    const Point3d q = PointOf(e)->point;
    *foot = {q, 0, 0, dist2(p, q)};
  } else if (type == kTypeLine || type == kTypePolyline) {
    *foot = nearest_on_segments(CurveOf(e), p);
  } else if (type == kTypeSpline) {
    *foot = nearest_on_spline(CurveOf(e), p);
  } else if (type == kTypeSurface) {
    *foot = nearest_on_surface(SurfaceOf(e), p);
  } else if (type == kTypeShell) {
    const ShellData* sh = ShellOf(e);
    bool any = false;
    for (int i = 0; i < sh->count; ++i) {
      // A fresh Foot per member lets a nested shell search from its own empty start. The
      // parameters returned belong to the winning member, which is not itself named in the result.
      Foot f;
      if (nearest_of(sh->members[i], p, &f) && f.dist2 < foot->dist2) *foot = f, any = true;
    }
    return any;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 with the foot, or 0 with zeros for a null or empty entity or an unsupported type. t2
// may be null. out must not be the same array as p, because it is cleared before p is read.
extern "C" int NearestPointOnEntity(const double p[3], Obj3D* entity, double out[3], double* t, double* t2) {
  out[0] = out[1] = out[2] = 0;
  *t = 0;
  if (t2) *t2 = 0;
  Foot foot;
  if (!entity || !entity->data || !nearest_of(entity, P3(p), &foot)) return 0;
  put(out, foot.point);
  *t = foot.t;
  if (t2) *t2 = foot.t2;
  return 1;
}
