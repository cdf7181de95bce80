// Lines that touch a span and a circle about a point (for radius 0, lines
// through the point), searched from the extrema of the point's distance to
// the span's tangent lines and refined by a damped Newton search.
#include <cmath>

#include "lib2d/geometry2d.h"
#include "lib2d/context2d.h"
#include "lib2d/spline_tangents2d.h"
#include "span2d.h"

namespace {

using zor2d::spans::kEps;
using zor2d::spans::Span;

// Holds one search between calls: tangent_lines_span_circle resets and fills it,
// next_tangent_solution reads on from `read`. A new search in the same session drops the solutions
// not yet read.
struct TangentLineTable {
  Span span{};
  Point2D q{};
  double r = 0, coarse = 0, tmin = 0, tmax = 1;
  double solutions[16] = {};
  int count = 0, read = 0;
};
TangentLineTable& T() {
  return session_context2d().parts.get<TangentLineTable>();
}

// Signed distance of Q from the tangent line at B(t), and its slope.
double h_of(const TangentLineTable& tab, double t, double* slope) {
  const Point2D b = tab.span.at(t), d = tab.span.d1(t), dd = tab.span.d2(t);
  const double l = std::hypot(d.x, d.y);
  if (l == 0) {
    if (slope) *slope = 0;
    return 0;
  }
  const double n = d.y * (tab.q.x - b.x) - d.x * (tab.q.y - b.y);
  // The terms with B'(t) cancel when n is differentiated, so only the second derivative is left.
  const double dn = dd.y * (tab.q.x - b.x) - dd.x * (tab.q.y - b.y);
  const double dl = (d.x * dd.x + d.y * dd.y) / l;
  if (slope) *slope = (dn * l - n * dl) / (l * l);
  return n / l;
}

double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// An extremum of h from t0: moving by the step while h' keeps its sign,
// turning back at half the step when it changes. 1 found, -1 after 100
// moves (the position left where it is).
int find_offset_extremum(const TangentLineTable& tab, double t0, double step, double* t) {
  const double first = std::fabs(step);
  *t = clamp01(t0);
  double slope;
  h_of(tab, *t, &slope);
  bool rising = slope > 0;
  for (int i = 0; i < 100; ++i) {
    // A first step of 0.05 ends the search after four turns, at 0.003125.
    if (std::fabs(step) < 0.1 * first) return 1;
    // A search that reaches an end of the span with no change of sign stays there until the 100
    // moves run out, leaving *t on the end.
    const double next = clamp01(*t + step);
    double s;
    h_of(tab, next, &s);
    if ((s > 0) != rising) {
      step = -step / 2;
      rising = s > 0;
    }
    *t = next;
  }
  return -1;
}

// Damped Newton on h + side R: 1 settled within 2c, -1 not.
int tangent_newton(const TangentLineTable& tab, double* t, double m, double c, double side) {
  *t = clamp01(*t);
  double slope;
  double f = h_of(tab, *t, &slope) + side * tab.r;
  double previous = 0;
  for (int i = 0; i < 1000; ++i) {
    if (std::fabs(slope) < 1e-12) slope = slope < 0 ? -1e-12 : 1e-12;
    double step = -f / slope;
    // Swinging back over the root cuts the largest move to a third, which damps jumps between two
    // points.
    if (previous != 0 && (step > 0) != (previous > 0)) m /= 3;
    step = std::fmax(-m, std::fmin(m, step));
    double next = *t + step;
    if (next < 0 || next > 1) next = clamp01(next), m /= 3;
    const Point2D a = tab.span.at(*t), b = tab.span.at(next);
    double s;
    const double fn = h_of(tab, next, &s) + side * tab.r;
    const bool settled = std::hypot(b.x - a.x, b.y - a.y) <= c && std::fabs(fn - f) <= c;
    previous = next - *t;
    *t = next, f = fn, slope = s;
    // Clamping at an end of the span can stop the movement far from a root, so being settled is
    // not enough and f itself must be near zero.
    if (settled) return std::fabs(f) <= 2 * c ? 1 : -1;
  }
  return -1;
}

void add_tangent_solution(TangentLineTable& tab, double start, double side) {
  double t = start;
  if (tangent_newton(tab, &t, 0.05, tab.coarse, side) != 1) return;
  if (tangent_newton(tab, &t, 0.05, 1e-6, side) != 1) return;
  if (t < tab.tmin || t > tab.tmax || tab.count >= 16) return;
  // Different starts can lead to one root: 0.50005 is dropped when 0.5 is stored.
  for (int i = 0; i < tab.count; ++i)
    if (std::fabs(tab.solutions[i] - t) <= 0.0001) return;
  tab.solutions[tab.count++] = t;
}

void try_group(TangentLineTable& tab, const double* starts, int n) {
  for (int i = 0; i < n; ++i) add_tangent_solution(tab, starts[i], 1);
  // Side 1 seeks h = -r and side -1 seeks h = r. For r near 0 both are the same equation, so one
  // pass is enough.
  if (tab.r > kEps)
    for (int i = 0; i < n; ++i) add_tangent_solution(tab, starts[i], -1);
}

// Looks for up to two extrema from each end of the span and starts Newton d away from them, since
// the slope is near zero at the extremum itself. If h rises all along the span, e1 ends at 1 and
// e3 at 0, and the part for e3 is skipped.
void search(TangentLineTable& tab) {
  const double d = 1.0 / 60;
  double e1 = 0, e2 = 0, e3 = 1, e4 = 1;
  find_offset_extremum(tab, 0, 0.05, &e1);
  const double g1[2] = {e1 + d, e1 - d};
  try_group(tab, g1, 2);
  double e = e1;
  if (e1 < 0.4) {
    find_offset_extremum(tab, e1 + d, 0.05, &e2);
    const double g2[1] = {e2 + d};
    try_group(tab, g2, 1);
    e = e2;
  }
  find_offset_extremum(tab, 1, -0.05, &e3);
  if (e3 >= e + 0.05) {
    double g3[3] = {e3 + d, e3 - d, 0};
    int n = 2;
    if (e3 > 0.6) {
      find_offset_extremum(tab, e3 - d, -0.05, &e4);
      if (e4 >= e + 0.05) g3[n++] = e4 - d;
    }
    try_group(tab, g3, n);
  }
}

void hand_out(const TangentLineTable& tab, double t, SpanTangent2D* out) {
  const Point2D b = tab.span.at(t), d = tab.span.d1(t);
  out->tx = b.x, out->ty = b.y, out->param = t;
  out->cx = tab.q.x, out->cy = tab.q.y;
  if (tab.r > kEps) pl(b.x, b.y, b.x + d.x, b.y + d.y, tab.q.x, tab.q.y, &out->cx, &out->cy);
}

}  // namespace

int tangent_lines_span_circle(const double x[4], const double y[4], double tmin, double tmax, double qx, double qy,
                              double r, SpanTangent2D* out) {
  TangentLineTable& tab = T();
  tab = TangentLineTable{};
  for (int i = 0; i < 4; ++i) tab.span.x[i] = x[i], tab.span.y[i] = y[i];
  tab.q = {qx, qy}, tab.r = r, tab.tmin = tmin, tab.tmax = tmax;
  double polygon = 0;
  Point2D prev = tab.span.at(0);
  for (int i = 1; i <= 5; ++i) {
    const Point2D p = tab.span.at(0.2 * i);
    polygon += std::hypot(p.x - prev.x, p.y - prev.y);
    prev = p;
  }
  // The coarse tolerance is 0.5 percent of the span's length, measured over five chords, so it
  // scales with the drawing: 100 units give 0.5.
  tab.coarse = 0.005 * polygon;
  search(tab);
  return next_tangent_solution(out);
}

// Solutions come out in the order found, not by parameter. 0 means the list is used up, and
// repeating the call gives 0 again.
int next_tangent_solution(SpanTangent2D* out) {
  TangentLineTable& tab = T();
  if (tab.read >= tab.count) return 0;
  hand_out(tab, tab.solutions[tab.read++], out);
  return 1;
}
