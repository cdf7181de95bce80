// Values, ranges, nearest and farthest points and tangent directions of
// cubic Bezier segments.
#include "lib2d/bezier_numerics.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "lib2d/detail.h"

namespace {

// Measures cubic Bezier segments and flattens splines into point tables. Nearest and farthest
// points come from the roots of the derivative of the squared distance, found per segment and then
// compared along the spline. The tables put segment k at index 3k, with its end shared by segment
// k + 1, and a spline parameter is the segment index plus the local t.
constexpr double kEps = 1.1920929e-7;

// Squared distance from (px, py) to the segment point at t.
double distance2_at(double px, double py, const double x[4], const double y[4], double t) {
  const double dx = bezier_value(t, x[0], x[1], x[2], x[3]) - px;
  const double dy = bezier_value(t, y[0], y[1], y[2], y[3]) - py;
  return dx * dx + dy * dy;
}

// Adds the coefficients of (B(t) - p) . B'(t) of one coordinate, highest
// power first, to poly[0..5].
void add_distance_derivative(double p, const double c[4], double poly[6]) {
  // Power form of the segment with the point moved to the origin: c0 + c1 t + c2 t^2 + c3 t^3.
  // Multiplying it by its own derivative gives the six sums below; calling this once for x and
  // once for y adds up the dot product.
  const double c0 = c[0] - p;
  const double c1 = 3 * (c[1] - c[0]);
  const double c2 = 3 * (c[2] - c[1]) - 3 * (c[1] - c[0]);
  const double c3 = c[3] - c[0] - 3 * (c[2] - c[1]);
  poly[0] += 3 * c3 * c3;
  poly[1] += 5 * c3 * c2;
  poly[2] += 2 * c2 * c2 + 4 * c1 * c3;
  poly[3] += 3 * (c1 * c2 + c3 * c0);
  poly[4] += c1 * c1 + 2 * c2 * c0;
  poly[5] += c1 * c0;
}

}  // namespace

double bezier_value(double t, double p0, double p1, double p2, double p3) {
  const double s = 1 - t;
  // The four Bernstein terms regrouped to save multiplications. The ends come out exactly: t = 0
  // gives p0 and t = 1 gives p3.
  return s * s * (p0 + t * (3 * p1 - p0)) + t * t * (p3 + s * (3 * p2 - p3));
}

double bezier_value_deriv(double t, double p0, double p1, double p2, double p3, double* derivative) {
  const double s = 1 - t;
  *derivative = 3 * (s * (1 - 3 * t) * p1 + t * (2 - 3 * t) * p2 - s * s * p0 + t * t * p3);
  return bezier_value(t, p0, p1, p2, p3);
}

// Only widens the range, so the caller must set min and max beforehand. The two tests are
// independent, which lets an inverted start range take its first value into both.
void extend_range3(double* min, double a, double b, double c, double* max) {
  for (double v : {a, b, c}) {
    if (v < *min) *min = v;
    if (v > *max) *max = v;
  }
}

void extend_range4(double* min, double a, double b, double c, double d, double* max) {
  extend_range3(min, a, b, c, max);
  if (d < *min) *min = d;
  if (d > *max) *max = d;
}

int range_position(double lo, double x, double hi) {
  if (x > hi) return 1;
  if (x < lo) return -1;
  return 0;
}

void bezier_nearest_farthest(double px, double py, const double x[4], const double y[4],
                             double t_from, double t_to, double* nearest2, double* farthest2,
                             double* t_nearest, double* t_farthest) {
  double poly[6] = {0, 0, 0, 0, 0, 0};
  add_distance_derivative(px, x, poly);
  add_distance_derivative(py, y, poly);
  double roots[6];
  // The distance can only be extreme where its derivative is zero or at an end of the interval, so
  // five roots and two ends are all the candidates.
  int count = poly_roots_in_interval(poly, 5, t_from, t_to, roots);
  if (count < 0) count = 0;  // without roots the interval ends remain the candidates

  double best = distance2_at(px, py, x, y, t_from);
  double worst = best;
  double t_best = t_from, t_worst = t_from;
  auto consider = [&](double t) {
    const double d = distance2_at(px, py, x, y, t);
    // Strict comparisons: on a tie the earlier candidate stays, beginning with t_from.
    if (d < best) best = d, t_best = t;
    if (d > worst) worst = d, t_worst = t;
  };
  consider(t_to);
  for (int i = 0; i < count; ++i) consider(roots[i]);
  *nearest2 = best;
  *farthest2 = worst;
  *t_nearest = t_best;
  *t_farthest = t_worst;
}

extern "C" void dlnbez(double px, double py, const double x[4], const double y[4], double t_from,
                       double t_to, double* nearest, double* farthest, double* t_nearest,
                       double* t_farthest) {
  double n2 = 0, f2 = 0;
  bezier_nearest_farthest(px, py, x, y, t_from, t_to, &n2, &f2, t_nearest, t_farthest);
  *nearest = std::sqrt(n2);
  *farthest = std::sqrt(f2);
}

void spline_nearest_farthest(const double* px, const double* py, const double* xt, const double* yt,
                             const double* s_from, const double* s_to, double* nearest,
                             double* farthest, double* s_nearest, double* s_farthest) {
  double lo = *s_from, hi = *s_to;
  if (lo > hi) std::swap(lo, hi);
  // Segment index and local parameter; a joint belongs to the earlier segment.
  auto split = [](double s, int* k, double* u) {
    *k = static_cast<int>(std::floor(s));
    *u = s - *k;
    // 2.25 becomes segment 2 at 0.25, but 2.0 becomes segment 1 at 1.0. At the end of a spline
    // this keeps the lookup from reading past the last segment. Parameter 0 has no earlier segment
    // and stays in segment 0.
    if (*u < kEps && *k > 0) {
      --*k;
      *u = 1.0;
    }
  };
  int k_lo, k_hi;
  double u_lo, u_hi;
  split(lo, &k_lo, &u_lo);
  split(hi, &k_hi, &u_hi);

  const double* x0 = xt + 3 * k_lo;
  const double* y0 = yt + 3 * k_lo;
  const double dx = bezier_value(u_lo, x0[0], x0[1], x0[2], x0[3]) - *px;
  const double dy = bezier_value(u_lo, y0[0], y0[1], y0[2], y0[3]) - *py;
  double best = dx * dx + dy * dy, worst = best;
  double s_best = lo, s_worst = lo;
  for (int k = k_lo; k <= k_hi; ++k) {
    // Only the first and last segments are cut. A range that begins on a joint first visits the
    // end of the earlier segment as a single point, which does no harm.
    const double from = k == k_lo ? u_lo : 0.0;
    const double to = k == k_hi ? u_hi : 1.0;
    double n2, f2, tn, tf;
    bezier_nearest_farthest(*px, *py, xt + 3 * k, yt + 3 * k, from, to, &n2, &f2, &tn, &tf);
    if (n2 < best) best = n2, s_best = k + tn;
    if (f2 > worst) worst = f2, s_worst = k + tf;
  }
  *nearest = std::sqrt(best);
  *farthest = std::sqrt(worst);
  *s_nearest = s_best;
  *s_farthest = s_worst;
}

// Solves A t^2 + 2 B t + C = 0; note that B is half the middle coefficient. A = 1, B = -1.5, C = 2
// gives D = 0.25 and the roots 1 and 2. Roots inside [a, b] are returned in rising order, and r1
// and r2 stay untouched when there is no root for them.
int quadratic_roots_in_interval(double A, double B, double C, double a, double b, double* r1,
                                double* r2) {
  double roots[2];
  int n = 0;
  if (std::fabs(A) >= kEps) {
    const double D = B * B - A * C;
    constexpr double kDiscEps = 1.4210854715202004e-14;  // 2^-46
    if (D < -kDiscEps) return 0;
    // A discriminant within 2^-46 of zero counts as a double root and is reported once.
    if (D >= kDiscEps) {
      const double q = std::sqrt(D);
      roots[n++] = (-B - q) / A;
      roots[n++] = (q - B) / A;
    } else {
      roots[n++] = -B / A;
    }
  } else if (std::fabs(B) >= kEps) {
    roots[n++] = -C / (2 * B);
  } else {
    return 0;
  }
  int kept = 0;
  double out[2];
  for (int i = 0; i < n; ++i)
    if (roots[i] >= a && roots[i] <= b) out[kept++] = roots[i];
  // A negative A yields the larger root first.
  if (kept == 2 && out[0] > out[1]) std::swap(out[0], out[1]);
  if (kept > 0) *r1 = out[0];
  if (kept > 1) *r2 = out[1];
  return kept;
}

int bezier_tangent_parallel(double x0, double x1, double y0, double y1, const double sx[4],
                            const double sy[4], double t_lo, double t_hi, double* t1, double* t2) {
  *t1 = 0;
  *t2 = 0;
  const double Dx = x1 - x0, Dy = y1 - y0;
  const double ax = sx[1] - sx[0], bx = sx[2] - sx[1], cx = sx[3] - sx[2];
  const double ay = sy[1] - sy[0], by = sy[2] - sy[1], cy = sy[3] - sy[2];
  // The tangent is a third of B'(t) = a + 2 (b - a) t + (a - 2b + c) t^2 in the control
  // differences, and its cross product with the direction (Dx, Dy) must vanish. The middle
  // argument is the half coefficient the solver expects.
  return quadratic_roots_in_interval(Dy * (cx - 2 * bx + ax) - Dx * (cy - 2 * by + ay),
                                     Dy * (bx - ax) - Dx * (by - ay), Dy * ax - Dx * ay, t_lo,
                                     t_hi, t1, t2);
}

// Returns false when the list is shorter than node_count; the tables are then only partly filled.
// Both tables need room for 3 * node_count values, as the last node's outgoing control is written
// too.
bool spline_tables(const SplineData2D& spline, double* x, double* y) {
  const SplineNode2D* n = spline.nodes;
  for (int i = 0; i < spline.node_count; ++i, n = n->next) {
    if (!n) return false;
    x[3 * i] = n->x, y[3 * i] = n->y;
    x[3 * i + 1] = n->out_x, y[3 * i + 1] = n->out_y;
    if (n->next) x[3 * i + 2] = n->next->in_x, y[3 * i + 2] = n->next->in_y;
  }
  return true;
}

void GetSplineBezierPoints(const SplineData2D& s, double* x, double* y, int reversed) {
  const int n = s.node_count;
  const SplineNode2D* node = s.nodes;
  for (int i = 0; i < n && node; ++i, node = node->next) {
    // Reversed, node i lands at n - 1 - i with its controls exchanged.
    const int k = reversed ? n - 1 - i : i;
    x[3 * k] = node->x, y[3 * k] = node->y;
    x[3 * k + 1] = reversed ? node->in_x : node->out_x;
    y[3 * k + 1] = reversed ? node->in_y : node->out_y;
    if (reversed) {
      // Walking backwards, the outgoing control of a node becomes the incoming one of the segment
      // before it. With 3 nodes, node 0 lands at index 6 and its outgoing control at index 5.
      if (k > 0) x[3 * (k - 1) + 2] = node->out_x, y[3 * (k - 1) + 2] = node->out_y;
    } else if (node->next) {
      x[3 * k + 2] = node->next->in_x, y[3 * k + 2] = node->next->in_y;
    }
  }
}
