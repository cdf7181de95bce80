// GeomQuery and the surface kinds built on the model's own curves: ruled,
// revolution, sweep and arc-sweep surfaces, and the offset of any kind.
#include "model/surface_eval.h"

#include <cmath>

#include "model/curve_eval.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

// Evaluates a surface's point and, on request, its first and second derivatives. GeomQuery snaps
// the parameters, picks an evaluator by the surface's kind and, when there is an offset, moves the
// point along the normal. The evaluators here sample curves in span parameters and get back to
// surface parameters by the chain rule. Derivatives of an offset surface are differences of
// results that GeomQuery itself supplies at a lower order, so the recursion ends.
constexpr int kErrOutOfRange = 509;

// Point, first and second derivative of a curve at a clamped span parameter.
struct CurveSample {
  // The derivatives are per span parameter: an evaluator that stretches its parameter by the span
  // count n multiplies d1 by n and d2 by n * n.
  Point3d p{}, d1{}, d2{};
};
CurveSample sample(const CurveRecord* c, double t) {
  CurveSample s;
  const int n = span_count(c);
  t = t < 0 ? 0 : (t > n ? n : t);
  double p[3], d1[3], d2[3];
  curve_eval_d2(c, t, p, d1, d2);
  s.p = P3(p);
  s.d1 = P3(d1);
  s.d2 = P3(d2);
  return s;
}

// Writes whatever outputs the caller asked for.
struct Outputs {
  // Derivatives come in groups: a non-null Su requires Sv as well, and a non-null Suu requires
  // both Svv and Suv.
  double *P, *Su, *Sv, *Suu, *Svv, *Suv;
  void write(Point3d p, Point3d su, Point3d sv, Point3d suu, Point3d svv, Point3d suv) const {
    put(P, p);
    if (Su) {
      put(Su, su);
      put(Sv, sv);
    }
    if (Suu) {
      put(Suu, suu);
      put(Svv, svv);
      put(Suv, suv);
    }
  }
};

// Snaps a parameter that lies outside [0, range] by less than the core's
// zero length onto the range; false when it lies further out.
bool snap(double& x, double range) {
  if (x >= 0 && x <= range) return true;
  if (std::fabs(x - range) < kZeroLength) {
    // The exact end value matters: the patch-grid evaluator tests x == range to get local
    // parameter 1 in the last patch. With range 3, a value just above 3 would otherwise end up in
    // patch 2 with a local parameter near 0.
    x = range;
    return true;
  }
  if (std::fabs(x) < kZeroLength) {
    x = 0;
    return true;
  }
  return false;
}

double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Rotation by theta about the unit axis a, and its first and second
// derivatives with respect to theta, applied to x.
struct Rotation {
  Point3d a;
  double c, s;
  // Rodrigues' formula, which needs a to have unit length. For a = (0,0,1) and a quarter turn, c =
  // 0 and s = 1, so (1,0,0) becomes (0,1,0).
  Point3d apply(Point3d x) const { return c * x + ((1 - c) * vec3_dot(a, x)) * a + s * vec3_cross(a, x); }
  Point3d d1(Point3d x) const { return (-s) * x + (s * vec3_dot(a, x)) * a + c * vec3_cross(a, x); }
  Point3d d2(Point3d x) const { return (-c) * x + (c * vec3_dot(a, x)) * a - s * vec3_cross(a, x); }
};

// The moving frame of a sweep: rows E1, E2, E3 applied to a vector.
Point3d frame(const Point3d& e1, const Point3d& e2, const Point3d& e3, Point3d x) {
  // The result is linear in the rows, so passing the rows' derivatives gives the derivative of the
  // framed vector.
  return {vec3_dot(x, e1), vec3_dot(x, e2), vec3_dot(x, e3)};
}

enum class Stencil { kCentral, kForward, kBackward };

// Chooses the finite-difference stencil at x in one direction: one-sided
// at the range ends, and where the base surface's derivative in that
// direction changes much more on one side than on the other.
template <typename BaseDerivative>
Stencil choose_stencil(double x, double step, double range, Point3d here, BaseDerivative at) {
  if (x - step < 0) return Stencil::kForward;
  if (x + step > range) return Stencil::kBackward;
  const double d1 = len(here - at(x - step));
  const double d2 = len(at(x + step) - here);
  // The stencil goes to the side where the derivative changes less, away from a kink. With d1 =
  // 0.5 and d2 = 0.1, 0.1 < 0.4 selects forward; with 0.9 and 1.0 the stencil stays central.
  if (d1 != d2 && std::fmin(d1, d2) < 0.8 * std::fmax(d1, d2)) return d2 <= d1 ? Stencil::kForward : Stencil::kBackward;
  return Stencil::kCentral;
}

void stencil_params(Stencil st, double x, double h, double out[3]) {
  // The three samples ascend in steps of h. Backward from x = 1 with h = 0.1 gives 0.8, 0.9 and
  // 1.0, so x itself is the last one.
  const double first = st == Stencil::kCentral ? x - h : (st == Stencil::kForward ? x : x - 2 * h);
  for (int i = 0; i < 3; ++i) out[i] = first + i * h;
}

Point3d first_difference(Stencil st, const Point3d p[3], double h) {
  switch (st) {
    case Stencil::kCentral: return (0.5 / h) * (p[2] - p[0]);
    case Stencil::kForward: return (1.0 / h) * (p[1] - p[0]);
    default: return (1.0 / h) * (p[2] - p[1]);
  }
}

// Indexed directly by the surface's kind, so the order is fixed; GeomQuery admits only kinds 0 to
// 6 before looking here.
const SurfaceKindEval kKindEvaluators[7] = {
    surface_eval_ruled,     surface_eval_revolution,  surface_eval_sweep, surface_eval_coons,
    surface_eval_arc_sweep, surface_eval_bezier_grid, surface_eval_nurbs,
};

// Derivatives of an offset surface by finite differences of offset points.
void offset_derivatives(const SurfaceData* s, double u, double v, int order, Point3d base_su, Point3d base_sv,
                        double* Su, double* Sv, double* Suu, double* Svv, double* Suv) {
  const SurfaceKindEval base = kKindEvaluators[s->kind];
  const double ur = s->u_range, vr = s->v_range;
  const double du = ur * 1e-5, dv = vr * 1e-5;
  const double vc = clamp(v, 0, vr), uc = clamp(u, 0, ur);
  // Kinks are looked for in the base surface's derivatives, which the evaluator gives directly,
  // without differencing.
  auto base_su_at = [&](double x) {
    double P[3], a[3], b[3];
    base(s, x, vc, P, a, b, nullptr, nullptr, nullptr);
    return P3(a);
  };
  auto base_sv_at = [&](double y) {
    double P[3], a[3], b[3];
    base(s, uc, y, P, a, b, nullptr, nullptr, nullptr);
    return P3(b);
  };
  auto offset_point = [&](double x, double y) {
    double P[3] = {0, 0, 0};
    // Null derivative outputs make this an order 0 query, which returns before offset_derivatives
    // is reached again. The clamp keeps the outer sample of a one-sided stencil inside the domain.
    GeomQuery(s, clamp(x, 0, ur), clamp(y, 0, vr), P, nullptr, nullptr, nullptr, nullptr, nullptr);
    return P3(P);
  };
  const Stencil su_st = choose_stencil(u, du, ur, base_su, base_su_at);
  double up[3];
  stencil_params(su_st, u, du, up);
  const Point3d pu[3] = {offset_point(up[0], v), offset_point(up[1], v), offset_point(up[2], v)};
  const Point3d su = first_difference(su_st, pu, du);

  const Stencil sv_st = choose_stencil(v, dv, vr, base_sv, base_sv_at);
  double vp[3];
  stencil_params(sv_st, v, dv, vp);
  const Point3d pv[3] = {offset_point(u, vp[0]), offset_point(u, vp[1]), offset_point(u, vp[2])};
  const Point3d sv = first_difference(sv_st, pv, dv);
  put(Su, su);
  put(Sv, sv);
  // The mixed derivative below asks GeomQuery for first derivatives at a neighbour, which enters
  // this function again with order 1; this return stops it from going deeper.
  if (order < 2) return;
  // The second difference belongs to the middle sample, so a one-sided stencil gives the value one
  // step away from u.
  put(Suu, (1.0 / (du * du)) * (pu[0] - 2 * pu[1] + pu[2]));
  put(Svv, (1.0 / (dv * dv)) * (pv[0] - 2 * pv[1] + pv[2]));
  const bool backward = su_st == Stencil::kBackward;
  double P[3] = {0, 0, 0}, a[3] = {0, 0, 0}, other_sv[3] = {0, 0, 0};
  GeomQuery(s, clamp(backward ? u - du : u + du, 0, ur), vc, P, a, other_sv, nullptr, nullptr, nullptr);
  // Sv is differenced across one step in u, towards u - du for a backward stencil and u + du
  // otherwise; the operands swap so that the larger u always comes first.
  put(Suv, backward ? (1.0 / du) * (sv - P3(other_sv)) : (1.0 / du) * (P3(other_sv) - sv));
}

}  // namespace

extern "C" {

void GeomQuery(const SurfaceData* s, double u, double v, double P[3], double Su[3], double Sv[3], double Suu[3],
               double Svv[3], double Suv[3]) {
  if (!s || !P) return;
  // Su decides whether there are derivatives at all: Suu without Su still gives order 0, the point
  // alone.
  const int order = Su ? (Suu ? 2 : 1) : 0;
  if (!snap(u, s->u_range) || !snap(v, s->v_range)) {
    // Out-of-range parameters are reported and leave the caller's outputs unwritten.
    error_message(kErrOutOfRange);
    return;
  }
  if (s->kind < 0 || s->kind > 6) return;
  const SurfaceKindEval base = kKindEvaluators[s->kind];
  double local_su[3] = {0, 0, 0}, local_sv[3] = {0, 0, 0};
  double* su = Su ? Su : local_su;
  double* sv = Sv ? Sv : local_sv;
  if (s->offset == 0) {
    base(s, u, v, P, order ? su : nullptr, order ? sv : nullptr, order == 2 ? Suu : nullptr,
         order == 2 ? Svv : nullptr, order == 2 ? Suv : nullptr);
    return;
  }
  // First derivatives are needed for the normal even when only the point was asked for, hence the
  // local buffers.
  base(s, u, v, P, su, sv, order == 2 ? Suu : nullptr, order == 2 ? Svv : nullptr, order == 2 ? Suv : nullptr);
  Point3d normal = vec3_cross(P3(su), P3(sv));
  vec3_normalize(&normal);
  // A positive offset goes to the side of Su x Sv: with Su along x and Sv along y, an offset of 2
  // raises z by 2.
  put(P, P3(P) + s->offset * normal);
  if (order == 0) return;
  // The base derivatives go in by value because su and sv are also where the results are written.
  offset_derivatives(s, u, v, order, P3(su), P3(sv), su, sv, Suu, Svv, Suv);
}

void surface_eval_ruled(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv, double* Suu,
                        double* Svv, double* Suv) {
  const CurveRecord* c1 = s->h.ruled.first;
  const CurveRecord* c2 = s->h.ruled.second;
  const double n1 = span_count(c1), n2 = span_count(c2);
  // Each curve is stretched by its own span count, so the two may differ: with 2 and 4 spans, u =
  // 0.5 samples them at 1 and 2.
  const CurveSample a = sample(c1, n1 * u), b = sample(c2, n2 * u);
  const double w = 1 - v;
  Outputs{P, Su, Sv, Suu, Svv, Suv}.write(w * a.p + v * b.p, (w * n1) * a.d1 + (v * n2) * b.d1, b.p - a.p,
                                          (w * n1 * n1) * a.d2 + (v * n2 * n2) * b.d2, Point3d{0, 0, 0},
                                          n2 * b.d1 - n1 * a.d1);
}

void surface_eval_revolution(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv,
                             double* Suu, double* Svv, double* Suv) {
  const RevolutionPart& r = s->h.revolution;
  const double n = span_count(r.curve), sigma = r.angle, theta = sigma * v;
  const Rotation R{P3(r.axis_dir), std::cos(theta), std::sin(theta)};
  const Point3d A = P3(r.axis_point);
  const CurveSample c = sample(r.curve, n * u);
  // Only positions are taken relative to the axis point and moved back after turning; derivative
  // vectors are turned as they are.
  const Point3d rel = c.p - A;
  Outputs{P, Su, Sv, Suu, Svv, Suv}.write(A + R.apply(rel), n * R.apply(c.d1), sigma * R.d1(rel),
                                          (n * n) * R.apply(c.d2), (sigma * sigma) * R.d2(rel),
                                          (n * sigma) * R.d1(c.d1));
}

void surface_eval_sweep(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv, double* Suu,
                        double* Svv, double* Suv) {
  const SweepPart& w = s->h.sweep;
  const double nG = span_count(w.curves[0]), nC = span_count(w.curves[1]);
  const CurveSample G = sample(w.curves[0], nG * v), C = sample(w.curves[1], nC * u);
  const Outputs out{P, Su, Sv, Suu, Svv, Suv};
  if (w.mode == 1) {
    out.write(G.p + C.p, nC * C.d1, nG * G.d1, (nC * nC) * C.d2, (nG * nG) * G.d2, Point3d{0, 0, 0});
    return;
  }
  const double nE = span_count(w.curves[2]);
  // The frame curves share one parameter, scaled by the span count of the first of them, so the
  // three rows advance together.
  const CurveSample E1 = sample(w.curves[2], nE * v), E2 = sample(w.curves[3], nE * v),
                    E3 = sample(w.curves[4], nE * v);
  auto M = [&](Point3d x) { return frame(E1.p, E2.p, E3.p, x); };
  auto M1 = [&](Point3d x) { return frame(E1.d1, E2.d1, E3.d1, x); };
  auto M2 = [&](Point3d x) { return frame(E1.d2, E2.d2, E3.d2, x); };
  // This is the product rule on G(v) + M(v) C(u): each v derivative of the frame brings a factor
  // nE, each u derivative of C a factor nC.
  out.write(G.p + M(C.p), nC * M(C.d1), nG * G.d1 + nE * M1(C.p), (nC * nC) * M(C.d2),
            (nG * nG) * G.d2 + (nE * nE) * M2(C.p), (nE * nC) * M1(C.d1));
}

void surface_eval_arc_sweep(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv,
                            double* Suu, double* Svv, double* Suv) {
  const ArcSweepPart& a = s->h.arc;
  const int m = a.angle_count;
  double alpha = a.angles ? a.angles[0] : 0, slope = 0;
  if (a.angles && m > 0) {
    const int i = static_cast<int>(std::floor(u));
    if (i < m && i >= 0) {
      const double f = u - i;
      // The angle is linear between entries, and m intervals need m + 1 entries. With angles 1 and
      // 3, u = 0.25 gives alpha = 1.5 and slope = 2.
      alpha = (1 - f) * a.angles[i] + f * a.angles[i + 1];
      slope = a.angles[i + 1] - a.angles[i];
    } else {
      // At u = m there is no next entry to read, so the last angle holds and the slope is that of
      // the last interval.
      alpha = a.angles[m];
      slope = a.angles[m] - a.angles[m - 1];
    }
  }
  const CurveSample S = sample(a.spine, u), D1 = sample(a.dir1, u), D2 = sample(a.dir2, u);
  const double r = a.radius, phi = alpha * v, c = std::cos(phi), sn = std::sin(phi);
  const double phi_u = slope * v;
  const Point3d Q = c * D1.p + sn * D2.p;          // the arc point direction
  const Point3d W = (-sn) * D1.p + c * D2.p;       // its derivative in phi
  const Point3d W1 = (-sn) * D1.d1 + c * D2.d1;    // the same of the derivatives
  const Point3d Qu = (c * D1.d1 + sn * D2.d1) + phi_u * W;
  // There is no term for a second derivative of phi, since the angle is linear in u within an
  // interval.
  const Point3d Quu = (c * D1.d2 + sn * D2.d2) + (2 * phi_u) * W1 - (phi_u * phi_u) * Q;
  const Point3d Quv = alpha * W1 + slope * W - (alpha * phi_u) * Q;
  Outputs{P, Su, Sv, Suu, Svv, Suv}.write(S.p + r * Q, S.d1 + r * Qu, (r * alpha) * W, S.d2 + r * Quu,
                                          (-alpha * alpha * r) * Q, r * Quv);
}

}  // extern "C"
