// Lengths and points along drawing elements.
#include "lib2d/element_measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/curve_fitting.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"

namespace {

// Measures lines, arcs and splines and places points on them by distance or in equal parts,
// optionally offset sideways. Arcs are worked out from start and end angles whose order encodes
// the running sense; splines are expanded into control tables and handed to the stepping functions
// of the curve fitting code. Markers and circles have length zero here and yield no points.
constexpr double kZero = 1.1920928955078125e-7;  // 2^-23
constexpr double kTwoPi = 6.283185307179586;

// Positive when the arc from the start through the middle point to the
// end runs counter-clockwise.
double Turn(double x1, double y1, double xm, double ym, double x2, double y2) {
  // Cross product of the two chords from the start: (1,0), (0,1), (-1,0) gives 2,
  // counter-clockwise.
  return (xm - x1) * (y2 - y1) - (x2 - x1) * (ym - y1);
}

// Start and end angle of the arc, the end reached from the start in the
// arc's running sense.
void ArcAngles(double x1, double y1, double xm, double ym, double x2, double y2, double cx,
               double cy, double* a1, double* a2, bool* ccw) {
  *a1 = std::atan2(y1 - cy, x1 - cx);
  *a2 = std::atan2(y2 - cy, x2 - cx);
  *ccw = Turn(x1, y1, xm, ym, x2, y2) > 0;
  // atan2 jumps at 180 degrees, so the start is shifted a full turn when needed. Counter-clockwise
  // from 170 to -170 degrees becomes -190 to -170, a sweep of 20, and a2 - a1 carries the sign of
  // the sense.
  if (*ccw && *a1 > *a2) *a1 -= kTwoPi;
  if (!*ccw && *a2 > *a1) *a1 += kTwoPi;
}

struct ArcOf {
  double x1, y1, xm, ym, x2, y2, cx, cy, r;
};

ArcOf Arc(const Element2D* e) {
  const ArcData2D& a = e->geom.arc;
  return {e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r};
}

// The spline's control tables (3 a node); empty when the chain is short.
bool Tables(const SplineData2D& s, std::vector<double>* x, std::vector<double>* y) {
  if (s.node_count < 2) return false;
  x->assign(3 * s.node_count, 0.0);
  y->assign(3 * s.node_count, 0.0);
  return spline_tables(s, x->data(), y->data());
}

// Unit tangent of the element in its running sense at point (x, y) or
// spline parameter `param`.
void Tangent(const Element2D* e, double x, double y, double param, const std::vector<double>& tx,
             const std::vector<double>& ty, double* ux, double* uy) {
  double dx = 0, dy = 0;
  if (e->type == kElemLine) {
    dx = e->end->x - e->start->x;
    dy = e->end->y - e->start->y;
  } else if (e->type == kElemArc) {
    const ArcOf a = Arc(e);
    const bool ccw = Turn(a.x1, a.y1, a.xm, a.ym, a.x2, a.y2) > 0;
    // The radius vector turned a quarter left, or right for a clockwise arc: at the rightmost
    // point a counter-clockwise arc heads straight up.
    dx = ccw ? -(y - a.cy) : (y - a.cy);
    dy = ccw ? (x - a.cx) : -(x - a.cx);
  } else if (e->type == kElemSpline && !tx.empty()) {
    const int last = static_cast<int>(tx.size() / 3) - 2;
    int span = static_cast<int>(std::floor(param));
    // The final node belongs to the last span: with 4 nodes, parameter 3.0 becomes span 2 with t =
    // 1.
    if (span > last) span = last;
    if (span < 0) span = 0;
    const double t = param - span;
    bezier_value_deriv(t, tx[3 * span], tx[3 * span + 1], tx[3 * span + 2], tx[3 * span + 3], &dx);
    bezier_value_deriv(t, ty[3 * span], ty[3 * span + 1], ty[3 * span + 2], ty[3 * span + 3], &dy);
  }
  // A vanishing direction yields a zero vector, so an offset leaves that point in place.
  const double len = std::hypot(dx, dy);
  *ux = len > 0 ? dx / len : 0;
  *uy = len > 0 ? dy / len : 0;
}

}  // namespace

double arc_length(double x1, double y1, double xm, double ym, double x2, double y2, double cx,
                  double cy, double r) {
  // Three points in line show no running sense and count as length zero; this includes an arc
  // whose start and end coincide.
  if (std::fabs(Turn(x1, y1, xm, ym, x2, y2)) < kZero) return 0.0;
  double a1, a2;
  bool ccw;
  ArcAngles(x1, y1, xm, ym, x2, y2, cx, cy, &a1, &a2, &ccw);
  return std::fabs(a2 - a1) * r;
}

void arc_point_at_length(double x1, double y1, double xm, double ym, double x2, double y2,
                         double cx, double cy, double r, double d, double* x, double* y) {
  double a1, a2;
  bool ccw;
  ArcAngles(x1, y1, xm, ym, x2, y2, cx, cy, &a1, &a2, &ccw);
  // The distance becomes an angle by d / r, so r must not be zero.
  const double a = ccw ? a1 + d / r : a1 - d / r;
  *x = cx + r * std::cos(a);
  *y = cy + r * std::sin(a);
}

double spline_length(const SplineData2D& spline) {
  std::vector<double> x, y;
  if (!Tables(spline, &x, &y)) return 0.0;
  // The range may be stored in either order; the length is the same.
  const double s = std::fmin(spline.first_param, spline.last_param);
  const double e = std::fmax(spline.first_param, spline.last_param);
  const int spans = spline.node_count - 1;
  double length = 0;
  // Span i, counted from 1, covers parameters i - 1 to i. For 1.5 to 3 the loop starts at i = 2
  // with the part 0.5 to 1, then takes all of span 3.
  for (int i = std::max(1, static_cast<int>(std::ceil(s))); i <= spans; ++i) {
    const double u0 = std::fmax(0.0, s - i + 1), u1 = std::fmin(1.0, e - i + 1);
    const double* px = &x[3 * (i - 1)];
    const double* py = &y[3 * (i - 1)];
    length += span_length(px, py, u0, u1, get_Zor_epsilon_2d());
    if (static_cast<int>(std::floor(e)) < i) break;
  }
  return length;
}

double contour_length(const Element2D* e) {
  if (!e) return 0.0;
  switch (e->type) {
    case kElemLine:
      return std::hypot(e->end->x - e->start->x, e->end->y - e->start->y);
    case kElemArc: {
      const ArcOf a = Arc(e);
      return arc_length(a.x1, a.y1, a.xm, a.ym, a.x2, a.y2, a.cx, a.cy, a.r);
    }
    case kElemSpline:
      return spline_length(e->geom.spline);
    default:
      return 0.0;
  }
}

int point_at_length(const Element2D* e, double d, double* x, double* y, double* spline_param) {
  if (!e || !e->start) return 0;
  // Whatever happens, the outputs hold a point of the element.
  *x = e->start->x;
  *y = e->start->y;
  const double length = contour_length(e);
  if (e->type == kElemMarker || e->type == kElemCircle || length <= 0) return 0;
  // A distance off the element returns 0, but the outputs hold the nearer end.
  if (d < 0 || d > length) {
    if (d > length) {
      *x = e->end->x;
      *y = e->end->y;
    }
    return 0;
  }
  if (e->type == kElemLine) {
    *x = e->start->x + d / length * (e->end->x - e->start->x);
    *y = e->start->y + d / length * (e->end->y - e->start->y);
    return 1;
  }
  if (e->type == kElemArc) {
    const ArcOf a = Arc(e);
    arc_point_at_length(a.x1, a.y1, a.xm, a.ym, a.x2, a.y2, a.cx, a.cy, a.r, d, x, y);
    return 1;
  }
  std::vector<double> tx, ty;
  const SplineData2D& s = e->geom.spline;
  double param = 0;
  // The search fails when d is not passed before the end, for instance when it equals the whole
  // length; the end point is then given with result 0.
  if (Tables(s, &tx, &ty) &&
      spline_point_at_length(tx.data(), ty.data(), d, &param, x, y, s.first_param, s.last_param,
                             get_Zor_epsilon_2d())) {
    if (spline_param) *spline_param = param;
    return 1;
  }
  *x = e->end->x;
  *y = e->end->y;
  return 0;
}

void points_on_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx,
                   double cy, double r, int n, double* xs, double* ys) {
  if (n < 1) return;
  double a1, a2;
  bool ccw;
  ArcAngles(x1, y1, xm, ym, x2, y2, cx, cy, &a1, &a2, &ccw);
  for (int i = 0; i < n; ++i) {
    // A single point is the start; the division by n - 1 would fail for it.
    const double a = n == 1 ? a1 : a1 + i * (a2 - a1) / (n - 1);
    xs[i] = cx + r * std::cos(a);
    ys[i] = cy + r * std::sin(a);
  }
}

// Spaces n points evenly by length, both ends included, which needs n of at least 2. params
// receives fractions from 0 to 1 for lines and arcs, but spline parameters for splines.
int points_along_element(const Element2D* e, int n, double o1, double o2, double* xs, double* ys,
                         double* params) {
  if (!e || e->type == kElemMarker || e->type == kElemCircle || n < 2) return 0;
  std::vector<double> tx, ty, ps(n, 0.0);
  if (e->type == kElemLine) {
    for (int i = 0; i < n; ++i) {
      ps[i] = static_cast<double>(i) / (n - 1);
      xs[i] = e->start->x + ps[i] * (e->end->x - e->start->x);
      ys[i] = e->start->y + ps[i] * (e->end->y - e->start->y);
    }
  } else if (e->type == kElemArc) {
    const ArcOf a = Arc(e);
    points_on_arc(a.x1, a.y1, a.xm, a.ym, a.x2, a.y2, a.cx, a.cy, a.r, n, xs, ys);
    for (int i = 0; i < n; ++i) ps[i] = static_cast<double>(i) / (n - 1);
  } else {
    const SplineData2D& s = e->geom.spline;
    if (!Tables(s, &tx, &ty)) return 0;
    divide_spline_by_length(tx.data(), ty.data(), spline_length(s), ps.data(), n, s.first_param,
                            s.last_param, get_Zor_epsilon_2d());
    const int last = s.node_count - 2;
    for (int i = 0; i < n; ++i) {
      int span = static_cast<int>(std::floor(ps[i]));
      double t = ps[i] - span;
      // The end parameter of a full spline names a span past the last one, so it is read as the
      // last span's end.
      if (span > last) {
        span = last;
        t = 1.0;
      }
      xs[i] = bezier_value(t, tx[3 * span], tx[3 * span + 1], tx[3 * span + 2], tx[3 * span + 3]);
      ys[i] = bezier_value(t, ty[3 * span], ty[3 * span + 1], ty[3 * span + 2], ty[3 * span + 3]);
    }
  }
  const double step = (o2 - o1) / (n - 1);
  if (!(std::fabs(step) < kZero && std::fabs(o1) < kZero)) {
    for (int i = 0; i < n; ++i) {
      double ux, uy;
      Tangent(e, xs[i], ys[i], ps[i], tx, ty, &ux, &uy);
      // The offset changes evenly from o1 to o2 and is positive to the left of the running
      // direction: 0 to 4 over 5 points gives 0, 1, 2, 3, 4. The tangent is taken first, while the
      // point still lies on the element.
      const double off = o1 + i * step;
      xs[i] -= uy * off;
      ys[i] += ux * off;
    }
  }
  if (params)
    for (int i = 0; i < n; ++i) params[i] = ps[i];
  return 1;
}
