/*
 * Checks the curves laid between two given ones: how many sync points are accepted, where the
 * result lies, and how a sync pair cuts both curves into matched segments. Tests fill a
 * MiddleInput5x, then call middle_5x_curves for finished curves or middle_segments for the
 * division alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "model/undo.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::test::make_spline;
using model::test::straight_points;

TEST(Middle5x, SyncPointCountsThatArePickedAgain) {
  struct Case {
    size_t count;
    // Sync points work in pairs, so an odd count is refused, and 64 is the largest count taken. 65
    // breaks both rules and must report the limit, so that rule goes before the odd one.
    int message;
  } cases[] = {{0, 0}, {2, 0}, {3, kMessageOddSync}, {64, 0}, {65, kMessageTooManySync}, {66, kMessageTooManySync}};
  for (const Case& c : cases) EXPECT_EQ(sync_points_message(c.count), c.message) << c.count;
}

class Middle5xTest : public ModelTest {};

TEST_F(Middle5xTest, OneCurveBetweenTwoLinesIsTheMidLine) {
  const double a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0}, b0[3] = {0, 4, 2}, b1[3] = {10, 4, 2};
  MiddleInput5x in;
  in.first = Obj3D_CreateLine(a0, a1);
  in.second = Obj3D_CreateLine(b0, b1);
  std::vector<Obj3D*> made;
  ASSERT_EQ(middle_5x_curves(in, MiddleParams5x{1, false, false, 1}, &made), kDone5x);
  ASSERT_EQ(made.size(), 1u);
  const CurveRecord* c = CurveOf(made[0]);
  ASSERT_EQ(made[0]->type & kTypeBits, uint32_t(kTypeLine));
  EXPECT_NEAR(c->points[0].y, 2, 1e-12);
  EXPECT_NEAR(c->points[0].z, 1, 1e-12);
  EXPECT_NEAR(c->points[c->count - 1].x, 10, 1e-12);
  // Committed under one undo step, which undo takes back.
  EXPECT_EQ(Undo_Current(), 1);
}

TEST_F(Middle5xTest, CurvesDivideTheSpaceEvenlyAndFollowTheSurface) {
  Obj3D* patch = test::make_cylinder_patch();
  // Two curves round the cylinder at x = 10 and x = 50: the straight blend
  // would cut under the surface; on it the curves stay at radius 50.
  MiddleInput5x in;
  std::vector<Point3d> k1, k2;
  for (int i = 0; i <= 6; ++i) {
    const double a = (i / 6.0 - 0.5) * M_PI / 3;
    // The two curves run opposite ways in y. At i = 0 the pair is (10, 25, 43.3) and (50, -25,
    // 43.3), whose midpoint (30, 0, 43.3) lies 6.7 inside the cylinder; with equal signs the blend
    // would stay on it.
    k1.push_back({10, -50 * std::sin(a), 50 * std::cos(a)});
    k2.push_back({50, 50 * std::sin(a), 50 * std::cos(a)});
  }
  in.first = test::make_guide(k1);
  in.second = test::make_guide(k2);
  in.surface = SurfaceOf(patch);
  std::vector<Obj3D*> made;
  ASSERT_EQ(middle_5x_curves(in, MiddleParams5x{3, false, false, 2}, &made), kDone5x);
  ASSERT_EQ(made.size(), 3u);
  for (size_t k = 0; k < made.size(); ++k) {
    const CurveRecord* c = CurveOf(made[k]);
    for (int i = 0; i < c->count; i += 3) EXPECT_NEAR(std::hypot(c->points[i].y, c->points[i].z), 50, 1e-6);
    // Three curves split the 40 between x = 10 and x = 50 into four gaps of 10, so they start at
    // 20, 30 and 40.
    EXPECT_NEAR(c->points[0].x, 10 + 10.0 * (k + 1), 1e-3);
  }
}

TEST_F(Middle5xTest, APairOfSyncPointsSplitsBothCurvesAndZeroLengthIsRefused) {
  MiddleInput5x in;
  in.first = make_spline(straight_points({0, 0, 0}, {10, 0, 0}));
  in.second = make_spline(straight_points({0, 10, 0}, {10, 10, 0}));
  in.sync = {{2, 0, 0}, {8, 10, 0}};  // 0.2 of the first matches 0.8 of the second
  int result = -1;
  const auto segments = middle_segments(in, 1, &result);
  ASSERT_EQ(result, kDone5x);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_NEAR(segments[0].b1, 0.2, 1e-9);
  EXPECT_NEAR(segments[0].b2, 0.8, 1e-9);
  EXPECT_EQ(segments[0].n, 8);  // the longer side, 8 long, at step 1
  // Here the first curve has the longer side, from 2 to 10, so the count is again 8.
  EXPECT_EQ(segments[1].n, 8);
  // The second curve shrinks to a point; the sync points go too, so only the length can cause the
  // refusal.
  in.second = make_spline(straight_points({0, 10, 0}, {0, 10, 0}));
  in.sync.clear();
  EXPECT_EQ(middle_5x_curves(in, MiddleParams5x{1, false, false, 1}), kZeroLength5x);
}

}  // namespace
}  // namespace zor::fiveaxis
