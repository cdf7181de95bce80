// The guarded polyline view: offsets, bad indexes and tangent estimates.
#include "kernel/poly_acc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::expect_point;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

TEST(bexPolylineAccess, OffsetMovesTheBaseAndBadIndexesReadNothingOutside) {
  take_checks();
  Vector3 pts[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  bexPolylineAccess v(pts, 5);
  // Index 0 now means pts[2] and the count drops to 5 - 2 = 3. One step back, -1, still reads
  // pts[1], but -2 is refused even though it would land on pts[0].
  v.set_offset(2);
  EXPECT_EQ(v.count(), 3);
  expect_point(v.point(0), 2, 0, 0);
  expect_point(v.point(-1), 1, 0, 0);
  EXPECT_EQ(take_checks(), Texts{});
  EXPECT_TRUE(v.point(3).is_invalid());
  EXPECT_EQ(take_checks(), Texts{"invalid argument | \nBase above length"});
  EXPECT_TRUE(v.point(-2).is_invalid());
  EXPECT_EQ(take_checks(), Texts{"invalid argument | \nWrong index"});
  // A refused offset leaves the previous one in force.
  v.set_offset(6);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | \nCan't make offset above size"});
  EXPECT_EQ(v.offset(), 2);
}

TEST(bexPolylineAccess, TangentsFromTheNeighbours) {
  take_checks();
  Vector3 pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  bexPolylineAccess v(pts, 3);
  const double r2 = 1 / std::sqrt(2.0), r10 = 1 / std::sqrt(10.0);
  // The expected values match the parabola through the three points: the middle takes p2 - p0 =
  // (1, 1), the start -3 p0 + 4 p1 - p2 = (3, -1), the end p0 - 4 p1 + 3 p2 = (-1, 3), each scaled
  // to length 1.
  expect_point(v.tangent(1, 0), r2, r2, 0);
  expect_point(v.tangent(0, 0), 3 * r10, -r10, 0);
  expect_point(v.tangent(2, 0), -r10, 3 * r10, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(bexPolylineAccess, SmoothRunEndsWhereTheBendIsTighterThanTheRadius) {
  take_checks();
  Vector3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  bexPolylineAccess v(line, 4);
  EXPECT_EQ(v.smooth_run_end(10, 5.0), 4);
  Vector3 bend[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  bexPolylineAccess b(bend, 4);
  // The circle through the last three points has radius 0.71, below 5. The run ends at 3, one past
  // the corner point.
  EXPECT_EQ(b.smooth_run_end(10, 5.0), 3);
  EXPECT_EQ(take_checks(), Texts{});
}

}  // namespace
