// Rational B-splines converted to cubic Bezier chains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/nurbs_to_bezier.h"

namespace {

// Owns the tables the conversion allocates with malloc. The destructor frees them even when a
// failed ASSERT leaves the test early, and free accepts the null of a refused curve. An object
// must not be copied, or its tables would be freed twice.
struct Tables {
  double* x = nullptr;
  double* y = nullptr;
  double* z = nullptr;
  ~Tables() {
    std::free(x);
    std::free(y);
    std::free(z);
  }
};

// A clamped cubic over [0, 2] with knots 0 0 0 0 1 2 2 2 2.
void SetCubic(double w) {
  // The input is one shared record, so a test has to fill the fields it depends on. This sets them
  // except rightSide.
  NurbsCurveInput& in = nurbs_curve_input();
  // Nine knots for five points of order 4: the count of knots is points plus order.
  in.knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  in.x = {0, 1, 3, 5, 6};
  in.y = {0, 4, -2, 3, 0};
  in.z = {0, 0, 0, 0, 0};
  in.weights.assign(5, w);
  // Equal weights cancel out in the quotient, so the curve is the plain B-spline that Cubic
  // evaluates.
  in.order = 4;
  in.count = 5;
  in.u0 = 0;
  in.u1 = 2;
}

double Cubic(const std::vector<double>& c, double u) {
  const NurbsCurveInput& in = nurbs_curve_input();
  return bspline_value(in.knots.data(), c.data(), in.count, in.order, u, 0);
}

// A cubic with equal weights: one span per knot interval that reproduces
// the curve; the range is clamped to the knots.
TEST(NurbsToBezier, EqualWeightsGiveOneSpanPerKnotInterval) {
  for (double u0 : {0.0, -5.0}) {
    SetCubic(2.0);
    nurbs_curve_input().u0 = u0;
    nurbs_curve_input().u1 = 9.0;
    Tables t;
    // Two spans of three entries and the closing point: 2 * 3 + 1 = 7.
    ASSERT_EQ(nurbs_to_bezier(&t.x, &t.y, &t.z, 1e-6), 7) << u0;
    const std::vector<double> cx = nurbs_curve_input().x, cy = nurbs_curve_input().y;
    for (int span = 0; span < 2; ++span)
      for (double v : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        const double u = span + v;
        // Knot intervals are open on the right, so u = 2 would lie past the last one; it is held
        // just below.
        EXPECT_NEAR(bezier_value(v, t.x[3 * span], t.x[3 * span + 1], t.x[3 * span + 2], t.x[3 * span + 3]),
                    Cubic(cx, std::fmin(u, 2.0 - 1e-12)), 1e-9)
            << span << " " << v;
        EXPECT_NEAR(bezier_value(v, t.y[3 * span], t.y[3 * span + 1], t.y[3 * span + 2], t.y[3 * span + 3]),
                    Cubic(cy, std::fmin(u, 2.0 - 1e-12)), 1e-9);
      }
  }
}

// A quarter circle as a rational quadratic: pieces within the tolerance.
TEST(NurbsToBezier, ARationalQuarterCircleStaysWithinTheTolerance) {
  NurbsCurveInput& in = nurbs_curve_input();
  in.knots = {0, 0, 0, 1, 1, 1};
  in.x = {1, 1, 0};
  in.y = {0, 1, 1};
  in.z = {0, 0, 0};
  // The middle weight is the cosine of 45 degrees, half the arc's angle, which makes the quadratic
  // an exact circle.
  in.weights = {1, std::sqrt(0.5), 1};
  in.order = 3;
  in.count = 3;
  in.u0 = 0;
  in.u1 = 1;
  for (double tol : {1e-2, 1e-5}) {
    Tables t;
    const int n = nurbs_to_bezier(&t.x, &t.y, &t.z, tol);
    ASSERT_GE(n, 4);
    ASSERT_EQ((n - 1) % 3, 0);
    EXPECT_NEAR(t.x[n - 1], 0.0, 1e-12);
    EXPECT_NEAR(t.y[n - 1], 1.0, 1e-12);
    for (int span = 0; span < (n - 1) / 3; ++span)
      for (int k = 0; k <= 10; ++k) {
        const double v = k / 10.0;
        const double x = bezier_value(v, t.x[3 * span], t.x[3 * span + 1], t.x[3 * span + 2], t.x[3 * span + 3]);
        const double y = bezier_value(v, t.y[3 * span], t.y[3 * span + 1], t.y[3 * span + 2], t.y[3 * span + 3]);
        EXPECT_NEAR(std::hypot(x, y), 1.0, 4 * tol) << tol << " " << span << " " << v;
      }
  }
}

TEST(NurbsToBezier, CurvesThatCannotBeEvaluatedGiveNothing) {
  struct Case {
    const char* what;
    int order;
    double weight;
  } cases[] = {{"weights summing to 0", 4, 0.0}, {"order above 20", 21, 1.0}};
  for (const Case& c : cases) {
    SetCubic(c.weight);
    if (c.order > 20) {
      NurbsCurveInput& in = nurbs_curve_input();
      in.order = c.order;
      // Points, knots and weights fit the order of 21 (21 + 21 = 42 knots), so the order itself is
      // what gets refused.
      in.count = 21;
      in.knots.assign(42, 0.0);
      for (int i = 21; i < 42; ++i) in.knots[i] = 1.0;
      in.weights.assign(21, 1.0);
      in.x.assign(21, 0.0);
      in.y.assign(21, 0.0);
      in.z.assign(21, 0.0);
    }
    Tables t;
    EXPECT_EQ(nurbs_to_bezier(&t.x, &t.y, &t.z, 1e-3), 0) << c.what;
    EXPECT_EQ(t.x, nullptr) << c.what;
  }
}

// A parameter on an inner knot belongs to the interval on its right, or
// with the left side mode to the one on its left.
TEST(NurbsToBezier, KnotIntervalsBySide) {
  const double t[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  NurbsCurveInput& in = nurbs_curve_input();
  struct Case {
    int right;
    double x;
    int result, index;
  } cases[] = {{1, 1.0, 0, 4}, {0, 1.0, 0, 3}, {1, 0.0, 0, 3}, {0, 2.0, 0, 4},
               {1, 2.0, 1, 8}, {1, -1.0, -1, 0}, {0, 0.0, -1, 0}, {1, 0.5, 0, 3}};
  for (const Case& c : cases) {
    // The result is 0 inside the knots, -1 before them and 1 past them. For x = 1, which is knot
    // 4, the right side gives interval 4 and the left side 3. The end knots follow the side too: 2
    // is past the end from the right but in interval 4 from the left.
    in.rightSide = c.right;
    int index = -7;
    EXPECT_EQ(knot_interval(t, 9, c.x, &index), c.result) << c.right << " " << c.x;
    EXPECT_EQ(index, c.index) << c.right << " " << c.x;
  }
  // SetCubic doesn't touch this field, so the value has to be put back for other users of the
  // shared record.
  in.rightSide = 1;
}

}  // namespace
