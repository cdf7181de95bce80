// The net surface builder: pieces, the fitted grid, the blended cells and
// the twist points.
#include "kernel/net_surf_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/gibezseg.h"
#include "report_capture.h"
#include "shell/command_thread.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Four Bezier control points of one cubic, with the ends in p[0] and p[3]. The builder and
// giBezSeg both take the bare array p.
struct Seg {
  Vector3 p[4];
};

// The inner points sit at one and two thirds, so the cubic runs at even speed and its parameter
// equals the fraction of the length. From x = 0 to 3 they lie at 1 and 2, and parameter 0.3 gives
// x = 0.9; the tests below rely on this.
Seg line_seg(const Vector3& a, const Vector3& b) {
  Vector3 d = b - a;
  Seg s;
  s.p[0] = a;
  Vector3 t = d / 3.0;
  s.p[1] = a + t;
  s.p[2] = b - t;
  s.p[3] = b;
  return s;
}

// A bulged segment from a to b lifted by h in z at its inner points.
Seg bulge_seg(const Vector3& a, const Vector3& b, double h) {
  Seg s = line_seg(a, b);
  s.p[1] = s.p[1] + Vector3(0, 0, h);
  s.p[2] = s.p[2] + Vector3(0, 0, h);
  return s;
}

double dist(const Vector3& a, const Vector3& b) { return (a - b).length(); }

TEST(giNetSurfBuilder, TwoByTwoSingleSegmentsGiveOnePatchWithTheCurvesOnItsBoundary) {
  take_checks();
  giNetSurfBuilder b(2, 2, 0.001, 0, 0);
  std::vector<int> percents;
  // With two curves in each direction the fitting reports 30 + 15 * 1 / 2 = 37 and 30 + 15 = 45,
  // then 45 + 7 = 52 and 60; the halves are dropped.
  b.progress = [&](int p) { percents.push_back(p); };
  Seg x0 = bulge_seg({0, 0, 0}, {3, 0, 0}, 0.5), x1 = bulge_seg({0, 3, 0}, {3, 3, 0}, 0.5);
  Seg y0 = line_seg({0, 0, 0}, {0, 3, 0}), y1 = line_seg({3, 0, 0}, {3, 3, 0});
  // The numbers are the curve, the interval along it, and the start and end parameters of the part
  // to use.
  b.add_x_piece(x0.p, 0, 0, 0, 1);
  b.add_x_piece(x1.p, 1, 0, 0, 1);
  b.add_y_piece(y0.p, 0, 0, 0, 1);
  b.add_y_piece(y1.p, 1, 0, 0, 1);
  ASSERT_TRUE(b.is_complete());
  ASSERT_EQ(b.solve(), 0);
  // A row of n cubic segments has 3n + 1 points because neighbours share their joint; here n is 1.
  ASSERT_EQ(b.num_cols(), 4);
  ASSERT_EQ(b.num_rows(), 4);
  // Corners exact, the boundary rows and columns the curves within tol.
  EXPECT_LT(dist(b.grid(0, 0), x0.p[0]), 1e-12);
  EXPECT_LT(dist(b.grid(0, 3), x0.p[3]), 1e-12);
  EXPECT_LT(dist(b.grid(3, 0), x1.p[0]), 1e-12);
  EXPECT_LT(dist(b.grid(3, 3), x1.p[3]), 1e-12);
  // Turns a boundary row of the grid back into a cubic so that it can be compared as a curve.
  auto row = [&](int r) {
    Vector3 h[4] = {b.grid(r, 0), b.grid(r, 1), b.grid(r, 2), b.grid(r, 3)};
    return giBezSeg(h);
  };
  giBezSeg X0(x0.p), X1(x1.p), R0 = row(0), R3 = row(3);
  for (int k = 0; k <= 20; ++k) {
    // The nearest sample is sought instead of the one at equal parameter, so a fit that runs at
    // another speed still passes. The curve's speed stays below 3.4, so samples 1/2000 apart lie
    // less than 0.002 from each other, which is the slack added to the tolerance.
    double best0 = 1e9, best1 = 1e9;
    for (int m = 0; m <= 2000; ++m) {
      best0 = std::min(best0, dist(R0.value(k / 20.0), X0.value(m / 2000.0)));
      best1 = std::min(best1, dist(R3.value(k / 20.0), X1.value(m / 2000.0)));
    }
    EXPECT_LT(best0, 0.001 + 0.002);
    EXPECT_LT(best1, 0.001 + 0.002);
  }
  // The y-curves are straight, so here the control points themselves are compared: row k of the
  // first and last column.
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT(dist(b.grid(k, 0), y0.p[k]), 1e-9);
    EXPECT_LT(dist(b.grid(k, 3), y1.p[k]), 1e-9);
  }
  for (int r = 1; r < 3; ++r)
    for (int c = 1; c < 3; ++c) EXPECT_FALSE(b.grid(r, c).is_invalid());
  // The cell is a cylinder-like sheet: its inner points carry the bulge.
  EXPECT_NEAR(b.grid(1, 1).z(), 0.5, 0.05);
  // Fitting 30-60, completion 60-90, each step 15 x (k + 1) / count.
  EXPECT_EQ(percents, (std::vector<int>{37, 45, 52, 60, 67, 82}));
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giNetSurfBuilder, AFlatCornerWritesOnlyItsOwnQuadrant) {
  // A flat square: the twist at (0, 0) is the parallelogram corner.
  giNetSurfBuilder b(2, 2, 0.001, 0, 0);
  b.progress = nullptr;
  Seg x0 = line_seg({0, 0, 0}, {3, 0, 0}), x1 = line_seg({0, 3, 0}, {3, 3, 0});
  Seg y0 = line_seg({0, 0, 0}, {0, 3, 0}), y1 = line_seg({3, 0, 0}, {3, 3, 0});
  b.add_x_piece(x0.p, 0, 0, 0, 1);
  b.add_x_piece(x1.p, 1, 0, 0, 1);
  b.add_y_piece(y0.p, 0, 0, 0, 1);
  b.add_y_piece(y1.p, 1, 0, 0, 1);
  // Empties the sink after the pieces are added, so the check at the end covers solve() alone.
  take_checks();
  ASSERT_EQ(b.solve(), 0);
  // Rows follow y and columns follow x. The corner's neighbours give (1, 0, 0) + (0, 1, 0) - (0,
  // 0, 0) = (1, 1, 0); at the opposite corner (2, 3, 0) + (3, 2, 0) - (3, 3, 0) = (2, 2, 0).
  EXPECT_LT(dist(b.grid(1, 1), Vector3(1, 1, 0)), 1e-9);
  EXPECT_LT(dist(b.grid(2, 2), Vector3(2, 2, 0)), 1e-9);
  EXPECT_LT(dist(b.grid(1, 2), Vector3(2, 1, 0)), 1e-9);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giNetSurfBuilder, PartsOfTwoSegmentsMeetAtTheJointAndShortStartsSnap) {
  take_checks();
  giNetSurfBuilder b(2, 2, 0.01, 0, 0);
  Seg s1 = line_seg({0, 0, 0}, {3, 0, 0}), s2 = line_seg({3, 0, 0}, {6, 0, 0});
  // Two calls for the same curve and interval append to one piece: x from 2.4 to 3, then from 3 to
  // 3.9. Its parameter counts segments, so value(1.0) is the joint.
  b.add_x_piece(s1.p, 0, 0, 0.8, 1);
  b.add_x_piece(s2.p, 0, 0, 0, 0.3);
  EXPECT_EQ(b.x_piece(0, 0).num_segs(), 2);
  EXPECT_LT(dist(b.x_piece(0, 0).value(1.0), Vector3(3, 0, 0)), 1e-12);
  // A start 0.001 along a 3-long segment lies within tol of its start.
  b.add_x_piece(s1.p, 1, 0, 0.001, 1);
  // x_piece takes the interval first and the curve second, the reverse of add_x_piece. The
  // requested start was x = 0.003, inside the tolerance of 0.01; without the snap this distance
  // would be 0.003.
  EXPECT_LT(dist(b.x_piece(0, 1).value(0.0), Vector3(0, 0, 0)), 1e-12);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giNetSurfBuilder, ArgumentChecksReportAndGoOn) {
  take_checks();
  // One x-curve, a zero tolerance and a flag of 2 are each reported, so the constructor doesn't
  // stop at the first bad argument.
  giNetSurfBuilder b(1, 2, 0.0, 2, 0);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | wrong x_curves", "invalid argument | wrong tolerance",
                                  "invalid argument | invalid xflag"}));
  giNetSurfBuilder ok(2, 2, 0.01, 0, 0);
  Seg s = line_seg({0, 0, 0}, {3, 0, 0});
  // Curve numbers run from 0 to 1 here, so 2 is refused; the next call is refused because its
  // start equals its end.
  ok.add_x_piece(s.p, 2, 0, 0, 1);
  ok.add_x_piece(s.p, 0, 0, 0.5, 0.5);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | invalid curv_nmb", "invalid argument | invalid start_param"}));
  EXPECT_FALSE(ok.is_complete());
}

TEST(giNetSurfBuilder, ThreeXCurvesWithAFinerMiddleGetOneSegmentCountPerInterval) {
  take_checks();
  giNetSurfBuilder b(3, 2, 0.001, 0, 0);
  b.progress = nullptr;
  // Middle x-curve: a wavy curve of three segments; the outer ones single.
  Seg a = line_seg({0, 0, 0}, {3, 0, 0}), c = line_seg({0, 6, 0}, {3, 6, 0});
  // The three bulges reach 0.75 * 0.4 = 0.3 up, down and up again. A single cubic's z has at most
  // two turning points, so one segment can't follow them.
  Seg m1 = bulge_seg({0, 3, 0}, {1, 3, 0}, 0.4), m2 = bulge_seg({1, 3, 0}, {2, 3, 0}, -0.4),
      m3 = bulge_seg({2, 3, 0}, {3, 3, 0}, 0.4);
  b.add_x_piece(a.p, 0, 0, 0, 1);
  b.add_x_piece(m1.p, 1, 0, 0, 1);
  b.add_x_piece(m2.p, 1, 0, 0, 1);
  b.add_x_piece(m3.p, 1, 0, 0, 1);
  b.add_x_piece(c.p, 2, 0, 0, 1);
  Seg y00 = line_seg({0, 0, 0}, {0, 3, 0}), y01 = line_seg({0, 3, 0}, {0, 6, 0});
  Seg y10 = line_seg({3, 0, 0}, {3, 3, 0}), y11 = line_seg({3, 3, 0}, {3, 6, 0});
  b.add_y_piece(y00.p, 0, 0, 0, 1);
  b.add_y_piece(y01.p, 0, 1, 0, 1);
  b.add_y_piece(y10.p, 1, 0, 0, 1);
  b.add_y_piece(y11.p, 1, 1, 0, 1);
  ASSERT_EQ(b.solve(), 0);
  // The outer curves were given as one segment each, yet must end with the middle curve's count,
  // since all rows of the grid share the same columns.
  int n = b.x_piece(0, 0).num_segs();
  EXPECT_GE(n, 2);
  EXPECT_EQ(b.x_piece(0, 1).num_segs(), n);
  EXPECT_EQ(b.x_piece(0, 2).num_segs(), n);
  EXPECT_EQ(b.num_cols(), 3 * n + 1);
  for (int r = 0; r < b.num_rows(); ++r)
    for (int col = 0; col < b.num_cols(); ++col) EXPECT_FALSE(b.grid(r, col).is_invalid()) << r << "," << col;
}

TEST(giNetSurfBuilder, EscDuringTheFittingGivesMinusTwo) {
  giNetSurfBuilder b(2, 2, 0.001, 0, 0);
  b.progress = nullptr;
  Seg x0 = line_seg({0, 0, 0}, {3, 0, 0}), x1 = line_seg({0, 3, 0}, {3, 3, 0});
  Seg y0 = line_seg({0, 0, 0}, {0, 3, 0}), y1 = line_seg({3, 0, 0}, {3, 3, 0});
  b.add_x_piece(x0.p, 0, 0, 0, 1);
  b.add_x_piece(x1.p, 1, 0, 0, 1);
  b.add_y_piece(y0.p, 0, 0, 0, 1);
  b.add_y_piece(y1.p, 1, 0, 0, 1);
  // The input state is set outside the builder, so it has to be put back after solve() or later
  // tests would see the Esc too.
  SetRetStat(kInputEsc);
  EXPECT_EQ(b.solve(), -2);
  SetRetStat(kInputEnd);
  EXPECT_FALSE(b.has_grid());
}

TEST(LinesClosestPointsMend, ParallelCrossLegsFailBothWays) {
  double t1 = 0, t2 = 0;
  // The second line's direction is only 1e-9 off the first's, once the same way and once opposite;
  // both count as parallel and return 0.
  EXPECT_EQ(LinesClosestPoints(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1e-9, 0), &t1, &t2),
            0);
  EXPECT_EQ(LinesClosestPoints(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-1, 1e-9, 0), &t1, &t2),
            0);
}

}  // namespace
