// Point lists fitted by chains of Bezier segments that keep their corners.
#include "kernel/mbezfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "fit_fixture.h"
#include "report_capture.h"
#include "spline_entity_fixture.h"
#include "vector_expect.h"

using kernel_test::entity_points;
using kernel_test::expect_point;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Fits point lists with chains of cubic Bezier segments through three entry points: one turns a
// polyline into a spline entity, one turns a point vector into bare control points, and one reads
// three coordinate arrays and allocates its result. The vector result holds four points per
// segment, so an inner joint is stored twice, while the entity stores it once. Set-up discards the
// check messages recorded so far, because several tests end by expecting an empty record.
class PointFitTest : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    take_checks();
  }
};

TEST_F(PointFitTest, TwoPointsGiveAStraightSegmentWithInnerPointsAtTheThirds) {
  Obj3D* p = zor::model::test::make_polyline({{0, 0, 0}, {3, 6, 0}});
  Obj3D* s = mBezFitEntity(p, 0.01);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type & kTypeBits, kTypeSpline);
  auto pts = entity_points(s);
  ASSERT_EQ(pts.size(), 4u);
  expect_point(pts[0], 0, 0, 0);
  expect_point(pts[1], 1, 2, 0);
  expect_point(pts[2], 2, 4, 0);
  expect_point(pts[3], 3, 6, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(PointFitTest, DegenerateInputGivesNoEntity) {
  EXPECT_EQ(mBezFitEntity(nullptr, 0.1), nullptr);
  // Three distinct points, but none more than about 1.4e-9 from another, so there is no length to
  // fit and the result is null.
  Obj3D* p = zor::model::test::make_polyline({{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}});
  EXPECT_EQ(mBezFitEntity(p, 0.1), nullptr);
  Obj3D* q = zor::model::test::make_polyline({{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(mBezFitEntity(q, -1.0), nullptr);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(PointFitTest, ASharpTurnStaysACornerAndAGentleOneIsSmoothed) {
  // The turn at (4, 0): dot of the unit directions 0.89 (a corner) or 0.91.
  for (double dot : {0.89, 0.91}) {
    SCOPED_TRACE(dot);
    std::vector<Vector3> pts;
    for (int i = 0; i <= 4; ++i) pts.emplace_back(i, 0, 0);
    // With s as the sine, (dot, s) is a unit vector (0.89 gives about 0.456), so the points after
    // the turn are 1 apart like those before it.
    double s = std::sqrt(1 - dot * dot);
    for (int i = 1; i <= 4; ++i) pts.emplace_back(4 + i * dot, i * s, 0);
    auto ctrl = mBezFitPointList(pts, 0.01);
    ASSERT_EQ(ctrl.size() % 4, 0u);
    bool corner_joint = false;
    for (size_t k = 4; k < ctrl.size(); k += 4) {
      if ((ctrl[k] - Vector3(4, 0, 0)).length() > 1e-12) continue;
      // ctrl[k - 1] and ctrl[k] are the same joint, so the arriving leg starts at ctrl[k - 2] and
      // the leaving leg ends at ctrl[k + 1].
      Vector3 in = ctrl[k - 1] - ctrl[k - 2], out = ctrl[k + 1] - ctrl[k];
      double c = in.dot(out) / (in.length() * out.length());
      // A smoothed joint has a cosine near 1. The limit 0.95 lies above both turns, so a 0.91 turn
      // left unsmoothed would count as a corner and fail.
      corner_joint = c < 0.95;
    }
    EXPECT_EQ(corner_joint, dot < 0.9);
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(PointFitTest, ToleranceZeroGivesStraightSegmentsBetweenNeighbours) {
  std::vector<Vector3> pts = {{0, 0, 0}, {1, 0.3, 0}, {2, 0.1, 0.2}, {3, 0.7, 0}, {4, 0, 0.5}};
  auto ctrl = mBezFitPointList(pts, 0.0);
  ASSERT_EQ(ctrl.size(), 16u);
  for (int k = 0; k < 4; ++k) {
    expect_point(ctrl[4 * k], pts[k].x(), pts[k].y(), pts[k].z(), 0.0);
    expect_point(ctrl[4 * k + 3], pts[k + 1].x(), pts[k + 1].y(), pts[k + 1].z(), 0.0);
  }
  Obj3D* p = zor::model::test::make_polyline({{0, 0, 0}, {1, 0.3, 0}, {2, 0.1, 0.2}, {3, 0.7, 0}, {4, 0, 0.5}});
  Obj3D* s = mBezFitEntity(p, 0.0);
  ASSERT_NE(s, nullptr);
  auto e = entity_points(s);
  // Four segments that share their joints: 3 * 4 + 1 = 13 points, against 16 in the vector.
  ASSERT_EQ(e.size(), 13u);
  expect_point(e[1], 1.0 / 3, 0.1, 0);
}

TEST_F(PointFitTest, CoordinateArraysInAndOut) {
  double x[] = {0, 1, 2, 3, 4, 5}, y[] = {0, 0, 0, 0, 0, 0}, z[] = {0, 0, 0, 0, 0, 0};
  const double* coords[3] = {x, y, z};
  double** out = nullptr;
  int count = -1;
  mBezFitPoints(coords, 6, 0.01, &out, &count);
  ASSERT_EQ(count, 4);  // evenly spaced points on a line: one segment
  EXPECT_NEAR(out[0][1], 5.0 / 3, 1e-9);
  EXPECT_NEAR(out[0][2], 10.0 / 3, 1e-9);
  // The caller owns the result; the three axis arrays go first, because their addresses are held
  // in the outer one.
  for (int k = 0; k < 3; ++k) std::free(out[k]);
  std::free(out);
}

// Points sampled from seeded random smooth curves: the chain stays within
// the tolerance of the polyline through the points, and the points within
// the tolerance of the chain.
TEST_F(PointFitTest, FitsStayWithinTheTolerance) {
  for (unsigned seed = 40; seed < 55; ++seed) {
    for (double tol : {0.05, 0.005}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      giCompBez c(1);
      kernel_test::random_smooth_curve(c, seed, 2 + seed % 4);
      auto pts = kernel_test::sample_curve(c, 0.0, c.u_end(), 60 * c.num_segs());
      auto ctrl = mBezFitPointList(pts, tol);
      ASSERT_EQ(ctrl.size() % 4, 0u);
      std::vector<Vector3> fit;
      for (size_t k = 0; k < ctrl.size(); k += 4) {
        giBezSeg s(&ctrl[k]);
        auto part = kernel_test::sample_curve(s, 0.0, 1.0, 400);
        fit.insert(fit.end(), part.begin(), part.end());
      }
      // Both directions are needed: the points could all lie near a chain that swings out between
      // them, which only the second measure shows.
      EXPECT_LE(kernel_test::max_distance(pts, fit), tol);
      EXPECT_LE(kernel_test::max_distance(fit, pts), tol);
    }
  }
  EXPECT_EQ(take_checks(), Texts{});
}

}  // namespace
