// The intersection, tangent and tangent-arc solvers against hand-worked
// cases.
#include <gtest/gtest.h>

#include <cmath>

#include "lib2d/drafting_solvers.h"

using namespace zor2d;

namespace {

// Absolute tolerance for coordinates and distances. Literals rounded to six decimals, such as
// 4.330127, still fit inside it.
constexpr double kNear = 1e-6;

// The fields run start, a point on the arc, end, radius, centre. Both halves turn counterclockwise
// and share their end points.
ArcGeom2D upper_half(double r) { return {{r, 0}, {0, r}, {-r, 0}, r, {0, 0}}; }
ArcGeom2D lower_half(double r) { return {{-r, 0}, {0, -r}, {r, 0}, r, {0, 0}}; }

void expect_point(const Point2D& p, double x, double y) {
  EXPECT_NEAR(p.x, x, kNear);
  EXPECT_NEAR(p.y, y, kNear);
}

}  // namespace

// In the crossing rows bit 1 of the code means the point lies on A and bit 2 that it lies on B.
// The count refers to the carrying lines: it is 1 with code 0 when they cross outside both
// segments. Codes 4 and 5 appear only where a segment has shrunk to a point.
TEST(SegmentIntersection, TableOfCases) {
  struct Case {
    Point2D a1, a2, b1, b2;
    int count, code;
    Point2D p, q;
  };
  // Each row gives A's ends, B's ends, count, code, p and q. For A (0,0)-(10,10) and B
  // (0,10)-(4,6) the lines cross at (5,5), but B stops at x 4, so only A holds the point and the
  // code is 1.
  const Case cases[] = {
      // Overlap: the common part, from its end nearer A's start, whichever
      // way B runs.
      {{0, 0}, {10, 0}, {5, 0}, {15, 0}, 3, 3, {5, 0}, {10, 0}},
      {{0, 0}, {10, 0}, {15, 0}, {5, 0}, 3, 3, {5, 0}, {10, 0}},
      {{0, 0}, {10, 0}, {8, 0}, {2, 0}, 3, 3, {2, 0}, {8, 0}},
      // Touching end to end.
      {{0, 0}, {10, 0}, {10, 0}, {20, 0}, 1, 3, {10, 0}, {}},
      {{0, 0}, {10, 0}, {-5, 0}, {0, 0}, 1, 3, {0, 0}, {}},
      // A point segment on the other, and beside it.
      {{5, 0}, {5, 0}, {0, 0}, {10, 0}, 1, 5, {5, 0}, {}},
      {{0, 5}, {0, 5}, {0, 0}, {10, 0}, 0, 0, {}, {}},
      // Two points.
      {{3, 3}, {3, 3}, {3, 3}, {3, 3}, 1, 4, {3, 3}, {}},
      // Crossing: on both, on A only, on B only, on neither.
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 3, {5, 5}, {}},
      {{0, 0}, {10, 10}, {0, 10}, {4, 6}, 1, 1, {5, 5}, {}},
      {{0, 0}, {4, 4}, {0, 10}, {10, 0}, 1, 2, {5, 5}, {}},
      {{0, 0}, {1, 1}, {0, 10}, {1, 9}, 1, 0, {5, 5}, {}},
      // Parallel apart.
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y << " " << c.b2.x << "," << c.b2.y);
    const SegmentHit2D h = segment_intersection(c.a1, c.a2, c.b1, c.b2);
    EXPECT_EQ(h.count, c.count);
    EXPECT_EQ(h.code, c.code);
    // Only an overlap, count 3, has a second point; the empty points in the other rows are not
    // compared.
    if (c.count) expect_point(h.p, c.p.x, c.p.y);
    if (c.count == 3) expect_point(h.q, c.q.x, c.q.y);
  }
}

// The address form takes all x values before the y values, the pairs of A ahead of those of B. The
// numbers are the first row of the table above.
TEST(SegmentIntersection, AddressFormAgrees) {
  double ax1 = 0, ax2 = 10, bx1 = 5, bx2 = 15, ay1 = 0, ay2 = 0, by1 = 0, by2 = 0, x, y, x2, y2;
  int count, code;
  SegmentIntersection2D(&ax1, &ax2, &bx1, &bx2, &ay1, &ay2, &by1, &by2, &count, &code, &x, &y, &x2, &y2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(code, 3);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(x2, 10);
}

// The count is that of the full circle, while code1 and code2 tell for p and q whether each lies
// on the segment (1) and on the arc's span (2).
TEST(LineArcIntersection, ThroughTheCentreNearerStartFirst) {
  const ArcHit2D h = line_arc_intersection({-10, 0}, {10, 0}, upper_half(5));
  ASSERT_EQ(h.count, 2);
  expect_point(h.p, -5, 0);
  expect_point(h.q, 5, 0);
  EXPECT_EQ(h.code1, 3);  // the arc's end points
  EXPECT_EQ(h.code2, 3);
  // Reversing the line swaps the two points, because p is the one nearer the line's start.
  const ArcHit2D back = line_arc_intersection({10, 0}, {-10, 0}, upper_half(5));
  expect_point(back.p, 5, 0);
  // A vertical line through the lower half only reaches the upper point on the span.
  const ArcHit2D v = line_arc_intersection({0, -10}, {0, 10}, upper_half(5));
  ASSERT_EQ(v.count, 2);
  expect_point(v.p, 0, -5);
  EXPECT_EQ(v.code1, 1);
  EXPECT_EQ(v.code2, 3);
  // A tangent gives the point twice; a miss gives none.
  const ArcHit2D t = line_arc_intersection({-10, 5}, {10, 5}, upper_half(5));
  // A count of 2 therefore does not promise two different points.
  ASSERT_EQ(t.count, 2);
  expect_point(t.p, 0, 5);
  expect_point(t.q, 0, 5);
  EXPECT_EQ(line_arc_intersection({-10, 7}, {10, 7}, upper_half(5)).count, 0);
}

// On one circle the count names the relation: 3 for a common part with its ends in p and q, 4 for
// halves that share only their end points, 5 for equal arcs.
TEST(ArcArcIntersection, SameCircleCases) {
  EXPECT_EQ(arc_arc_intersection(upper_half(5), lower_half(5)).count, 4);
  const ArcHit2D same = arc_arc_intersection(upper_half(5), upper_half(5));
  EXPECT_EQ(same.count, 5);
  // A quarter inside the half: the common part is the quarter.
  const double q = 5 / std::sqrt(2.0);
  const ArcGeom2D quarter{{5, 0}, {q, q}, {0, 5}, 5, {0, 0}};
  const ArcHit2D part = arc_arc_intersection(upper_half(5), quarter);
  ASSERT_EQ(part.count, 3);
  expect_point(part.p, 5, 0);
  expect_point(part.q, 0, 5);
  // Crossing circles: two points, coded by span.
  const ArcGeom2D shifted{{11, 0}, {6, 5}, {1, 0}, 5, {6, 0}};
  const ArcHit2D x = arc_arc_intersection(upper_half(5), shifted);
  // Two circles of radius 5 with centres 6 apart cross at x 3 and y plus or minus 4, since 25 - 9
  // = 16. The absolute value leaves open which point comes first.
  ASSERT_EQ(x.count, 2);
  EXPECT_NEAR(x.p.x, 3, kNear);
  EXPECT_NEAR(std::fabs(x.p.y), 4, kNear);
}

TEST(CircleCircleIntersection, CrossingAndApart) {
  const ArcHit2D h = circle_circle_intersection({0, 0}, 5, {6, 0}, 5);
  ASSERT_EQ(h.count, 2);
  EXPECT_NEAR(h.p.x, 3, kNear);
  EXPECT_NEAR(h.q.x, 3, kNear);
  // The two heights cancel, so the points mirror each other about the line of centres whichever is
  // listed first.
  EXPECT_NEAR(h.p.y + h.q.y, 0, kNear);
  EXPECT_EQ(circle_circle_intersection({0, 0}, 1, {6, 0}, 1).count, 0);
}

// From 10 away, a circle of radius 5 is touched at x = 25 / 10 = 2.5. The result tells whether the
// point is on the arc: variant 2 returns 0 for the lower point and still writes it to t.
TEST(TangentPointArc, VariantsOnTheUpperHalf) {
  Point2D t;
  EXPECT_EQ(tangent_point_arc({10, 0}, upper_half(5), 1, &t), 1);
  expect_point(t, 2.5, 4.330127);
  EXPECT_EQ(tangent_point_arc({10, 0}, upper_half(5), 2, &t), 0);
  expect_point(t, 2.5, -4.330127);
  EXPECT_EQ(tangent_point_arc({3, 0}, upper_half(5), 1, &t), 0);  // inside
}

TEST(TangentArcArc, OuterAndInner) {
  const ArcGeom2D a{{0, -1}, {1, 0}, {0, 1}, 1, {0, 0}};
  const ArcGeom2D full_a{{-1, 0}, {0, -1}, {1, 0}, 1, {0, 0}};
  Point2D t1, t2;
  // Equal radii, the upper tangent of two circles on the x axis.
  const ArcGeom2D up_a{{1, 0}, {0, 1}, {-1, 0}, 1, {0, 0}}, up_b{{11, 0}, {10, 1}, {9, 0}, 1, {10, 0}};
  EXPECT_EQ(tangent_arc_arc(up_a, up_b, 2, &t1, &t2), 2);
  expect_point(t1, 0, 1);
  expect_point(t2, 10, 1);
  // Crossing circles have no inner tangents.
  const ArcGeom2D near_b{{2.5, 0}, {1.5, 1}, {0.5, 0}, 1, {1.5, 0}};
  // The centres are 1.5 apart, less than the radii's sum of 2, so no line can pass between the
  // circles.
  EXPECT_EQ(tangent_arc_arc(up_a, near_b, 3, &t1, &t2), 0);
  EXPECT_EQ(tangent_arc_arc(up_a, near_b, 4, &t1, &t2), 0);
  // Apart: an inner tangent crosses between them and touches both.
  const ArcGeom2D down_b{{9, 0}, {10, -1}, {11, 0}, 1, {10, 0}};
  // Both calls write the same t1 and t2, and C++ does not fix which operand of the sum runs first.
  // The checks below hold for either inner tangent.
  const int found = tangent_arc_arc(up_a, down_b, 3, &t1, &t2) + tangent_arc_arc(up_a, down_b, 4, &t1, &t2);
  EXPECT_GT(found, 0);
  EXPECT_NEAR(std::hypot(t1.x, t1.y), 1, kNear);
  EXPECT_NEAR(std::hypot(t2.x - 10, t2.y), 1, kNear);
  // True only when the product is not positive, which puts the touching points on opposite sides
  // of the x axis.
  EXPECT_NEAR(t1.y * t2.y, -std::fabs(t1.y * t2.y), kNear);  // opposite sides
  (void)a, (void)full_a;
}

TEST(FilletLineLine, CornerAndReversed) {
  Fillet2D f{};
  // Each line is given far end first and corner end second. Radius 1 at a right angle puts the
  // tangent points 1 from the corner and the centre at (1,1).
  ASSERT_EQ(fillet_line_line({10, 0}, {0, 0}, {0, 10}, {0, 0}, 1, &f), 0);
  expect_point(f.t1, 1, 0);
  expect_point(f.t2, 0, 1);
  expect_point(f.c, 1, 1);
  EXPECT_NEAR(std::hypot(f.m.x - 1, f.m.y - 1), 1, kNear);
  // The middle point must lie on the corner's side of the centre, or the arc would bulge the wrong
  // way.
  EXPECT_LT(f.m.x, 1);
  // The same two lines given corner end first are refused, so the order of the ends is part of the
  // input.
  EXPECT_EQ(fillet_line_line({0, 0}, {10, 0}, {0, 0}, {0, 10}, 1, &f), kArcOutsideSegment);
  EXPECT_EQ(fillet_line_line({10, 0}, {0, 0}, {10, 1}, {0, 1}, 1, &f), kArcLinesParallel);
  // Radius 20 needs tangent points 20 from the corner, and the lines are 10 long.
  EXPECT_EQ(fillet_line_line({10, 0}, {0, 0}, {0, 10}, {0, 0}, 20, &f), kArcOutsideSegment);
  // Address form.
  double a1x = 10, a1y = 0, a2x = 0, a2y = 0, b1x = 0, b1y = 10, b2x = 0, b2y = 0, r = 1, cx, cy, t1x, t1y, mx, my,
         t2x, t2y;
  // Starts at a value other than 0, so the check below proves that the call wrote it.
  int err = -1;
  FilletLineLine2D(&a1x, &a1y, &a2x, &a2y, &b1x, &b1y, &b2x, &b2y, &r, &cx, &cy, &t1x, &t1y, &mx, &my, &t2x, &t2y,
                   &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(t2y, 1, kNear);
}

TEST(TangentArcErrors, TableOfCodes) {
  Point2D c, m, t;
  // The later checks override: a start at the centre with an end far off
  // reports the differing radii.
  EXPECT_EQ(arc_mid_point_by_centre({0, 0}, {0, 0}, {5, 0}, 1, &m), kArcRadiiDiffer);
  // The radii differ by 0.005 here, which passes as equal, so the error about the centre is not
  // overridden.
  EXPECT_EQ(arc_mid_point_by_centre({0, 0}, {0, 0}, {0.005, 0}, 1, &m), kArcStartAtCentre);
  EXPECT_EQ(arc_mid_point_by_centre({0, 0}, {0.005, 0}, {0, 0}, 1, &m), kArcEndAtCentre);
  EXPECT_EQ(arc_mid_point_by_centre({0, 0}, {5, 0}, {5, 0}, 1, &m), kArcPointsCoincide);
  EXPECT_EQ(arc_mid_point_by_centre({0, 0}, {5, 0}, {0, 6}, 1, &m), kArcRadiiDiffer);
  ASSERT_EQ(arc_mid_point_by_centre({0, 0}, {5, 0}, {0, 5}, 1, &m), 0);
  EXPECT_NEAR(m.x, 5 / std::sqrt(2.0), kNear);  // the short arc
  ASSERT_EQ(arc_mid_point_by_centre({0, 0}, {5, 0}, {0, 5}, -1, &m), 0);
  EXPECT_NEAR(m.x, -5 / std::sqrt(2.0), kNear);  // the long arc
  EXPECT_EQ(arc_through_two_points({0, 0}, {0, 0}, 1, 1, &c, &m), kArcPointsCoincide);
  EXPECT_EQ(arc_through_two_points({0, 0}, {5, 0}, 1, 1, &c, &m), kArcPointsTooFar);
  ASSERT_EQ(arc_through_two_points({0, 0}, {2, 0}, 1, 1, &c, &m), 0);  // a diameter apart
  expect_point(c, 1, 0);
  EXPECT_EQ(arc_point_line_tangent({5, 0}, {0, 0}, {10, 0}, 1, &c, &m, &t), kArcPointOnLine);
  EXPECT_EQ(arc_point_line_tangent({5, 1}, {0, 0}, {0, 0}, 1, &c, &m, &t), kArcSegmentEmpty);
  // A circle of radius 1 resting on the line reaches a height of 2 at most, and the point is at 3.
  EXPECT_EQ(arc_point_line_tangent({5, 3}, {0, 0}, {10, 0}, 1, &c, &m, &t), kArcPointsTooFar);
  ASSERT_EQ(arc_point_line_tangent({5, 1}, {0, 0}, {10, 0}, 1, &c, &m, &t), 0);
  // At height 1 the centre is level with the point and 1 to its side, at x 4 or 6; side 1 takes 4.
  expect_point(t, 4, 0);
  expect_point(c, 4, 1);
  // The same construction puts the touch at x -0.5, before the line begins.
  EXPECT_EQ(arc_point_line_tangent({0.5, 1}, {0, 0}, {10, 0}, 1, &c, &m, &t), kArcOutsideSegment);
}

TEST(ArcPointArcTangent, OuterTouchCutsTheGivenArc) {
  ArcGeom2D arc = upper_half(5);
  Point2D nc, nm;
  // The centre must be 5 + 2 = 7 from the origin and 2 from (0,8). The arc goes in by address
  // because its end is moved to the touching point.
  ASSERT_EQ(arc_point_arc_tangent({0, 8}, &arc, 2, 1, &nc, &nm), 0);
  // The new circle touches the given one from outside.
  EXPECT_NEAR(std::hypot(nc.x, nc.y), 7, kNear);
  EXPECT_NEAR(std::hypot(nc.x, nc.y - 8), 2, kNear);
  EXPECT_NEAR(std::hypot(arc.e.x, arc.e.y), 5, kNear);
  EXPECT_NEAR(std::hypot(arc.e.x - nc.x, arc.e.y - nc.y), 2, kNear);
  ArcGeom2D far = upper_half(5);
  // The new circle reaches at most 5 + 2 * 2 = 9 from the origin, well short of 20.
  EXPECT_EQ(arc_point_arc_tangent({0, 20}, &far, 2, 1, &nc, &nm), kArcNoTangentArc);
  ArcGeom2D flat{{0, 0}, {1, 0}, {2, 0}, 5, {0, 0}};
  EXPECT_NE(arc_point_arc_tangent({0, 10}, &flat, 2, 1, &nc, &nm), 0);
}

TEST(ArcsTangentToTwoArcs, OuterSlotsTouchBoth) {
  const ArcGeom2D a{{1, 0}, {0, 1}, {-1, 0}, 1, {0, 0}};
  const ArcGeom2D b{{11, 0}, {10, 1}, {9, 0}, 1, {10, 0}};
  double s[10][6];
  // Bit n - 1 of the mask marks slot n as filled. A row holds the x of both touching points, then
  // their y, then the centre.
  const int mask = arcs_tangent_to_two_arcs(a, b, 6, s);
  // Slots 3 and 4: about both from outside; the one above touches the arcs.
  ASSERT_TRUE((mask & 4) != 0 || (mask & 8) != 0) << mask;
  // The centres lie at x 5, 7 from both, so at y plus or minus 4.9. The lower circle touches below
  // the axis, off both upper halves, so just one bit may be set.
  ASSERT_FALSE((mask & 4) != 0 && (mask & 8) != 0) << mask;
  const double* o = s[(mask & 4) ? 2 : 3];
  EXPECT_GT(o[5], 0);
  EXPECT_NEAR(std::hypot(o[4] - 0, o[5]), 7, kNear);
  EXPECT_NEAR(std::hypot(o[4] - 10, o[5]), 7, kNear);
  EXPECT_NEAR(std::hypot(o[0], o[2]), 1, kNear);
  EXPECT_NEAR(std::hypot(o[1] - 10, o[3]), 1, kNear);
}

TEST(UnitVector, YFirstAndZero) {
  double px = 0, py = 0, qx = 3, qy = 4, uy, ux;
  // The address form returns y ahead of x: 4 / 5 and then 3 / 5.
  UnitVector2D(&px, &py, &qx, &qy, &uy, &ux);
  EXPECT_DOUBLE_EQ(uy, 0.8);
  EXPECT_DOUBLE_EQ(ux, 0.6);
  const Point2D z = unit_vector({1, 1}, {1, 1});
  // Equal points give zero rather than a division by a zero length.
  EXPECT_EQ(z.x, 0);
}

TEST(LineDirection, MixedSenseAndShort) {
  // The points are 5 apart. Both cosines come out positive although x falls from 3 to 0 while y
  // rises from 0 to 4, so the pair is not the direction from the first point to the second.
  const LineDir2D d = line_direction(3, 0, 0, 4);
  EXPECT_EQ(d.flag, 0);
  EXPECT_DOUBLE_EQ(d.cx, 0.6);
  EXPECT_DOUBLE_EQ(d.cy, 0.8);
  EXPECT_EQ(line_direction(0, 0.0001, 0, 0).flag, -2);
}
