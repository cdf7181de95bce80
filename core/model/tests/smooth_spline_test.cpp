// Inner control points of splines through given knots.
#include <cmath>

#include "eval_fixture.h"
#include "model/smooth_spline.h"

namespace zor::model::test {
namespace {

constexpr double kC = 0.333333334;

// A record whose knots are the points and whose inner points are marked.
CurveRecord* knots_record(const std::vector<Point3d>& knots) {
  std::vector<Point3d> pts;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    pts.push_back(knots[i]);
    if (i + 1 < knots.size()) {
      pts.push_back({-99, -99, -99});
      pts.push_back({-99, -99, -99});
    }
  }
  return record_of(pts);
}

bool parallel(Point3d a, Point3d b) { return len(vec3_cross(a, b)) < 1e-9 * len(a) * len(b) && vec3_dot(a, b) > 0; }

TEST(SmoothSplineTest, StraightKnotsChangeOnlyTheEndInnerPoints) {
  CurveRecord* c = knots_record({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  EXPECT_EQ(c->points[4].x, -99);  // no tangent at the inner knots
  EXPECT_EQ(c->points[5].x, -99);
  EXPECT_NEAR(c->points[1].x, -99 - kC, 1e-12);  // P2 - c (Q1 - Q0)
  EXPECT_NEAR(c->points[8].x, -99 + kC, 1e-12);
  free_curve_record(c);
}

TEST(SmoothSplineTest, ClosedCircleIsContinuousAtItsClosingKnot) {
  std::vector<Point3d> knots;
  for (int i = 0; i <= 8; ++i) knots.push_back({5 * std::cos(i * M_PI / 4), 5 * std::sin(i * M_PI / 4), 0});
  knots.back() = knots.front();
  CurveRecord* c = knots_record(knots);
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  const int n = c->count;
  EXPECT_TRUE(parallel(c->points[1] - c->points[0], c->points[n - 1] - c->points[n - 2]));
  // Symmetric knots: the tangent at the first knot is along y.
  EXPECT_NEAR(c->points[1].x, 5, 1e-12);
  for (int i = 0; i < n; i += 3) EXPECT_EQ(dist(c->points[i], knots[i / 3]), 0);
  free_curve_record(c);
}

TEST(SmoothSplineTest, GivenTangentsWinAndTheirLengthMatters) {
  CurveRecord* c = knots_record({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
  bezier_spline_through_points({0, 3, 0}, {2, 0, 0}, c);
  EXPECT_NEAR(dist(c->points[1], {0, 3 * kC, 0}), 0, 1e-15);
  EXPECT_NEAR(dist(c->points[8], {3 - 2 * kC, 1, 0}), 0, 1e-15);
  // At the inner knots the neighbours lie on one line with the knot.
  for (int k = 1; k <= 2; ++k) EXPECT_TRUE(parallel(c->points[3 * k] - c->points[3 * k - 1], c->points[3 * k + 1] - c->points[3 * k]));
  free_curve_record(c);
}

TEST(SmoothSplineTest, TwoKnotsWithoutTangentsAreLeftAlone) {
  CurveRecord* c = knots_record({{0, 0, 0}, {3, 0, 0}});
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  EXPECT_EQ(c->points[1].x, -99);
  EXPECT_EQ(c->points[2].x, -99);
  bezier_spline_through_points({3, 0, 0}, {3, 0, 0}, c);
  EXPECT_NEAR(dist(c->points[1], {3 * kC, 0, 0}), 0, 1e-15);
  EXPECT_NEAR(dist(c->points[2], {3 - 3 * kC, 0, 0}), 0, 1e-15);
  free_curve_record(c);
}

TEST(SmoothSplineTest, LastCollinearKnotBeforeACornerTakesTheChordBefore) {
  CurveRecord* c = knots_record({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {4, 2, 0}});
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  // Knot 3 at (3, 0): tangent along x; the span before it stays straight.
  EXPECT_NEAR(c->points[8].y, 0, 1e-15);
  EXPECT_NEAR(c->points[10].y, 0, 1e-15);
  EXPECT_NEAR(c->points[10].x, 3 + std::sqrt(2.0) * kC, 1e-12);
  EXPECT_NEAR(c->points[7].y, 0, 1e-15);
  free_curve_record(c);
}

}  // namespace
}  // namespace zor::model::test
