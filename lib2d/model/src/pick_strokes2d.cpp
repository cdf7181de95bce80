// Picking of Bezier strokes: the nearest point of a segment, and of a
// spline segment by segment with box rejection, on the pick state.
#include <cmath>
#include <utility>

#include "lib2d/curve_hooks2d.h"
#include "lib2d/detail.h"
#include "lib2d/pick_measures2d.h"
#include "lib2d/pick_state2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;

double cubic(double t, const double p[4]) {
  const double s = 1 - t;
  return s * s * s * p[0] + 3 * s * s * t * p[1] + 3 * s * t * t * p[2] + t * t * t * p[3];
}

// All four control points beyond one side of the square of half-width d
// about the locator.
bool beyond_square(const double x[4], const double y[4], double d) {
  const PickState2D& s = pick_state2d();
  int right = 0, left = 0, above = 0, below = 0;
  for (int i = 0; i < 4; ++i) {
    right += x[i] > s.locator_x + d;
    left += x[i] < s.locator_x - d;
    above += y[i] > s.locator_y + d;
    below += y[i] < s.locator_y - d;
  }
  return right == 4 || left == 4 || above == 4 || below == 4;
}

// Lowers the nearest distance by the piece [t0, t1] of the segment; the
// nearest parameter becomes base + the local parameter. 1 when it did.
int test_piece(const double x[4], const double y[4], double t0, double t1, double base) {
  PickState2D& s = pick_state2d();
  auto f = curve_hooks2d().bezier_nearest_farthest;
  if (!f || beyond_square(x, y, s.nearest)) return 0;
  double n2, f2, tn, tf;
  f(s.locator_x, s.locator_y, x, y, t0, t1, &n2, &f2, &tn, &tf);
  if (!(n2 < s.nearest * s.nearest - kEps)) return 0;
  s.nearest = std::sqrt(std::fmax(n2, 0.0));
  s.nearest_x = cubic(tn, x);
  s.nearest_y = cubic(tn, y);
  s.nearest_t = base + tn;
  return 1;
}

}  // namespace

void pick_bezier_distance(const double x[4], const double y[4]) { test_piece(x, y, 0, 1, 0); }

void pick_spline_distance(const SplineData2D& spline) {
  double t0 = spline.first_param, t1 = spline.last_param;
  if (t0 > t1) std::swap(t0, t1);
  const SplineNode2D* a = spline.nodes;
  int i = 1;
  for (; a && a->next && i < t0; a = a->next) ++i;
  const int last = static_cast<int>(std::trunc(t1)) + 1;
  for (; a && a->next; a = a->next, ++i) {
    const SplineNode2D* b = a->next;
    const double x[4] = {a->x, a->out_x, b->in_x, b->x}, y[4] = {a->y, a->out_y, b->in_y, b->y};
    const double lo = std::fmax(t0 - i + 1, 0.0), hi = std::fmin(t1 - i + 1, 1.0);
    if (lo <= hi) test_piece(x, y, lo, hi, i - 1);
    if (pick_state2d().nearest < kEps || i >= last) break;
  }
}
