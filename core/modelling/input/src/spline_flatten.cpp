#include "modelling/spline_flatten.h"

#include <cmath>

#include "model/curve_eval.h"
#include "model/model_services.h"
#include "model/vec3.h"

namespace {

using namespace zor::model;

constexpr int kGrowBy = 30;
// No chord is longer than this many tolerances, so that a nearly straight
// span still gets points along it.
constexpr double kLongestChord = 500.0;

// Shrink factors of a step that fails the midpoint test and the safety
// factor of the curvature step, by tolerance band: a fine tolerance shrinks
// gently, a coarse one halves.
struct Band {
  double a, b, c;
};
Band band_of(double tolerance) {
  if (tolerance >= 0.04) return {0.5, 0.5, 0.66};
  if (tolerance > 0.004) return {0.75, 0.25, 0.8};
  return {0.9, 0.1, 0.95};
}

// The output array: grows by blocks, trimmed once at the end.
struct Output {
  Point3d* points = nullptr;
  int count = 0;
  int capacity = 0;
  bool append(const Point3d& p) {
    if (count == capacity) {
      auto* grown = static_cast<Point3d*>(model_realloc(points, sizeof(Point3d) * (capacity + kGrowBy)));
      if (!grown) return false;
      points = grown;
      capacity += kGrowBy;
    }
    points[count++] = p;
    return true;
  }
};

// Speed |B'| and curvature term |B' x B''| of one span as square roots of
// polynomials in s = 1 - t and t, their coefficients made once per span.
class SpanMetrics {
 public:
  explicit SpanMetrics(const Point3d q[4]) {
    const Point3d d0 = q[1] - q[0], d1 = q[2] - q[1], d2 = q[3] - q[2];
    // |s^2 d0 + 2 s t d1 + t^2 d2|^2 as a quartic in (s, t).
    dd_[0] = vec3_dot(d0, d0), dd_[1] = 4 * vec3_dot(d0, d1), dd_[2] = 2 * vec3_dot(d0, d2) + 4 * vec3_dot(d1, d1);
    dd_[3] = 4 * vec3_dot(d1, d2), dd_[4] = vec3_dot(d2, d2);
    const Point3d n012 = vec3_cross(q[1] - q[0], q[2] - q[0]), n013 = vec3_cross(q[1] - q[0], q[3] - q[0]);
    const Point3d n023 = vec3_cross(q[2] - q[0], q[3] - q[0]), n123 = vec3_cross(q[2] - q[1], q[3] - q[1]);
    const Point3d n[4] = {n012, n013, n023, n123};
    // |s^3 n0 + s^2 t n1 + s t^2 n2 + t^3 n3|^2 as a sextic.
    for (double& c : nn_) c = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) nn_[i + j] += vec3_dot(n[i], n[j]);
  }
  double speed(double t) const { return 3 * std::sqrt(std::fmax(0.0, poly(dd_, 4, t))); }
  double curvature(double t) const { return 18 * std::sqrt(std::fmax(0.0, poly(nn_, 6, t))); }

 private:
  // sum c[k] s^(deg - k) t^k.
  static double poly(const double* c, int deg, double t) {
    const double s = 1 - t;
    double sum = 0, tk = 1;
    for (int k = 0; k <= deg; ++k, tk *= t) sum += c[k] * tk * std::pow(s, deg - k);
    return sum;
  }
  double dd_[5];
  double nn_[7];
};

bool is_zero(const Point3d& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

Point3d span_point(const Point3d q[4], double t) {
  Point3d p;
  bezier_point(t, q, &p.x);
  return p;
}

// The chord ends of one curved span after its start point.
bool flatten_span(const Point3d q[4], double tol, const Band& band, Output& out) {
  const SpanMetrics m(q);
  double t = 0;
  while (t < 1) {
    const double sp = m.speed(t), cv = m.curvature(t);
    double dt;
    if (sp <= 0) {
      // Coinciding control points give no speed here: a chord straight to
      // the span's end, cut down by the midpoint test below.
      dt = 1;
    } else {
      dt = cv == 0 ? tol / sp : band.c * std::sqrt(8 * tol * sp / cv);
      if (sp * dt > kLongestChord * tol) dt = kLongestChord * tol / sp;
    }
    double tn = t + dt;
    if (tn > 1) tn = 1;
    const Point3d a = span_point(q, t);
    for (;;) {
      const Point3d b = span_point(q, tn);
      const Point3d mid = span_point(q, (t + tn) / 2);
      if (len(0.5 * (a + b) - mid) <= tol || tn - t < 1e-12) break;
      tn = band.a * tn + band.b * t;
    }
    if (!out.append(span_point(q, tn))) return false;
    t = tn;
  }
  return true;
}

}  // namespace

extern "C" int FlattenSpline(const Point3d* control, int n, Point3d** points, int* count, double tolerance) {
  *points = nullptr;
  *count = 0;
  if (!control || n < 4) return 0;
  const Band band = band_of(tolerance);
  Output out;
  bool ok = true;
  for (int k = 0; ok && k < n - 3; k += 3) {
    const Point3d* q = control + k;
    if (k == 0) ok = out.append(q[0]);
    if (!ok) break;
    if (is_zero(vec3_cross(q[1] - q[0], q[2] - q[0])) && is_zero(vec3_cross(q[2] - q[0], q[3] - q[0])))
      ok = out.append(q[3]);
    else
      ok = flatten_span(q, tolerance, band, out);
  }
  if (!ok) {
    model_free(out.points);
    error_message(201);
    return 0;
  }
  if (auto* trimmed = static_cast<Point3d*>(model_realloc(out.points, sizeof(Point3d) * out.count))) out.points = trimmed;
  *points = out.points;
  *count = out.count;
  return 1;
}
