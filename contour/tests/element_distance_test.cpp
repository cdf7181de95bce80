#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "point_tests.h"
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

// The sure test of an arc's distance never claims a point the measure puts
// beyond the tolerance, and takes the points near the inside of the
// stretch: probes all round the circle and either side of it, just within
// and just beyond each end, on a quarter arc, a shallow arc of a large
// circle either way round and a half turn.
TEST_F(ElementDistanceTest, ArcDistanceSurelyAtMostOnlyWhereMeasured) {
  struct Case {
    double sx, sy, ex, ey, cx, cy;
    int dir;
  };
  const double shallow = std::sqrt(500.0 * 500.0 - 45.0 * 45.0);
  const Case cases[] = {
      {100, 0, 0, 100, 0, 0, 1},
      {0, 100, 100, 0, 0, 0, -1},
      {-45, 0, 45, 0, 0, -shallow, -1},
      {45, 0, -45, 0, 0, -shallow, 1},
      {3, 0, -1, 0, 1, 0, 1},
  };
  for (const double tol : {gEngineTol.tolAccuracy, gEngineTol.tolFar}) {
    int taken = 0;
    for (const Case& k : cases) {
      BCntElement start{};
      start.x = k.sx;
      start.y = k.sy;
      const BCntElement arc = Arc(k.ex, k.ey, k.cx, k.cy, k.dir);
      const double r = arc.radius;
      const double a0 = std::atan2(k.sy - k.cy, k.sx - k.cx);
      const double a1 = std::atan2(k.ey - k.cy, k.ex - k.cx);
      double sweep = (a1 - a0) * k.dir;
      if (sweep <= 0) sweep += 2 * kPi;
      std::vector<double> angles;
      for (int i = 0; i < 64; ++i) angles.push_back(a0 + k.dir * i * 2 * kPi / 64);
      for (double da : {-1e-5, -1e-7, 1e-9, 1e-7, 1e-5})
        for (double end : {a0, a1}) angles.push_back(end + k.dir * da);
      for (const double a : angles)
        for (const double off : {-3.0, -1.01, -0.99, -0.5, 0.0, 0.5, 0.99, 1.01, 3.0}) {
          const double x = k.cx + (r + off * tol) * std::cos(a);
          const double y = k.cy + (r + off * tol) * std::sin(a);
          const bool sure = ArcDistanceSurelyAtMost(x, y, &start, &arc, tol);
          const double measured = ElementDistance(x, y, &start, &arc);
          if (sure) {
            ++taken;
            EXPECT_LE(measured, tol) << k.sx << " " << k.sy << " " << a << " " << off;
          }
          // Well inside the stretch and well within the tolerance of the
          // circle the sure test takes the point.
          double along = (a - a0) * k.dir;
          while (along < 0) along += 2 * kPi;
          while (along >= 2 * kPi) along -= 2 * kPi;
          if (std::fabs(off) <= 0.5 && along > 0.05 * sweep && along < 0.95 * sweep) {
            EXPECT_TRUE(sure) << k.sx << " " << k.sy << " " << a << " " << off;
          }
        }
    }
    EXPECT_GT(taken, 100);
  }
  // A line is left to the measure.
  BCntElement from{}, line{};
  line.x = 10;
  EXPECT_FALSE(ArcDistanceSurelyAtMost(5, 0, &from, &line, gEngineTol.tolFar));
}

}  // namespace
