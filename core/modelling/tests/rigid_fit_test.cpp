// Point-set binding, the box test and the segment matching of the common
// edges: the numeric routines without a model.
#include "modelling/rigid_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/segment_overlap.h"

namespace {

using namespace zor::model;

// Flat x, y, z triples, so the point count is size / 3 = 5. The points span all three axes, which
// leaves no turn about a common line undetermined by the fit.
const std::vector<double> kTetra = {0, 0, 0, 10, 0, 0, 0, 7, 0, 2, 3, 5, -4, 1, 2};

TEST(RigidFit, ShiftedSetGivesTheOppositeTranslation) {
  std::vector<double> Q = kTetra;
  const int n = static_cast<int>(Q.size() / 3);
  for (int i = 0; i < n; ++i) Q[3 * i] += 1, Q[3 * i + 1] += 2, Q[3 * i + 2] += 3;
  double t[3], w[3];
  ASSERT_EQ(FitRigidStep(n, kTetra.data(), Q.data(), t, w), 1);
  // The fitted motion carries the second set onto the first, so Q, shifted by (1, 2, 3), has to
  // come back by (-1, -2, -3) without any turn.
  const double want[3] = {-1, -2, -3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t[k], want[k], 1e-9);
    EXPECT_NEAR(w[k], 0, 1e-9);
  }
  EXPECT_DOUBLE_EQ(MeanPairDistance(n, kTetra.data(), kTetra.data()), 0.0);
  // Each pair is the same shift apart, so the mean equals that length: sqrt(1 + 4 + 9).
  EXPECT_NEAR(MeanPairDistance(n, kTetra.data(), Q.data()), std::sqrt(14.0), 1e-12);
}

TEST(RigidFit, TooFewOrCollinearPointsFixNoMotion) {
  // All four points lie on x = y = z, so a turn about that line moves none of them and the
  // rotation has no unique answer. Two points always share a line as well.
  const double line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 5, 5, 5};
  const double two[] = {0, 0, 0, 1, 0, 0};
  // The 7s are markers: a refused fit must return 0 without writing to its outputs.
  double t[3] = {7, 7, 7}, w[3] = {7, 7, 7};
  EXPECT_EQ(FitRigidStep(4, line, line, t, w), 0);
  EXPECT_EQ(FitRigidStep(2, two, two, t, w), 0);
  EXPECT_EQ(t[0], 7) << "outputs untouched";
}

TEST(RigidFit, RepeatedStepsUndoATurnAndAShift) {
  std::vector<double> Q = kTetra;
  const int n = static_cast<int>(Q.size() / 3);
  ApplyRigidMotion(n, Q.data(), 0.5, -0.3, 0.2, 0.05, -0.08, 0.12);
  // Q is moved in place, so each pass fits what the previous one left over. Only the distance
  // after ten passes is checked, so a single step need not land exactly.
  for (int step = 0; step < 10; ++step) {
    double t[3], w[3];
    ASSERT_EQ(FitRigidStep(n, kTetra.data(), Q.data(), t, w), 1);
    ApplyRigidMotion(n, Q.data(), t[0], t[1], t[2], w[0], w[1], w[2]);
  }
  EXPECT_LT(MeanPairDistance(n, kTetra.data(), Q.data()), 1e-9);
}

TEST(RigidFit, BoxesOverlapWithinFiveTolerances) {
  set_global_tolerance(0.05);
  const double minA[3] = {0, 0, 0}, maxA[3] = {1, 1, 1};
  const struct {
    double gap;
    int expected;
  } cases[] = {{0.0, 1}, {4 * 0.05, 1}, {6 * 0.05, 0}, {-0.5, 1}};
  // Five tolerances are 0.25 here: a gap of 0.2 still counts as overlap, 0.3 does not, and -0.5
  // means the boxes intersect. Both argument orders must agree, and each box is passed with its
  // maximum first.
  for (const auto& c : cases) {
    const double minB[3] = {1 + c.gap, 0, 0}, maxB[3] = {2 + c.gap, 1, 1};
    EXPECT_EQ(BoxesWithinTol(maxA, minA, maxB, minB), c.expected) << c.gap;
    EXPECT_EQ(BoxesWithinTol(maxB, minB, maxA, minA), c.expected) << c.gap;
  }
}

class SegmentOverlap : public test::ModelTest {};

TEST_F(SegmentOverlap, RunsAndCoveredEnds) {
  Obj3D* b = test::make_polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}});
  const struct {
    Point3d a0, a1;
    int found;
    // Expected ends lie on the tested segment, not on the polyline (y stays 0.01 or 0.02), and
    // follow the segment's direction even where the polyline runs the other way.
    Point3d p1, p2;
    int lower, upper;
  } cases[] = {
      // 0.01 off the first segment: its own ends (the next segment, which
      // only touches its end, joins the run).
      {{0, 0.01, 0}, {10, 0.01, 0}, 1, {0, 0.01, 0}, {10, 0.01, 0}, 1, 1},
      // Beyond the polyline's first point: covered from where it begins.
      {{-5, 0.01, 0}, {5, 0.01, 0}, 1, {0, 0.01, 0}, {5, 0.01, 0}, 1, 0},
      // Running the other way over two segments.
      {{15, 0.02, 0}, {5, 0.02, 0}, 1, {15, 0.02, 0}, {5, 0.02, 0}, 1, 1},
      // Too far off.
      {{0, 1, 0}, {10, 1, 0}, 0, {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    Point3d p1{}, p2{};
    int lower = 0, upper = 0;
    double d = -1;
    EXPECT_EQ(MatchSegmentToPolyline(c.a0, c.a1, b, 0.05, 1, &p1, &p2, &lower, &upper, &d), c.found) << c.a0.x;
    if (!c.found) {
      EXPECT_NEAR(d, 1.0, 1e-12) << "the smallest distance measured";
      continue;
    }
    // A match reports 0.005 for offsets of both 0.01 and 0.02, so this is not the measured gap; it
    // equals a tenth of the 0.05 tolerance passed in.
    EXPECT_NEAR(d, 0.005, 1e-15);
    EXPECT_NEAR(p1.x, c.p1.x, 1e-12);
    EXPECT_NEAR(p1.y, c.p1.y, 1e-12);
    EXPECT_NEAR(p2.x, c.p2.x, 1e-12);
    EXPECT_NEAR(p2.y, c.p2.y, 1e-12);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
}

TEST_F(SegmentOverlap, ContinuationFollowsThePolyline) {
  Obj3D* b = test::make_polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  Point3d p1{}, p2{};
  int lower = 0, upper = 0;
  double d = 0;
  ASSERT_EQ(MatchSegmentToPolyline({0, 0, 0}, {10, 0, 0}, b, 0.05, 1, &p1, &p2, &lower, &upper, &d), 1);
  // The same variables go in again without a reset, and the flag is now 0 instead of 1, so this
  // call extends the run found just before. The order of the calls matters.
  ASSERT_EQ(MatchSegmentToPolyline({10, 0, 0}, {20, 0.01, 0}, b, 0.05, 0, &p1, &p2, &lower, &upper, &d), 1);
  EXPECT_EQ(upper, 2);
  EXPECT_NEAR(p2.x, 20, 1e-9);
  // A segment leaving the polyline joins nothing: p1 = A1, p2 = A0.
  ASSERT_EQ(MatchSegmentToPolyline({20, 0, 0}, {20, 10, 0}, b, 0.05, 0, &p1, &p2, &lower, &upper, &d), 0);
  EXPECT_EQ(p1.y, 10);
  EXPECT_EQ(p2.y, 0);
}

TEST(SegmentOverlapDistance, CasesAndTheLineDistance) {
  double s, t;
  // The x ranges 0..10 and -5..-2 do not meet, so the result is the distance between the farthest
  // ends, (10, 0) and (-5, 1), with both parameters 0.
  EXPECT_NEAR(SegmentOverlapDistance({0, 0, 0}, {10, 0, 0}, {-5, 1, 0}, {-2, 1, 0}, &s, &t), std::hypot(15.0, 1.0), 1e-12);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
  // With overlap, the larger of the two end distances, 0.5 and 0.25, is returned; s and t are the
  // ends' positions along the first segment, 2 / 10 and 4 / 10.
  EXPECT_NEAR(SegmentOverlapDistance({0, 0, 0}, {10, 0, 0}, {2, 0.5, 0}, {4, 0.25, 0}, &s, &t), 0.5, 1e-12);
  EXPECT_NEAR(s, 0.2, 1e-12);
  EXPECT_NEAR(t, 0.4, 1e-12);
  // The offset from the x axis is (3, 4), giving 5, and the foot at x = 5 is halfway along.
  EXPECT_NEAR(DistanceToLine3D({5, 3, 4}, {0, 0, 0}, {10, 0, 0}, &t), 5.0, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
}

}  // namespace
