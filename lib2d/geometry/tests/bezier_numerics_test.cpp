/*
 * Checks the numeric layer under the Bezier code: polynomial roots in an interval, nearest and
 * farthest points on a curve, and the resumable walks over spline elements. The root and distance
 * tests use inputs whose answers can be worked out by hand. The walk tests wrap control tables in
 * a SplineFixture and call with first = 1 to start and first = 0 to go on until 0 comes back. Walk
 * state persists between calls, so each walk has to begin with first = 1.
 */
#include "platform/fault_injection.h"
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/detail.h"

namespace {

// The factor t^2 + 1 adds a complex pair, which the sign change count must leave out. Coefficients
// run from the highest power down.
TEST(PolyRoots, FindsTheRealRootsInTheInterval) {
  // (t-0.2)(t-0.5)(t-0.9)(t^2+1)
  double c[] = {1, -1.6, 1.73, -1.69, 0.73, -0.09};
  // One more than the degree, since the solver's guard lets it store up to degree + 1 values.
  double roots[6];
  ASSERT_EQ(poly_roots_in_interval(c, 5, 0, 1, roots), 3);
  EXPECT_NEAR(roots[0], 0.2, 1e-10);
  EXPECT_NEAR(roots[1], 0.5, 1e-10);
  EXPECT_NEAR(roots[2], 0.9, 1e-10);
}

TEST(PolyRoots, ARootAtTheIntervalStartComesFirst) {
  // t (t - 0.5) (t - 0.75) = t^3 - 1.25 t^2 + 0.375 t
  double c[] = {1, -1.25, 0.375, 0};
  double roots[4];
  ASSERT_EQ(poly_roots_in_interval(c, 3, 0, 1, roots), 3);
  // Exact, because a root at the start is stored as the bound itself. The search then resumes 1e-7
  // further on, so the same root is not counted twice.
  EXPECT_EQ(roots[0], 0.0);
  EXPECT_NEAR(roots[1], 0.5, 1e-10);
  EXPECT_NEAR(roots[2], 0.75, 1e-10);
}

TEST(PolyRoots, TinyLeadingCoefficientsAreDropped) {
  // 1e-11 t^5 + 1e-11 t^4 + (t - 0.25)(t - 0.5)(t - 0.75): degree 3 remains.
  double c[] = {1e-11, 1e-11, 1, -1.5, 0.6875, -0.09375};
  double roots[6];
  ASSERT_EQ(poly_roots_in_interval(c, 5, 0, 1, roots), 3);
  // The solver changes the caller's array: the two leading values are below its 1e-10 limit, so
  // the rest moves to the front.
  EXPECT_EQ(c[0], 1.0);  // shifted in place
  EXPECT_NEAR(roots[0], 0.25, 1e-10);
  EXPECT_NEAR(roots[2], 0.75, 1e-10);
}

TEST(PolyRoots, RunningOutOfMemoryIsAFailureNotZeroRoots) {
  double c[] = {1, -1.6, 1.73, -1.69, 0.73, -0.09};
  double roots[6];
  // Refuses the first allocation. Degree 5 is needed to reach build_sturm, since a linear
  // polynomial is solved without memory.
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(poly_roots_in_interval(c, 5, 0, 1, roots), -1);
  // Ends the injection before the next test, which would otherwise run with it still active.
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
}

TEST(PolyRoots, LowDegrees) {
  double linear[] = {2, -1};
  double r[3];
  EXPECT_EQ(poly_roots_in_interval(linear, 1, 0, 1, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 0.5);
  double outside[] = {2, -4};
  EXPECT_EQ(poly_roots_in_interval(outside, 1, 0, 1, r), 0);
  double r1 = 0, r2 = 0;
  // t^2 - 0.25 = 0 as A t^2 + 2 B t + C.
  EXPECT_EQ(quadratic_roots_in_interval(1, 0, -0.25, -1, 1, &r1, &r2), 2);
  EXPECT_DOUBLE_EQ(r1, -0.5);
  EXPECT_DOUBLE_EQ(r2, 0.5);
  EXPECT_EQ(quadratic_roots_in_interval(0, 0, 1, -1, 1, &r1, &r2), 0);
}

TEST(BezierNearest, APointOnTheSegmentIsAtDistanceZero) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 1, 1, 0};
  const double t = 0.3;
  const double px = bezier_value(t, x[0], x[1], x[2], x[3]);
  const double py = bezier_value(t, y[0], y[1], y[2], y[3]);
  double n, f, tn, tf;
  dlnbez(px, py, x, y, 0, 1, &n, &f, &tn, &tf);
  EXPECT_NEAR(n, 0, 1e-7);
  EXPECT_NEAR(tn, t, 1e-6);
  EXPECT_TRUE(tf == 0.0 || tf == 1.0);
}

TEST(BezierNearest, EquallyNearEndsReportTheLowerBound) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 0, 0, 0};
  double n, f, tn, tf;
  // The curve is x = 3t on the axis, so the point above its middle is equally far from both ends.
  dlnbez(1.5, 10, x, y, 0, 1, &n, &f, &tn, &tf);
  EXPECT_NEAR(tn, 0.5, 1e-9);
  EXPECT_EQ(tf, 0.0);  // both ends as far: the first candidate stays
}

TEST(BezierNearest, CompositeCurveUsesGlobalParameters) {
  // Two straight segments along x: 0..3 then 3..6.
  const double x[7] = {0, 1, 2, 3, 4, 5, 6}, y[7] = {0, 0, 0, 0, 0, 0, 0};
  const double px = 4.5, py = 1, from = 0, to = 2;
  double n, f, sn, sf;
  spline_nearest_farthest(&px, &py, x, y, &from, &to, &n, &f, &sn, &sf);
  // The nearest point, x = 4.5, is halfway along the second segment: 1 + 0.5 = 1.5. The farthest
  // is the start, 4.5 away in x against 1.5 for the other end.
  EXPECT_NEAR(n, 1, 1e-9);
  EXPECT_NEAR(sn, 1.5, 1e-9);
  EXPECT_NEAR(sf, 0, 1e-12);
}

// A spline element over the given control tables (3n + 1 entries).
struct SplineFixture {
  std::vector<SplineNode2D> nodes;
  Element2D e{};
  SplineFixture(const std::vector<double>& x, const std::vector<double>& y) {
    const int n = static_cast<int>(x.size() - 1) / 3;
    // Sized once before any address is taken, so the next pointers stay valid. A copied fixture
    // would still point into the original's nodes.
    nodes.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
      nodes[i] = SplineNode2D{};
      nodes[i].next = i < n ? &nodes[i + 1] : nullptr;
      // Table entry 3i is node i, with its outgoing handle after it and its incoming handle before
      // it. The unused handles at the two ends stay zero.
      nodes[i].x = x[3 * i], nodes[i].y = y[3 * i];
      if (i < n) nodes[i].out_x = x[3 * i + 1], nodes[i].out_y = y[3 * i + 1];
      if (i > 0) nodes[i].in_x = x[3 * i - 1], nodes[i].in_y = y[3 * i - 1];
    }
    e.kind = kKindElement;
    e.type = kElemSpline;
    e.geom.spline = SplineData2D{0, static_cast<double>(n), n + 1, nodes.data()};
  }
};

TEST(SplineWalks, TangentParallelFindsTheExtremeOfEachSegment) {
  // An arch: its tangent is horizontal once, at the top.
  SplineFixture s({0, 0, 10, 10}, {0, 10, 10, 0});
  double x1, y1, x2, y2, s1, s2;
  // The direction is given as x0, x1, y0, y1, so 0, 1, 0, 0 is horizontal. The top is 3/8 * (10 +
  // 10) = 7.5.
  ASSERT_EQ(spline_tangent_parallel_next(&s.e, 1, 0, 1, 0, 0, &x1, &y1, &x2, &y2, &s1, &s2), 1);
  EXPECT_NEAR(s1, 0.5, 1e-12);
  EXPECT_NEAR(y1, 7.5, 1e-12);
  EXPECT_EQ(spline_tangent_parallel_next(&s.e, 0, 0, 1, 0, 0, &x1, &y1, &x2, &y2, &s1, &s2), 0);
}

TEST(SplineWalks, IntersectionsLieOnBothCurves) {
  SplineFixture a({0, 3, 7, 10}, {0, 8, 8, 0});
  SplineFixture b({0, 3, 7, 10}, {5, -1, -1, 5});
  double x, y, sa, sb;
  int found = 0;
  for (int first = 1; spline_intersect_next(&a.e, &b.e, first, &x, &y, &sa, &sb); first = 0) {
    ++found;
    const double ax = bezier_value(sa, 0, 3, 7, 10), ay = bezier_value(sa, 0, 8, 8, 0);
    const double bx = bezier_value(sb, 0, 3, 7, 10), by = bezier_value(sb, 5, -1, -1, 5);
    EXPECT_LT(std::hypot(ax - bx, ay - by), 0.01);
    EXPECT_LT(std::hypot(ax - x, ay - y), 0.01);
  }
  // Both curves share x(t), and their heights are 24u and 5 - 18u with u = t(1 - t). They meet at
  // u = 5/42, which is t = 0.138 and t = 0.862.
  EXPECT_EQ(found, 2);
}

TEST(SplineWalks, CollinearStraightSegmentsDoNotIntersect) {
  SplineFixture a({0, 1, 2, 3}, {0, 0, 0, 0});
  SplineFixture b({1, 2, 3, 4}, {0, 0, 0, 0});
  double x, y, sa, sb;
  // With both tangents along x the determinant is 0, so Newton stops at once and the overlap
  // yields no hit.
  EXPECT_EQ(spline_intersect_next(&a.e, &b.e, 1, &x, &y, &sa, &sb), 0);
}

TEST(SplineWalks, RandomIntersectionsLieOnBothCurves) {
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
  // Only reported hits are checked; a round without any passes.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int round = 0; round < 200; ++round) {
    std::vector<double> ax(4), ay(4), bx(4), by(4);
    for (int i = 0; i < 4; ++i) ax[i] = u(rng), ay[i] = u(rng), bx[i] = u(rng), by[i] = u(rng);
    SplineFixture a(ax, ay), b(bx, by);
    double x, y, sa, sb;
    for (int first = 1; spline_intersect_next(&a.e, &b.e, first, &x, &y, &sa, &sb); first = 0) {
      const double pax = bezier_value(sa, ax[0], ax[1], ax[2], ax[3]);
      const double pay = bezier_value(sa, ay[0], ay[1], ay[2], ay[3]);
      const double pbx = bezier_value(sb, bx[0], bx[1], bx[2], bx[3]);
      const double pby = bezier_value(sb, by[0], by[1], by[2], by[3]);
      // Within the Newton acceptance of 0.001 (the 2D tolerance is 0.01).
      EXPECT_LT(std::hypot(pax - pbx, pay - pby), 0.01) << "round " << round;
    }
  }
}

}  // namespace
