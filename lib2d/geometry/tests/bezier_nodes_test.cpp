/*
 * Checks the conversion of arcs, conics, involutes, spirals and ellipses to cubic Bezier control
 * points, and the handles of a spline through given nodes. The arc tests pass in their own node
 * array, while the analytic curve tests receive allocated coordinate arrays and free them after a
 * successful fit. Such an array holds 3k + 1 values for k segments, because neighbouring segments
 * share an end point. Accuracy is judged by evaluating segments with bezier_value and putting the
 * points into the equation of the true curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ArcCase {
  double degrees;
  int segments;
};

class ArcSegments : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcSegments, OneSegmentPerThirtyDegreesAfterTheAllowance) {
  const double a = GetParam().degrees * kPi / 180;
  SplineData2D s{};
  // Room for a full circle: 12 segments need 13 nodes.
  SplineNode2D nodes[13];
  arc_to_bezier(10, 0, 10 * std::cos(a / 2), 10 * std::sin(a / 2), 10 * std::cos(a), 10 * std::sin(a), &s, nodes);
  EXPECT_EQ(s.node_count, GetParam().segments + 1);
  EXPECT_EQ(s.last_param, GetParam().segments);
  // Every node lies on the circle and every segment's middle close to it.
  for (int i = 0; i < s.node_count; ++i) EXPECT_NEAR(std::hypot(nodes[i].x, nodes[i].y), 10, 1e-9);
  for (int i = 0; i + 1 < s.node_count; ++i) {
    const double mx = bezier_value(0.5, nodes[i].x, nodes[i].out_x, nodes[i + 1].in_x, nodes[i + 1].x);
    const double my = bezier_value(0.5, nodes[i].y, nodes[i].out_y, nodes[i + 1].in_y, nodes[i + 1].y);
    EXPECT_NEAR(std::hypot(mx, my), 10, 1e-3);
  }
}

// The 30.5 degree case pins the allowance: a little over 30 degrees still gives one segment. The
// 0.2 degree case shows that a tiny arc gets one as well.
INSTANTIATE_TEST_SUITE_P(Table, ArcSegments,
                         ::testing::Values(ArcCase{90, 3}, ArcCase{30, 1}, ArcCase{30.5, 1},
                                           ArcCase{180, 6}, ArcCase{0.2, 1}));

TEST(ArcToBezier, FullCircleHasTwelveSegments) {
  SplineData2D s{};
  SplineNode2D nodes[13];
  // Start and end coincide, and the middle point lies opposite them, which makes this a whole
  // turn.
  arc_to_bezier(10, 0, -10, 0, 10, 0, &s, nodes);
  EXPECT_EQ(s.node_count, 13);
  EXPECT_EQ(nodes[12].x, 10);
  EXPECT_EQ(nodes[12].next, nullptr);
}

TEST(ArcToBezier, SemicircleMiddleNodeOnTheSecondPointsSide) {
  SplineData2D s{};
  SplineNode2D nodes[13];
  // The ends alone fit two semicircles; the second point selects the lower one. Six segments of 30
  // degrees put node 3 at the quarter turn, (0, -10).
  arc_to_bezier(10, 0, 0, -10, -10, 0, &s, nodes);
  ASSERT_EQ(s.node_count, 7);
  EXPECT_NEAR(nodes[3].x, 0, 1e-9);
  EXPECT_NEAR(nodes[3].y, -10, 1e-9);
}

TEST(ArcToBezier, CollinearPointsGiveOneStraightSegment) {
  SplineData2D s{};
  SplineNode2D nodes[13];
  arc_to_bezier(0, 0, 5, 0, 10, 0, &s, nodes);
  ASSERT_EQ(s.node_count, 2);
  // The handles of a straight segment sit at 0.3 and 0.7 of its length, not at thirds.
  EXPECT_DOUBLE_EQ(nodes[0].out_x, 3);
  EXPECT_DOUBLE_EQ(nodes[1].in_x, 7);
}

TEST(AnalyticCurves, ParabolaByThreePointsIsOneSegment) {
  double *x, *y;
  const int n = conic3p_to_bezier(0, 0, 10, 0, 5, 5, 0.5, 0.01, &x, &y);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(x[0], 0, 1e-9);
  EXPECT_NEAR(y[0], 0, 1e-9);
  EXPECT_NEAR(x[3], 10, 1e-9);
  EXPECT_NEAR(y[3], 0, 1e-9);
  // The shoulder point (0.5 of the way to P1 from the chord's middle).
  EXPECT_NEAR(bezier_value(0.5, y[0], y[1], y[2], y[3]), 2.5, 1e-9);
  std::free(x);
  std::free(y);
}

TEST(AnalyticCurves, EllipseAndHyperbolaConicsPassThroughTheirEnds) {
  // A ratio below 0.5 gives an ellipse and one above it a hyperbola; 0.5 is the parabola tested
  // above.
  for (double rho : {0.3, 0.7}) {
    double *x, *y;
    const int n = conic3p_to_bezier(0, 0, 10, 0, 5, 5, rho, 0.001, &x, &y);
    ASSERT_GT(n, 4) << rho;
    EXPECT_EQ((n - 1) % 3, 0);
    EXPECT_NEAR(x[0], 0, 1e-6);
    EXPECT_NEAR(y[0], 0, 1e-6);
    EXPECT_NEAR(x[n - 1], 10, 1e-6);
    EXPECT_NEAR(y[n - 1], 0, 1e-6);
    std::free(x);
    std::free(y);
  }
}

TEST(AnalyticCurves, InvoluteAcrossTheCuspJoinsTwoFits) {
  double *x1, *y1, *x2, *y2, *x, *y;
  // fit_analytic_curve takes no curve arguments, so the curve has to be set before the two fits.
  set_analytic_curve(kCurveInvolute, 0, 0, 5, 0, 0);
  const int a = fit_analytic_curve(&x1, &y1, -1, 0, 0.001);
  const int b = fit_analytic_curve(&x2, &y2, 0, 1, 0.001);
  const int n = involute_to_bezier(0, 0, 5, 0, -1, 1, 0.001, &x, &y);
  // The point at parameter 0 ends the first fit and starts the second but is stored once, hence
  // the - 1.
  EXPECT_EQ(n, a + b - 1);
  EXPECT_DOUBLE_EQ(x[a - 1], x2[0]);
  for (double* p : {x1, y1, x2, y2, x, y}) std::free(p);
}

TEST(AnalyticCurves, EllipseFitStaysWithinTolerance) {
  double *x, *y;
  const double tol = 0.001;
  const int n = ellipse_to_bezier(1, 2, 20, 10, 0, 0, 2 * kPi, tol, &x, &y);
  ASSERT_GT(n, 4);
  for (int s = 0; s + 3 < n; s += 3)
    for (double t = 0; t <= 1; t += 0.05) {
      const double px = bezier_value(t, x[s], x[s + 1], x[s + 2], x[s + 3]) - 1;
      const double py = bezier_value(t, y[s], y[s + 1], y[s + 2], y[s + 3]) - 2;
      // This bounds the equation's error, not a distance. An offset d changes the value by about
      // 0.1 d at the ends of the long axis and 0.2 d at the short one, so 0.001 allows about 0.01
      // and 0.005.
      EXPECT_NEAR(px * px / 400 + py * py / 100, 1, 0.001);
    }
  std::free(x);
  std::free(y);
}

TEST(AnalyticCurves, UndefinedCurvesGiveZero) {
  double *x, *y;
  // Each call has an empty parameter range, coinciding end points or a ratio of 1, and the output
  // pointers are not used afterwards.
  EXPECT_EQ(spiral_to_bezier(0, 0, 1, 1, 1, 2, 0.01, &x, &y), 0);
  EXPECT_EQ(conic3p_to_bezier(0, 0, 10, 0, 5, 5, 1.0, 0.01, &x, &y), 0);
  EXPECT_EQ(conic3p_to_bezier(0, 0, 0, 0, 5, 5, 0.5, 0.01, &x, &y), 0);
  EXPECT_EQ(involute_to_bezier(0, 0, 5, 0, 1, 1, 0.01, &x, &y), 0);
}

TEST(AnalyticCurves, ACurveThatCannotBeFollowedFailsInsteadOfTruncating) {
  double *x, *y;
  // A spiral with NaN radius folds at every step.
  EXPECT_EQ(spiral_to_bezier(0, 0, 0, 1, std::nan(""), 2, 0.01, &x, &y), kFitFailed);
  EXPECT_EQ(x, nullptr);
}

TEST(SplineThroughPoints, ClosedSplineGetsOneTangentAtTheClosingNode) {
  // Resets the shared settings, so values left by another test do not carry over.
  settings2d() = Settings2D{};
  SplineNode2D n[5] = {};
  const double px[5] = {0, 10, 10, 0, 0}, py[5] = {0, 0, 10, 10, 0};
  for (int i = 0; i < 5; ++i) {
    n[i].x = px[i], n[i].y = py[i];
    n[i].next = i < 4 ? &n[i + 1] : nullptr;
  }
  SplineData2D s{0, 4, 5, n};
  spline_through_points(&s, 0, 0, 0, 0);
  // The neighbours of the closing node are (10, 0) and (0, 10), both 10 away, so the outgoing and
  // incoming handle vectors should both be (5/3, -5/3).
  const double ox = n[0].out_x - n[0].x, oy = n[0].out_y - n[0].y;
  const double ix = n[4].x - n[4].in_x, iy = n[4].y - n[4].in_y;
  EXPECT_NEAR(ox * iy - oy * ix, 0, 1e-9);  // parallel
  EXPECT_GT(ox * ix + oy * iy, 0);          // same sense
  // Inner handles follow the parabola through the neighbours.
  EXPECT_NEAR(n[1].in_y, n[1].y - (n[1].out_y - n[1].y), 1e-9);
}

}  // namespace
