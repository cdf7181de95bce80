// Curve evaluation: Bezier spans, splines at span parameters, entities at a
// whole-curve parameter, and the mapping of curves lying on a surface.
#include "model/curve_eval.h"

#include <cmath>

#include "model/model_services.h"
#include "model/surface_eval.h"

using namespace zor::model;

namespace {

constexpr int kErrNoEntity = 510;

// A spline with fewer than four control points has no span: it evaluates to
// its first point (or the origin) with zero derivatives, so that no caller
// reads before or past its points.
bool degenerate_spline(const CurveRecord* c, Point3d& p, Point3d& d1, Point3d& d2) {
  if (span_count(c) >= 1) return false;
  p = c && c->count > 0 ? c->points[0] : Point3d{0, 0, 0};
  d1 = d2 = Point3d{0, 0, 0};
  return true;
}

// Span point and derivatives of a spline at span parameter t (order 0..2).
void spline_span(const CurveRecord* c, double t, int order, Point3d& p, Point3d& d1, Point3d& d2) {
  if (degenerate_spline(c, p, d1, d2)) return;
  const int k = span_count(c);
  double f = 0;
  // Spans count from 1 and neighbours share an end point, so span s starts at point 3 * (s - 1).
  // At t = 1.25 this is span 2, from point 3, with fraction 0.25. A negative t would select span 0
  // and read before the array, so callers must pass t >= 0.
  const int span = curve_param_split(t, k, &f);
  const Point3d* ctrl = c->points + 3 * (span - 1);
  double pp[3], a[3], b[3];
  if (order == 0) {
    bezier_point(f, ctrl, pp);
  } else if (order == 1) {
    bezier_point_d1(f, ctrl, pp, a);
    d1 = P3(a);
  } else {
    bezier_point_d2(f, ctrl, pp, a, b);
    d1 = P3(a);
    d2 = P3(b);
  }
  p = P3(pp);
}

// Maps a parameter-space point (u, v, .) and its derivatives onto the
// carrier surface; order 1 maps d1, order 2 also d2 (d2 of the curve may be
// zero for straight segments).
void map_onto(const SurfaceData* s, int order, Point3d& p, Point3d& d1, Point3d& d2) {
  double S[3] = {0, 0, 0}, Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0}, Suu[3] = {0, 0, 0}, Svv[3] = {0, 0, 0},
         Suv[3] = {0, 0, 0};
  // Null pointers are passed for the derivatives that the order does not call for.
  GeomQuery(s, p.x, p.y, S, order >= 1 ? Su : nullptr, order >= 1 ? Sv : nullptr, order >= 2 ? Suu : nullptr,
            order >= 2 ? Svv : nullptr, order >= 2 ? Suv : nullptr);
  // The chain rule needs the parameter-space slopes for both orders, and d1 is overwritten below,
  // so they are copied first.
  const double u1 = d1.x, v1 = d1.y;
  if (order >= 2) {
    // The last two terms carry the curve's own second derivative and vanish for a straight
    // segment. The others remain, so a straight line in (u, v) still bends with the surface.
    d2 = (u1 * u1) * P3(Suu) + (2 * u1 * v1) * P3(Suv) + (v1 * v1) * P3(Svv) + d2.x * P3(Su) + d2.y * P3(Sv);
  }
  if (order >= 1) d1 = u1 * P3(Su) + v1 * P3(Sv);
  p = P3(S);
}

// For a spline the carrier pointer alone decides. Lines, polylines and chains also need the
// on-surface bit in their type, as carrier_of and Obj3D_EvalPoint show.
const SurfaceData* spline_carrier(const CurveRecord* c) { return c && c->carrier ? SurfaceOf(c->carrier) : nullptr; }

void curve_eval_order(const CurveRecord* c, double t, int order, double p[3], double d1[3], double d2[3]) {
  Point3d P{}, D1{}, D2{};
  spline_span(c, t, order, P, D1, D2);
  if (const SurfaceData* s = spline_carrier(c)) map_onto(s, order, P, D1, D2);
  put(p, P);
  if (order >= 1) put(d1, D1);
  if (order >= 2) put(d2, D2);
}

// Segment ends A, B and the fraction f of a line, polyline or chain at a
// whole-entity parameter t in [0, 1]; false for other types.
bool segment_at(Obj3D* e, double t, Point3d& A, Point3d& B, double& f) {
  // Splits t over n - 1 equal shares, whatever the segment lengths. With n = 5, t = 0.6 gives x =
  // 2.4, hence segment 3 and fraction 0.4. At t = 1 it is the last segment with fraction 1, and a
  // single point gives segment 0.
  auto split = [](int n, double t, int& i, double& f) {
    const double x = (n - 1) * t;
    if (x < n - 1) {
      i = static_cast<int>(std::floor(x)) + 1;
      f = x - std::floor(x);
    } else {
      i = n - 1;
      f = 1;
    }
  };
  if (e->type & kTypeLine) {
    const CurveRecord* c = CurveOf(e);
    A = c->points[0];
    B = c->count > 1 ? c->points[1] : A;
    f = t;
    return true;
  }
  if (e->type & kTypePolyline) {
    const CurveRecord* c = CurveOf(e);
    if (c->count < 1) {
      A = B = Point3d{0, 0, 0};
      f = 0;
      return true;
    }
    int i = 0;
    split(c->count, t, i, f);
    // Segment 0 comes from a polyline of one point, and both ends are then that point.
    A = c->points[i <= 0 ? 0 : i - 1];
    B = c->points[i <= 0 ? 0 : i];
    return true;
  }
  if (e->type & kTypeChain) {
    const PointChain* ch = ChainOf(e);
    int i = 0;
    split(ch->count, t, i, f);
    // Node i (1-based); a one-node chain uses its only node.
    const PointNode* a = ch->head;
    // The nodes are walked from the head on every call, so evaluating a chain at many parameters
    // costs more the longer it is.
    for (int k = 1; a && k < i; ++k) a = a->next;
    if (!a) {
      A = B = Point3d{0, 0, 0};
      return true;
    }
    A = a->point;
    B = a->next && i > 0 ? a->next->point : A;
    return true;
  }
  return false;
}

}  // namespace

namespace zor::model {

// Null means that the curve's points are already in model space, or that the entity is no curve.
const SurfaceData* carrier_of(const Obj3D* curve) {
  if (!curve || !curve->data) return nullptr;
  if (curve->type & kTypeChain) {
    auto* ch = static_cast<const PointChain*>(curve->data);
    return (curve->type & kTypeOnSurface) && ch->carrier ? SurfaceOf(ch->carrier) : nullptr;
  }
  if (!(curve->type & (kTypeLine | kTypePolyline | kTypeSpline))) return nullptr;
  auto* c = static_cast<const CurveRecord*>(curve->data);
  if (curve->type & kTypeSpline) return spline_carrier(c);
  return (curve->type & kTypeOnSurface) && c->carrier ? SurfaceOf(c->carrier) : nullptr;
}

}  // namespace zor::model

// The angle comes from the arc tangent of the cross product's length and the dot product, which
// stays accurate near 0 and pi, where an arc cosine would not. When the cross product is too
// short, the sign of the dot product chooses between 0 and pi.
double vec3_angle(Point3d a, Point3d b) {
  const Point3d c = vec3_cross(a, b);
  const double s = len(c), la = len(a), lb = len(b), d = vec3_dot(a, b);
  if (s >= 1e-7) {
    const double f = 1.0 / (la * lb);
    return std::atan2(s * f, d * f);
  }
  return (la >= 1e-7 && lb >= 1e-7 && d < 0) ? M_PI : 0.0;
}

extern "C" {

void bezier_point(double t, const Point3d P[4], double out[3]) {
  const double b = 1 - t;
  put(out, (b * b * b) * P[0] + (3 * b * b * t) * P[1] + (3 * b * t * t) * P[2] + (t * t * t) * P[3]);
}

void bezier_point_d1(double t, const Point3d P[4], double out[3], double d1[3]) {
  const double b = 1 - t;
  bezier_point(t, P, out);
  // The derivative is taken over the span's own parameter from 0 to 1, not over the whole curve.
  put(d1, 3 * ((b * b) * (P[1] - P[0]) + (2 * b * t) * (P[2] - P[1]) + (t * t) * (P[3] - P[2])));
}

void bezier_point_d2(double t, const Point3d P[4], double out[3], double d1[3], double d2[3]) {
  const double b = 1 - t;
  bezier_point_d1(t, P, out, d1);
  put(d2, 6 * (b * (P[2] - 2 * P[1] + P[0]) + t * (P[3] - 2 * P[2] + P[1])));
}

// Slope of the parabola through three points, per coordinate. Selector 0 takes it at t1, a
// selector above 254 at t0, and any other at t2. For parameters 0, 1, 2 and values 0, 1, 4 the
// chord slopes are 1 and 3, and the result is 2, 0 and 4 respectively.
void ThreePointSlopes(int selector, double t0, double t1, double t2, const double p0[3], const double p1[3],
                      const double p2[3], double slopes[3]) {
  const double ts = selector == 0 ? t1 : (selector > 254 ? t0 : t2);
  const bool first = std::fabs(t1 - t0) >= kZeroLength;
  const bool second = std::fabs(t2 - t1) >= kZeroLength;
  for (int k = 0; k < 3; ++k) {
    const double q1 = first ? (p1[k] - p0[k]) / (t1 - t0) : 0;
    const double q2 = second ? (p2[k] - p1[k]) / (t2 - t1) : 0;
    // When one interval is too short, the chord slope of the other serves. When both are, slopes
    // is left untouched, so the caller should set it beforehand.
    if (first && second)
      slopes[k] = q1 + (q2 - q1) * (2 * ts - t0 - t1) / (t2 - t0);
    else if (second)
      slopes[k] = q2;
    else if (first)
      slopes[k] = q1;
  }
}

int curve_param_split(double t, double k, double* fraction) {
  // An inner knot belongs to the span it starts, so t = 1 gives span 2 with fraction 0. The end of
  // the curve has no such span: t = 3 with k = 3 gives span 3 with fraction 1.
  if (t < k) {
    const double fl = std::floor(t);
    *fraction = t - fl;
    return static_cast<int>(fl) + 1;
  }
  *fraction = 1.0;
  return static_cast<int>(std::floor(k));
}

// Leaves the carrier out, so a spline lying on a surface yields its (u, v) point here and the
// model point in curve_eval.
void curve_eval_raw(const CurveRecord* c, double t, double p[3]) {
  Point3d P{}, D1{}, D2{};
  spline_span(c, t, 0, P, D1, D2);
  put(p, P);
}

void curve_eval(const CurveRecord* c, double t, double p[3]) { curve_eval_order(c, t, 0, p, nullptr, nullptr); }
void curve_eval_d1(const CurveRecord* c, double t, double p[3], double d1[3]) {
  curve_eval_order(c, t, 1, p, d1, nullptr);
}
void curve_eval_d2(const CurveRecord* c, double t, double p[3], double d1[3], double d2[3]) {
  curve_eval_order(c, t, 2, p, d1, d2);
}

// The parameter covers the whole curve and is clamped to [0, 1], but the derivatives refer to the
// single span or segment and are not scaled by their number. Without data, or for a type that is
// no curve, the outputs are left as they were.
void Obj3D_EvalPoint(Obj3D* e, double t, double p[3], double d1[3], double d2[3]) {
  if (!e) {
    error_message(kErrNoEntity);
    return;
  }
  if (!e->data) return;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const int order = d2 ? 2 : (d1 ? 1 : 0);
  double local_d1[3];
  // Order 2 also writes the first derivative, so a caller asking for the second alone needs a
  // place for it.
  if (d2 && !d1) d1 = local_d1;
  if (e->type & kTypeSpline) {
    const CurveRecord* c = CurveOf(e);
    curve_eval_order(c, span_count(c) * t, order, p, d1, d2);
    return;
  }
  Point3d A{}, B{};
  double f = 0;
  if (!segment_at(e, t, A, B, f)) return;
  Point3d P = (1 - f) * A + f * B, D1 = B - A, D2{0, 0, 0};
  if (e->type & kTypeOnSurface) {
    if (const SurfaceData* s = carrier_of(e)) map_onto(s, order, P, D1, D2);
  }
  put(p, P);
  if (order >= 1) put(d1, D1);
  if (order >= 2) put(d2, D2);
}

// The counterpart of Obj3D_EvalPoint without the carrier: a curve on a surface gives its point in
// the surface's parameters.
void Obj3D_CurvePointAt(Obj3D* e, double t, double p[3]) {
  if (!e) {
    error_message(kErrNoEntity);
    return;
  }
  if (!e->data) return;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  if (e->type & kTypeSpline) {
    const CurveRecord* c = CurveOf(e);
    curve_eval_raw(c, span_count(c) * t, p);
    return;
  }
  Point3d A{}, B{};
  double f = 0;
  if (segment_at(e, t, A, B, f)) put(p, (1 - f) * A + f * B);
}

// Swaps the points in place from both ends; a middle one stays. A Bezier span reads the same
// backwards with its control points reversed, so this holds for splines as well as polylines.
void curve_reverse(CurveRecord* c) {
  if (!c) return;
  for (int i = 0; i < c->count / 2; ++i) {
    Point3d tmp = c->points[i];
    c->points[i] = c->points[c->count - 1 - i];
    c->points[c->count - 1 - i] = tmp;
  }
}

}  // extern "C"
