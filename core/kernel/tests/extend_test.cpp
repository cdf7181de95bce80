/*
 * Extends cubic Bezier segments past their end, by a length or to a target point, and compares the
 * new hulls with points worked out by hand. Each extension starts at the source's last hull point
 * and takes its direction and bend from the last hull legs. The coordinate-array forms must
 * reproduce the results of the segment forms. Tests that look at reports drain the earlier ones
 * first, so that leftovers are not counted.
 */
#include "kernel/extend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bezier_fixture.h"
#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::take_checks;
using kernel_test::Texts;
using kernel_test::expect_point;
using kernel_test::make_bez;

namespace {

TEST(Extend, StraightSegmentExtendsStraightAndEvenly) {
  giBezSeg src = make_bez({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
  giBezSeg out;
  giExtendBezSeg(src, out, 6.0);
  // Length 6 is shared by three equal legs of 2, giving x = 3, 5, 7, 9.
  for (int i = 0; i < 4; ++i) expect_point(out.hull(i), 3 + 2 * i, 0, 0);
  EXPECT_NEAR(out.hull_length(), 6.0, 1e-12);
}

TEST(Extend, CoincidentEndPointsExtendAlongP3MinusP1) {
  giBezSeg src = make_bez({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0});
  giBezSeg out;
  giExtendBezSeg(src, out, 15.0);
  // The last leg has no length, so the direction is (3, 4, 0), of length 5, and 15 makes three
  // such steps.
  for (int i = 0; i < 4; ++i) expect_point(out.hull(i), 3 + 3 * i, 4 + 4 * i, 0);
}

TEST(Extend, BendingFollowsTheLastTwoHullLegs) {
  // Last legs turn by 90 degrees: a = (1,0,0), b = (0,1,0).
  giBezSeg src = make_bez({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  double hull = src.hull_length();  // 3
  giBezSeg longer, shorter;
  giExtendBezSeg(src, longer, 6.0);  // longer than the hull: full angle
  // From (1, 1) the first leg goes 2 along b, the second turns by 90 degrees, and the third runs
  // straight on without turning again.
  expect_point(longer.hull(1), 1, 3, 0);
  expect_point(longer.hull(2), -1, 3, 0);
  expect_point(longer.hull(3), -3, 3, 0);
  giExtendBezSeg(src, shorter, 1.5);  // half the hull: half the angle
  // Three legs share 1.5, and the turn is 90 * 1.5 / 3 = 45 degrees.
  double leg = 0.5;
  expect_point(shorter.hull(1), 1, 1 + leg, 0);
  expect_point(shorter.hull(2), 1 - leg * std::sin(M_PI / 4), 1 + leg + leg * std::cos(M_PI / 4), 0);
  EXPECT_NEAR(shorter.hull_length(), 1.5, 1e-12);
  EXPECT_EQ(hull, 3.0);
}

TEST(Extend, ToPointKeepsTheEndTangent) {
  take_checks();
  giBezSeg src = make_bez({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
  giBezSeg out;
  giExtendBezSegToPoint(src, out, Vector3(3, 6, 0));
  expect_point(out.hull(0), 3, 0, 0);
  expect_point(out.hull(1), 5, 0, 0);  // end leg scaled by 6 / 3
  // Halfway between hull(1) at (5, 0) and the target (3, 6).
  expect_point(out.hull(2), 4, 3, 0);
  expect_point(out.hull(3), 3, 6, 0);
  EXPECT_TRUE(take_checks().empty());
  giExtendBezSegToPoint(src, out, Vector3(3, 0, 0));
  EXPECT_EQ(take_checks(), Texts{"can't extend to segment end"});
}

TEST(Extend, CoordinateArrayWrappers) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 0, 0, 0}, z[4] = {1, 1, 1, 1};
  double ox[4], oy[4], oz[4];
  giExtendBezSegXYZ(x, y, z, 3.0, ox, oy, oz);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(ox[i], 3 + i, 1e-12);
    EXPECT_NEAR(oz[i], 1, 1e-12);
  }
  giExtendBezSegXY(x, y, 3.0, ox, oy);
  EXPECT_NEAR(ox[3], 6, 1e-12);
  giExtendBezSegToPointXY(x, y, 3, 6, ox, oy);
  EXPECT_NEAR(oy[3], 6, 1e-12);
  EXPECT_NEAR(ox[1], 5, 1e-12);
}

TEST(Extend, BadArgumentsReportAndStillWrite) {
  take_checks();
  giBezSeg src = make_bez({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
  giBezSeg out;
  giExtendBezSeg(src, out, 0.0);
  EXPECT_EQ(take_checks().front(), "length not positive");
  // A default-built segment is invalid, so validity here shows that the hull was written despite
  // the report.
  EXPECT_EQ(out.is_valid(), 1);
}

}  // namespace
