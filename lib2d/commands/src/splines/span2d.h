#pragma once
// One cubic Bezier span of a spline: point, first and second derivative
// from the Bernstein form, and the spans of a spline element.
#include <cmath>
#include <functional>
#include <utility>

#include "lib2d/detail.h"

namespace zor2d::spans {

inline constexpr double kEps = 1.1920928955078125e-07;

struct Span {
  double x[4], y[4];
  Point2D at(double t) const {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * x[0] + b * x[1] + c * x[2] + d * x[3], a * y[0] + b * y[1] + c * y[2] + d * y[3]};
  }
  Point2D d1(double t) const {
    const double u = 1 - t;
    const double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
    return {a * (x[1] - x[0]) + b * (x[2] - x[1]) + c * (x[3] - x[2]),
            a * (y[1] - y[0]) + b * (y[2] - y[1]) + c * (y[3] - y[2])};
  }
  Point2D d2(double t) const {
    const double u = 1 - t;
    return {6 * u * (x[2] - 2 * x[1] + x[0]) + 6 * t * (x[3] - 2 * x[2] + x[1]),
            6 * u * (y[2] - 2 * y[1] + y[0]) + 6 * t * (y[3] - 2 * y[2] + y[1])};
  }
};

// Span k of the spline's node list (k from 0); false past its last node.
inline bool span_of(const SplineData2D& s, int k, Span* out) {
  const SplineNode2D* n = s.nodes;
  for (int i = 0; i < k && n; ++i) n = n->next;
  if (!n || !n->next || k < 0) return false;
  const SplineNode2D* m = n->next;
  *out = {{n->x, n->out_x, m->in_x, m->x}, {n->y, n->out_y, m->in_y, m->y}};
  return true;
}

// The spans a spline's parameter range touches: [first, last).
inline void span_range(const SplineData2D& s, int* first, int* last) {
  const double lo = std::fmin(s.first_param, s.last_param), hi = std::fmax(s.first_param, s.last_param);
  *first = static_cast<int>(std::floor(lo));
  *last = static_cast<int>(std::ceil(hi));
  if (*last == *first) ++*last;
}

// A root of f within [a, b] (ends put in order): an end where f is zero, -1
// when both ends have one sign, else regula falsi (Illinois) from the
// secant through the ends.
inline double root_in_bracket(const std::function<double(double)>& f, double a, double b) {
  if (a > b) std::swap(a, b);
  if (a == b) return a;
  double fa = f(a), fb = f(b);
  if (fa == 0) return a;
  if (fb == 0) return b;
  if ((fa > 0) == (fb > 0)) return -1;
  double x = a - fa * (b - a) / (fb - fa), previous = a;
  int side = 0;
  for (int i = 0; i < 60 && std::fabs(x - previous) > 1e-12; ++i) {
    const double fx = f(x);
    if (fx == 0) return x;
    if ((fx > 0) == (fa > 0)) {
      a = x, fa = fx;
      if (side == -1) fb /= 2;
      side = -1;
    } else {
      b = x, fb = fx;
      if (side == 1) fa /= 2;
      side = 1;
    }
    previous = x;
    x = a - fa * (b - a) / (fb - fa);
  }
  return x;
}

}  // namespace zor2d::spans
