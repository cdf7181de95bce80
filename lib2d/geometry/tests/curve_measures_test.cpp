// Lengths and points along drawing elements, and the curve fitting
// numerics under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/curve_fitting.h"
#include "lib2d/detail.h"
#include "lib2d/element_measures.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An element with its own end points. The element points into the same object, so an Elem must
// stay where it was built: a copy would still refer to the points of the first one.
struct Elem {
  DetailPoint a{}, b{};
  Element2D e{};
  std::vector<SplineNode2D> nodes;
  Elem(int type, double x1, double y1, double x2, double y2) {
    a.x = x1, a.y = y1, b.x = x2, b.y = y2;
    e.type = type;
    e.start = &a;
    e.end = &b;
  }
};

TEST(ElementMeasures, ArcLengthsInBothSenses) {
  struct Case {
    // Start, a point on the way and end, on the unit circle about the origin. The middle point
    // decides the sense: from (1, 0) through (-1, 0) to (0, -1) the arc turns counter-clockwise by
    // 270 degrees, 1.5 pi.
    double x1, y1, xm, ym, x2, y2, expected;
  } cases[] = {
      {1, 0, 0, 1, -1, 0, kPi},           // counter-clockwise half
      {1, 0, 0, -1, -1, 0, kPi},          // clockwise half
      {1, 0, -1, 0, 0, -1, 1.5 * kPi},    // three quarters
      {0, 1, 1, 0, -1, 0, 1.5 * kPi},     // three quarters, clockwise
      {1, 0, 2, 0, 3, 0, 0.0},            // collinear points
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(arc_length(c.x1, c.y1, c.xm, c.ym, c.x2, c.y2, 0, 0, 1), c.expected, 1e-12)
        << c.xm << " " << c.ym;
    // Collinear points give length 0, which leaves no arc to place points on.
    if (c.expected == 0.0) continue;
    double x, y;
    arc_point_at_length(c.x1, c.y1, c.xm, c.ym, c.x2, c.y2, 0, 0, 1, 0.0, &x, &y);
    EXPECT_NEAR(x, c.x1, 1e-12);
    EXPECT_NEAR(y, c.y1, 1e-12);
    // The full length must lead to the end point, just as length 0 leads to the start.
    arc_point_at_length(c.x1, c.y1, c.xm, c.ym, c.x2, c.y2, 0, 0, 1, c.expected, &x, &y);
    EXPECT_NEAR(x, c.x2, 1e-12);
    EXPECT_NEAR(y, c.y2, 1e-12);
    double xs[2], ys[2];
    // With a count of two, the points are the two ends of the arc.
    points_on_arc(c.x1, c.y1, c.xm, c.ym, c.x2, c.y2, 0, 0, 1, 2, xs, ys);
    EXPECT_NEAR(xs[1], c.x2, 1e-12);
    EXPECT_NEAR(ys[0], c.y1, 1e-12);
  }
}

TEST(ElementMeasures, PointsAlongALineShiftedToTheLeft) {
  Elem line(kElemLine, 0, 0, 10, 0);
  double xs[3], ys[3], ps[3];
  // The shift grows evenly from 0 at the start to 2 at the end, so the middle point lies 1 to the
  // left; for a line running along +x, left is +y.
  ASSERT_EQ(points_along_element(&line.e, 3, 0, 2, xs, ys, ps), 1);
  EXPECT_EQ(std::vector<double>(xs, xs + 3), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(std::vector<double>(ys, ys + 3), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ps[1], 0.5);
  EXPECT_DOUBLE_EQ(contour_length(&line.e), 10.0);
}

// A point at a length the element does not have is refused, but the
// outputs still hold a point of the element.
TEST(ElementMeasures, PointAtLengthAlwaysWritesItsOutputs) {
  Elem line(kElemLine, 0, 0, 10, 0);
  Elem circle(kElemCircle, 3, 4, 3, 4);
  // With radius 2 no point of the circle itself is (3, 4), so the expected output can't be
  // mistaken for a point on the rim.
  circle.e.geom.radius = 2;
  struct Case {
    const Element2D* e;
    double d;
    int result;
    double x, y;
  } cases[] = {{&line.e, 4, 1, 4, 0}, {&line.e, 12, 0, 10, 0}, {&line.e, -1, 0, 0, 0},
               {&circle.e, 1, 0, 3, 4}};
  for (const Case& c : cases) {
    // No case expects -99, so an output left unwritten would show. Length 12 on the line of 10
    // gives its end, and length -1 gives its start.
    double x = -99, y = -99;
    EXPECT_EQ(point_at_length(c.e, c.d, &x, &y), c.result) << c.d;
    EXPECT_EQ(x, c.x) << c.d;
    EXPECT_EQ(y, c.y) << c.d;
  }
  EXPECT_EQ(contour_length(&circle.e), 0.0);
}

TEST(CurveFitting, LengthsOnSpansAndSplines) {
  // A straight span with evenly spaced control points: its chord.
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 1, 2, 3};
  EXPECT_NEAR(span_length(x, y, 0, 1, 1e-6), 3 * std::sqrt(2.0), 1e-9);
  // A quarter circle as one span: within the fit's accuracy of pi / 2.
  const double k = 0.5522847498;
  const double qx[4] = {1, 1, k, 0}, qy[4] = {0, k, 1, 1};
  EXPECT_NEAR(span_length(qx, qy, 0, 1, 1e-8), kPi / 2, 1e-3);
  double params[5];
  // Two parameters are just the ends of the range; five cut the span into four equal lengths. On
  // this evenly spaced straight span length grows in step with the parameter, so the cuts fall at
  // 0.25, 0.5 and 0.75.
  divide_spline_by_length(x, y, 3 * std::sqrt(2.0), params, 2, 0, 1, 1e-6);
  EXPECT_EQ(params[0], 0.0);
  EXPECT_EQ(params[1], 1.0);
  divide_spline_by_length(x, y, 3 * std::sqrt(2.0), params, 5, 0, 1, 1e-6);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(params[i], i * 0.25, 1e-6) << i;
  double t = -1, px = -1, py = -1;
  // The length is a third of the whole 3 * sqrt(2), so t is 1/3 and the point is (1, 1).
  ASSERT_EQ(spline_point_at_length(x, y, std::sqrt(2.0), &t, &px, &py, 0, 1, 1e-6), 1);
  EXPECT_NEAR(px, 1.0, 1e-6);
  EXPECT_NEAR(t, 1.0 / 3, 1e-6);
  // Length 10 is more than the span's 4.24, so it is refused.
  EXPECT_EQ(spline_point_at_length(x, y, 10.0, &t, &px, &py, 0, 1, 1e-6), 0);
}

TEST(CurveFitting, PointsOnACircleFitWithinTheTolerance) {
  std::vector<double> x, y;
  // Half a circle of radius 10 in steps of 4.5 degrees, 41 points.
  for (int i = 0; i <= 40; ++i) {
    x.push_back(10 * std::cos(i * kPi / 40));
    y.push_back(10 * std::sin(i * kPi / 40));
  }
  // Holds the number of points on the way in and the number of spans on the way out; the tables
  // then have 3 * count + 1 entries.
  int count = static_cast<int>(x.size());
  double* cx = nullptr;
  double* cy = nullptr;
  ASSERT_EQ(fit_bezier_spline(x.data(), y.data(), &count, 0.01, &cx, &cy), 1);
  ASSERT_GE(count, 1);
  // A span for each pair of neighbouring points would give 40, so a count under 20 shows that
  // points are fitted together.
  EXPECT_LT(count, 20);
  EXPECT_EQ(cx[0], 10.0);
  EXPECT_NEAR(cx[3 * count], -10.0, 1e-12);
  for (int k = 0; k < count; ++k)
    for (int j = 0; j <= 8; ++j) {
      const double t = j / 8.0;
      const double bx = bezier_value(t, cx[3 * k], cx[3 * k + 1], cx[3 * k + 2], cx[3 * k + 3]);
      const double by = bezier_value(t, cy[3 * k], cy[3 * k + 1], cy[3 * k + 2], cy[3 * k + 3]);
      // The samples also fall between the given points, where the curve is held less tightly than
      // the fit's 0.01.
      EXPECT_NEAR(std::hypot(bx, by), 10.0, 0.05) << k << " " << t;
    }
  // The fit hands over its tables, and the caller releases them with free.
  std::free(cx);
  std::free(cy);
}

// Three collinear points: the tangent lengths are 0.4 of the chord; a
// repeated point is dropped, not divided by.
TEST(CurveFitting, CollinearAndRepeatedPoints) {
  const double x[4] = {0, 5, 5, 10}, y[4] = {0, 0, 0, 0};
  int count = 4;
  double* cx = nullptr;
  double* cy = nullptr;
  ASSERT_EQ(fit_bezier_spline(x, y, &count, 0.01, &cx, &cy), 1);
  ASSERT_EQ(count, 1);
  // The chord is 10 long, so the inner controls lie 4 from either end, at 4 and 6.
  EXPECT_EQ(std::vector<double>(cx, cx + 4), (std::vector<double>{0, 4, 6, 10}));
  EXPECT_EQ(std::vector<double>(cy, cy + 4), (std::vector<double>{0, 0, 0, 0}));
  std::free(cx);
  std::free(cy);
  const double same[3] = {1, 1, 1};
  count = 3;
  // Three equal points leave no chord to fit. cx still holds the address freed above, so the null
  // below shows that the failing call resets it.
  EXPECT_EQ(fit_bezier_spline(same, same, &count, 0.01, &cx, &cy), 0);
  EXPECT_EQ(cx, nullptr);
}

// Out of memory is a failure, shown as error 201, with no tables.
TEST(CurveFitting, OutOfMemoryFails) {
  plat::ui::reset();
  const double x[3] = {0, 5, 10}, y[3] = {0, 1, 0};
  for (long n : {0L, 1L}) {
    int count = 3;
    double* cx = nullptr;
    double* cy = nullptr;
    // The two values of n make the failure start at different points of the fit.
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    const int result = fit_bezier_spline(x, y, &count, 0.01, &cx, &cy);
    // Stopped before the checks, so that they run with allocation working again.
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(result, 0) << n;
    EXPECT_EQ(cx, nullptr) << n;
    // Shows that an allocation really failed, since the result 0 could have other causes.
    EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
  }
  EXPECT_TRUE(error_was_shown(201));
}

TEST(CurveFitting, FlatSpansAreStraightenedAndTheExtensionContinuesTheSpan) {
  SplineNode2D n[3] = {};
  // The fields after the link are the node, its incoming control and its outgoing control. The
  // first span has controls 1e-7 off its chord along y = 0; the second is truly curved.
  n[0] = {&n[1], 0, 0, 0, 0, 3, 1e-7};
  n[1] = {&n[2], 10, 0, 7, -1e-7, 12, 3};
  n[2] = {nullptr, 20, 5, 16, 5, 20, 5};
  SplineData2D s{0, 2, 3, n};
  straighten_flat_spans(&s);
  EXPECT_NEAR(n[0].out_x, 3.0, 1e-12);
  EXPECT_NEAR(n[1].in_x, 7.0, 1e-12);
  EXPECT_EQ(n[0].out_y, 0.0);
  EXPECT_EQ(n[1].in_y, 0.0);
  EXPECT_EQ(n[1].out_y, 3.0);  // the curved span stays
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 0, 0, 0};
  double ox[4], oy[4];
  // The extension starts at the span's end, x = 3, and goes on for 3 in the same direction, to x =
  // 6.
  extension_span(x, y, 3.0, ox, oy);
  EXPECT_EQ(ox[0], 3.0);
  EXPECT_NEAR(ox[3], 6.0, 1e-9);
  for (double v : oy) EXPECT_NEAR(v, 0.0, 1e-12);
}

}  // namespace
