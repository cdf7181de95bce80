/*
 * Samples a curve with CurveEqualParams and then answers questions in fractions from 0 to 1,
 * counted in spans: which parameter, point or tangent lies at a fraction, and which fraction lies
 * nearest a given point. sample must succeed first; an object never sampled gives fixed values.
 * The curve is borrowed and evaluated again by point_at and tangent_at, so it must outlive this
 * object.
 */
#include "fiveaxis/curve_samples5x.h"

#include <algorithm>
#include <cmath>

#include "base/shell_state.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/vec3.h"
#include "modelling/curve_equal_points.h"

namespace zor::fiveaxis {
namespace {

using model::operator-;
using model::operator+;
using model::operator*;

constexpr int kMinSpans = 64;
constexpr double kMaxSpans = 1e6;

double tolerance() {
  double t = 0;
  ZorGetTolerance(&t);
  return t;
}

}  // namespace

bool CurveSamples5x::sample(Obj3D* c, double step) {
  curve = c;
  length = c ? CurveLength(c) : 0.0;
  if (!(length > model::kZeroLength) || !std::isfinite(length)) return false;
  // Length 100 with step 1 gives 100 spans and 101 points; length 10 is raised to 64 spans, as is
  // a step of 0.
  double spans = step > 0 ? std::ceil(length / step) : kMinSpans;
  spans = std::clamp(std::isfinite(spans) ? spans : kMaxSpans, double(kMinSpans), kMaxSpans);
  const int n = int(spans) + 1;
  params.assign(n, 0.0);
  if (!CurveEqualParams(c, n, params.data())) return false;
  points.resize(n);
  for (int i = 0; i < n; ++i) {
    double p[3], d1[3], d2[3];
    Obj3D_EvalPoint(c, params[i], p, d1, d2);
    points[i] = {p[0], p[1], p[2]};
  }
  closed = model::len(points.front() - points.back()) < tolerance();
  return true;
}

double CurveSamples5x::param_at(double f) const {
  if (params.size() < 2) return 0.0;
  const double x = std::clamp(f, 0.0, 1.0) * double(params.size() - 1);
  // The cap lets f = 1 use the last span: with 65 parameters x = 64, i = 63, and the full
  // difference is added.
  const size_t i = std::min(size_t(x), params.size() - 2);
  return std::clamp(params[i] + (x - double(i)) * (params[i + 1] - params[i]), 0.0, 1.0);
}

Point3d CurveSamples5x::point_at(double f) const {
  if (params.empty()) return {0, 0, 0};
  double p[3], d1[3], d2[3];
  Obj3D_EvalPoint(curve, param_at(f), p, d1, d2);
  return {p[0], p[1], p[2]};
}

Point3d CurveSamples5x::tangent_at(double f) const {
  if (params.empty()) return {0, 0, 1};
  double p[3], d1[3] = {0, 0, 0}, d2[3];
  Obj3D_EvalPoint(curve, param_at(f), p, d1, d2);
  Point3d t{d1[0], d1[1], d1[2]};
  return vec3_normalize(&t) > 0 ? t : Point3d{0, 0, 1};
}

// Measures to the chords between samples, not the curve itself. Ties keep the earliest, so the
// start of a closed curve gives 0, not 1.
double CurveSamples5x::fraction_of(const Point3d& P) const {
  if (points.size() < 2) return 0.0;
  double best = 1e300, at = 0.0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Point3d d = points[i + 1] - points[i];
    const double dd = vec3_dot(d, d);
    const double f = dd > 0 ? std::clamp(vec3_dot(P - points[i], d) / dd, 0.0, 1.0) : 0.0;
    const double dist = model::len(P - (points[i] + f * d));
    if (dist < best) best = dist, at = (double(i) + f) / double(points.size() - 1);
  }
  return at;
}

// Gives 0 for a curve that cannot be sampled, 1 for an open one and 2 for a closed one.
int curve_closure(Obj3D* curve) {
  CurveSamples5x s;
  if (!s.sample(curve, 0)) return 0;
  return s.closed ? 2 : 1;
}

}  // namespace zor::fiveaxis
