#include <gtest/gtest.h>

#include <cmath>

#include "test_util.h"

namespace {

using ElementDistanceTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;

BCntElement Arc(double ex, double ey, double cx, double cy, int dir) {
  return ArcElement(ex, ey, cx, cy, dir);
}

TEST_F(ElementDistanceTest, PointToSegmentAndArc) {
  double along, d;
  PointLineNearest(5, 3, 0, 0, 10, 0, &along, &d);
  EXPECT_DOUBLE_EQ(along, 5);
  EXPECT_DOUBLE_EQ(d, 3);
  PointLineNearest(-3, 4, 0, 0, 10, 0, &along, &d);
  EXPECT_EQ(along, 0);
  EXPECT_DOUBLE_EQ(d, 5);
  PointLineNearest(3, 4, 0, 0, 0, 1e-9, &along, &d);  // short segment: the point a
  EXPECT_EQ(along, 0);
  EXPECT_DOUBLE_EQ(d, 5);
  BCntElement q = Arc(0, 1, 0, 0, 1);
  PointArcDistance(0, 0, 1, 0, &q, &along, &d);  // at the centre
  EXPECT_EQ(d, 1);
  EXPECT_EQ(along, 0);
  double x, y;
  ProjectPointOnArc(0, 0, 1, 0, &q, &x, &y, &d);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  PointArcDistance(2, 2, 1, 0, &q, &along, &d);
  EXPECT_NEAR(along, kPi / 4, 1e-12);
  EXPECT_NEAR(d, std::sqrt(8) - 1, 1e-12);
  PointArcDistance(0, -2, 1, 0, &q, &along, &d);  // beyond the sweep: the start wins
  EXPECT_EQ(along, 0);
  EXPECT_NEAR(d, std::sqrt(5), 1e-12);
}

TEST_F(ElementDistanceTest, TurnSenseAndJunctionAngle) {
  EXPECT_EQ(TurnSense(0, 0, 0, 0, 1, 1), -2);
  EXPECT_EQ(TurnSense(0, 0, -1, 0, 1, 0), 0);   // straight
  EXPECT_EQ(TurnSense(0, 0, 0, -1, 1, 0), 1);  // up, then right: a right turn
  EXPECT_EQ(TurnSense(0, 0, 0, 1, 1, 0), -1);  // down, then right: a left turn
  BCntElement* c = MakePolyline({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}});
  BCntElement* e1 = c->next;
  EXPECT_NEAR(JunctionAngle(c, e1, e1->next), kPi / 2, 1e-12);  // left turn
  BCntElement* e2 = e1->next;
  EXPECT_NEAR(JunctionAngle(e1, e2, e2->next), -kPi / 2, 1e-12);  // right turn
  BCntElement* e3 = e2->next;
  EXPECT_NEAR(JunctionAngle(e2, e3, e3->next), kPi, 1e-12);  // straight on
  double x, y;
  PolarPointAtElementEnd(c, e1, 2, 0, &x, &y);  // backward along the line
  EXPECT_NEAR(x, -1, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  FreeBCntElements(&c);
}

TEST_F(ElementDistanceTest, CircleCrossings) {
  double x1, y1, x2, y2, R = 1;
  EXPECT_EQ(CircleSegmentCrossings(0, 0, -2, 0, 2, 0, &x1, &y1, &x2, &y2, &R), 2);
  EXPECT_DOUBLE_EQ(x1, -1);
  EXPECT_DOUBLE_EQ(x2, 1);
  R = 1;
  EXPECT_EQ(CircleSegmentCrossings(0, 0, -2, 3, 2, 3, &x1, &y1, &x2, &y2, &R), 0);
  EXPECT_DOUBLE_EQ(R, 3);  // the nearest point of the segment
  BCntElement q = Arc(-1, 0, 0, 0, 1);
  R = 5;
  EXPECT_EQ(CircleElementCrossings(0, 0, 1, 0, &q, &x1, &y1, &x2, &y2, &R), 3);
  EXPECT_EQ(R, 1);
  R = 1;
  EXPECT_EQ(CircleElementCrossings(1, 0, 1, 0, &q, &x1, &y1, &x2, &y2, &R), 1);
  EXPECT_NEAR(std::hypot(x1 - 1, y1), 1, 1e-12);
}

TEST_F(ElementDistanceTest, ElementPairs) {
  double pa, pb, d;
  LinesDistanceEx(0, 0, 10, 0, 5, -5, 5, 5, &pa, &pb, &d);  // crossing
  EXPECT_EQ(d, 0);
  EXPECT_DOUBLE_EQ(pa, 5);
  EXPECT_DOUBLE_EQ(pb, 5);
  LinesDistanceEx(0, 0, 10, 0, 2, 3, 8, 3, &pa, &pb, &d);  // parallel overlap
  EXPECT_DOUBLE_EQ(d, 3);
  LinesDistanceEx(0, 0, 10, 0, 5, 2, 5, 6, &pa, &pb, &d);  // perpendicular, not reaching
  EXPECT_DOUBLE_EQ(d, 2);
  EXPECT_DOUBLE_EQ(pa, 5);
  EXPECT_DOUBLE_EQ(pb, 0);
  LinesDistanceEx(0, 0, 10, 0, 12, 1, 20, 5, &pa, &pb, &d);
  EXPECT_NEAR(d, std::hypot(2, 1), 1e-12);
  EXPECT_DOUBLE_EQ(pa, 10);
  BCntElement half = Arc(-1, 0, 0, 0, 1);
  LineArcDistanceEx(-2, 3, 2, 3, 1, 0, &half, &pa, &pb, &d);
  EXPECT_NEAR(d, 2, 1e-12);
  EXPECT_NEAR(pa, 2, 1e-12);
  EXPECT_NEAR(pb, kPi / 2, 1e-12);
  LineArcDistanceEx(-2, 0.5, 2, 0.5, 1, 0, &half, &pa, &pb, &d);
  EXPECT_EQ(d, 0);
  BCntElement other = Arc(2, 5, 3, 5, -1);  // lower half of a circle about (3, 5)
  ArcsDistanceEx(1, 0, &half, 4, 5, &other, &pa, &pb, &d);
  EXPECT_NEAR(d, std::hypot(3, 5) - 2, 1e-9);
  BCntElement inner = Arc(-0.5, 0, 0, 0, 1);
  ArcsDistance(1, 0, &half, 0.5, 0, &inner, &d);  // concentric: end points only
  EXPECT_NEAR(d, 0.5, 1e-12);
}

}  // namespace
