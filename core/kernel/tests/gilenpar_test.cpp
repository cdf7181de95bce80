// Arc-length parametrisation of curves with several smooth spans.
#include "kernel/gilenpar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bezier_fixture.h"
#include "kernel/gicombez.h"
#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::expect_point;
using kernel_test::make_bez;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

void wavy_curve(giCompBez& c) {
  c.append(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  c.append(make_bez(Vector3(3, 0, 0), Vector3(4, -2, 0), Vector3(6, -1, 1), Vector3(7, 0, 1)));
  c.append(make_bez(Vector3(7, 0, 1), Vector3(8, 1, 1), Vector3(9, 1, 1), Vector3(10, 0, 0)));
}

TEST(giArcLenParamCurve, UnitModeMeasuresFractionsOfTheLength) {
  take_checks();
  giCompBez c(1);
  wavy_curve(c);
  const double tol = 1e-6;
  giArcLenParamCurve a(c, 0.0, 3.0, tol, 1);
  double L = c.length(tol);
  EXPECT_NEAR(a.length(tol), L, 1e-6);
  EXPECT_DOUBLE_EQ(a.arc_length(0.25, 0.75, tol), 0.5 * a.length(tol));
  EXPECT_EQ(a.len2param(0.9, 0.5 * a.length(tol), tol), 1.0);
  EXPECT_EQ(a.param(1.0), 3.0);
  EXPECT_EQ(a.param(0.0), 0.0);
  expect_point(a.value(1.0), 10, 0, 0);
  // Breaks map exactly; inside a span the parameter is read off linearly
  // from the proxy length, so it follows the arc length only roughly.
  double prev = -1.0;
  for (double s : {0.1, 0.37, 0.5, 0.82, 0.99}) {
    double t = a.param(s);
    EXPECT_GT(t, prev) << s;
    prev = t;
    EXPECT_NEAR(c.arc_length(0.0, t, tol), s * L, 0.01 * L) << s;
  }
  EXPECT_EQ(take_checks(), Texts{});
}

// The parametrisation measures with the tolerance it is given: its length
// is the curve's to that tolerance (the parabola x = 3t, y = 6t(1 - t) as
// a Bezier span is 3/4 (2 sqrt 5 + asinh 2) long), and so is the arc
// length at the quarter points its fit passes through.
TEST(giArcLenParamCurve, LengthsMeetTheToleranceGiven) {
  take_checks();
  giCompBez c(1);
  c.append(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  const double exact = 0.75 * (2 * std::sqrt(5.0) + std::asinh(2.0));
  for (double tol : {1e-4, 1e-7, 1e-9}) {
    giArcLenParamCurve a(c, 0.0, 1.0, tol, 0);
    EXPECT_NEAR(a.length(tol), exact, tol) << tol;
    EXPECT_NEAR(a.u_end(), exact, tol) << tol;
    giArcLenParamCurve unit(c, 0.0, 1.0, tol, 1);
    EXPECT_NEAR(unit.arc_length(0.0, 1.0, tol), exact, tol) << tol;
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giArcLenParamCurve, LengthModeOnAStraightSpanIsLinear) {
  take_checks();
  giCompBez c(1);
  c.append(make_bez(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
  giArcLenParamCurve a(c, 0.0, 1.0, 1e-9, 0);
  EXPECT_EQ(a.num_breaks(), 2);
  EXPECT_EQ(a.num_knots(), 2);
  EXPECT_NEAR(a.u_end(), 3.0, 1e-12);
  EXPECT_NEAR(a.param(1.5), 0.5, 1e-12);
  expect_point(a.value(1.5), 1.5, 0, 0, 1e-9);
  giCurve* copy = a.clone();
  expect_point(copy->value(2.0), 2, 0, 0, 1e-9);
  delete copy;
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giArcLenParamCurve, DerivativesAreThoseOfTheHeldCurve) {
  // Not chain-ruled by dt/ds: callers take directions from them only.
  take_checks();
  giCompBez c(1);
  wavy_curve(c);
  giArcLenParamCurve a(c, 0.0, 3.0, 1e-7, 1);
  for (double s : {0.2, 0.6}) {
    Vector3 d = a.deriv1(s), h = c.deriv1(a.param(s));
    expect_point(d, h.x(), h.y(), h.z(), 0.0);
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giArcLenParamCurve, SpanBoundsAndRangeReports) {
  take_checks();
  giCompBez c(1);
  wavy_curve(c);
  giArcLenParamCurve a(c, 0.0, 3.0, 1e-7, 0);
  double l1 = c.arc_length(0.0, 1.0, 1e-7);
  EXPECT_NEAR(a.piece_end(0.1), l1, 1e-6);
  EXPECT_EQ(a.piece_start(0.1), 0.0);
  EXPECT_EQ(take_checks(), Texts{});
  a.value(a.u_end() + 1.0);
  Texts got = take_checks();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "invalid argument | param not within range");
}

}  // namespace
