// Arc length of cubic Bezier splines: a closed 10-point Newton-Cotes rule
// for lengths from the start (and the parameter at a length, by secant
// steps on it), and a second-order walk along the speed for lengths
// between parameters and for points equally spaced by length; the lengths
// of the model's curve entities.
#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/model_services.h"
#include "work_array.h"

using namespace zor::model;

namespace {

constexpr double kWeights[10] = {2857, 15741, 1080, 19344, 5778, 5778, 19344, 1080, 15741, 2857};
constexpr double kRuleFactor = 1.1160714285714286e-05;  // 1 / 89600

// |B'(s)| / 3 of a span.
double third_speed(const Point3d* P, double s) {
  const double b = 1 - s;
  const Point3d D = (-b * b) * P[0] + (b * (1 - 3 * s)) * P[1] + (s * (2 - 3 * s)) * P[2] + (s * s) * P[3];
  return len(D);
}

// Integral of |B'| over [0, r] of one span.
double span_length(const Point3d* P, double r) {
  double sum = 0;
  for (int j = 0; j < 10; ++j) sum += kWeights[j] * third_speed(P, j * r / 9.0);
  return 27.0 * (r / 9.0) * kRuleFactor * sum;
}

// Step of the length walks; a tolerance of zero (or below) would never
// advance, so the step never falls below a millionth of the interval.
double walk_step(double rate, double tolerance, double interval) {
  const double h = std::sqrt(2 * std::max(tolerance, kMinTolerance) / std::fabs(rate));
  return std::max(h, interval * 1e-6);
}

constexpr int kErrNotCurve = 302;

double chord_length(const Point3d* p, int n) {
  double length = 0;
  for (int i = 1; i < n; ++i) length += len(p[i] - p[i - 1]);
  return length;
}

// The secant search for the local parameter of span P at which its length
// from 0 is r (the span's whole length delta); -1 when it does not settle.
double span_param_at_length(const Point3d* P, double r, double delta) {
  double t0 = 0, f0 = -r, t1 = 1, f1 = delta - r;
  for (int i = 0; i < 302; ++i) {
    if (f1 == f0) return -1.0;
    const double t = std::clamp(t1 - (t1 - t0) * f1 / (f1 - f0), 0.0, 1.0);
    const double length = span_length(P, t);
    if (std::fabs(r - length) <= 1e-6) return t;
    t0 = t1, f0 = f1;
    t1 = t, f1 = length - r;
  }
  return -1.0;
}

}  // namespace

extern "C" {

double CurveLength(Obj3D* curve) {
  const uint32_t type = curve ? curve->type & kTypeBits : 0;
  if (type == kTypeLine || type == kTypePolyline) {
    const CurveRecord* c = CurveOf(curve);
    return c ? chord_length(c->points, c->count) : 0.0;
  }
  if (type == kTypeChain) {
    double length = 0;
    const PointChain* ch = ChainOf(curve);
    for (const PointNode* n = ch ? ch->head : nullptr; n && n->next; n = n->next)
      length += len(n->next->point - n->point);
    return length;
  }
  if (type == kTypeSpline) {
    const CurveRecord* c = CurveOf(curve);
    return c ? curve_arc_length(c, span_count(c)) : 0.0;
  }
  error_message(kErrNotCurve);
  return 0.0;
}

double CurveParamAtLength(double length, const CurveRecord* c) {
  return c ? SplineParamAtLength(length, c->points, c->count) : -1.0;
}

double SplineParamAtLength(double length, const Point3d* points, int n) {
  if (length == 0) return 0.0;
  const int m = n > 0 ? (n - 1) / 3 : 0;
  WorkArray<double> cumulative(static_cast<std::size_t>(m) + 1);
  if (!cumulative) return -1.0;
  cumulative[0] = 0;
  for (int k = 1; k <= m; ++k) cumulative[k] = cumulative[k - 1] + span_length(points + 3 * (k - 1), 1.0);
  if (length < 0 || length > cumulative[m]) return -1.0;
  int k = 1;
  while (k < m && length > cumulative[k]) ++k;
  const double r = length - cumulative[k - 1], delta = cumulative[k] - cumulative[k - 1];
  const double t = span_param_at_length(points + 3 * (k - 1), r, delta);
  return t < 0 ? -1.0 : (k - 1) + t;
}

double curve_arc_length(const CurveRecord* c, double t) {
  return c ? bezier_arc_length(t, c->points, c->count) : -1.0;
}

double bezier_arc_length(double t, const Point3d* points, int n) {
  if (t == 0) return 0;
  const int k = n > 0 ? (n - 1) / 3 : 0;
  if (t < 0 || t > k) return -1.0;
  const int m = static_cast<int>(t);
  const double r = m == k ? 0 : t - m;
  double length = 0;
  for (int j = 0; j < m; ++j) length += span_length(points + 3 * j, 1.0);
  if (r > 0) length += span_length(points + 3 * m, r);
  return length;
}

void bezier_speed(const double x[4], const double y[4], const double z[4], double t, double* speed, double* rate) {
  const Point3d P[4] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}, {x[3], y[3], z[3]}};
  const double b = 1 - t;
  const Point3d D = (-b * b) * P[0] + (b * (1 - 3 * t)) * P[1] + (2 * t - 3 * t * t) * P[2] + (t * t) * P[3];
  const Point3d E = b * P[0] + (3 * t - 2) * P[1] + (1 - 3 * t) * P[2] + t * P[3];
  const double s = 3 * len(D);
  *speed = s;
  *rate = s < kZeroLength ? 1000.0 : 6 * vec3_dot(D, E) / s;
}

double bezier_advance_by_length(const double x[4], const double y[4], const double z[4], double t0, double t1,
                                double tolerance) {
  double t = t0, length = 0, h = 0, s = 1, a = 1;
  while (t + h < t1) {
    t += h;
    length += (a * h / 2 + s) * h;
    bezier_speed(x, y, z, t, &s, &a);
    if (std::fabs(a) <= kZeroLength) break;
    h = walk_step(a, tolerance, t1 - t0);
  }
  const double rest = t1 - t;
  return length + (a * rest / 2 + s) * rest;
}

void bezier_param_at_length(const double* x, const double* y, const double* z, double length, double* params, int n,
                            double t0, double t1, double tolerance) {
  if (n < 1) return;
  params[0] = t0;
  if (n < 3) {
    if (n == 2) params[1] = t1;
    return;
  }
  const double spacing = length / (n - 1);
  // The last span the walk may read: the one that holds t1.
  const int last_span = std::max(0, static_cast<int>(std::ceil(t1)) - 1);
  int span = std::min(static_cast<int>(std::floor(t0)), last_span);
  double local = t0 - span, walked = 0, target = spacing;
  int written = 1;
  while (written < n - 1) {
    const double end = std::min(1.0, t1 - span);  // local end of this span's walk
    if (local >= end) {
      if (span >= last_span) break;
      ++span;
      local = 0;
      continue;
    }
    double s = 0, a = 0;
    bezier_speed(x + 3 * span, y + 3 * span, z + 3 * span, local, &s, &a);
    double h = std::fabs(a) <= kZeroLength ? end - local : walk_step(a, tolerance, 1.0);
    h = std::min(h, end - local);
    walked += (a * h / 2 + s) * h;
    local += h;
    while (written < n - 1 && walked > target) {
      double t = span + local;
      if (s > kZeroLength) t -= (walked - target) / s;
      params[written++] = std::min(std::max(t, t0), t1);
      target += spacing;
    }
  }
  for (; written < n - 1; ++written) params[written] = t1;
  params[n - 1] = t1;
}

}  // extern "C"
