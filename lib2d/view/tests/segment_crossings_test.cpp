// The segment-segment and segment-arc crossings: where two pieces touch,
// run parallel, overlap on one line, or meet an arc at a tangent or at its
// end points, and the point each leaves as the nearest point.
#include <gtest/gtest.h>

#include <cmath>

#include "lib2d/group_list2d.h"
#include "lib2d/pick_state2d.h"

namespace {

// The point is compared only when crosses is nonzero, so the zeros in the rows that expect no
// crossing are placeholders.
struct Expected {
  int crosses;
  double x, y;
};

// Reads back the point that the crossing call just made left in the shared pick state, so it must
// run before another call stores a new one. The third value is fetched because the getter returns
// three, but it is not checked.
void ExpectNearestPoint(const Expected& want) {
  if (!want.crosses) return;
  double x, y, t;
  get_nearest_point(&x, &y, &t);
  EXPECT_NEAR(x, want.x, 1e-9);
  EXPECT_NEAR(y, want.y, 1e-9);
}

TEST(SegmentCrossings, SegmentAgainstSegment) {
  struct Case {
    const char* what;
    double ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
    Expected want;
  };
  // In the rows with a collinear overlap the expected point is the end of the shared stretch with
  // the smaller x, whichever way the segments run: 0-10 against 15-5 shares 5-10 and gives 5. The
  // nearly parallel row climbs from -1e-6 to 1e-6 over a length of 10, so it meets y = 0 at x = 5
  // and must not be taken for parallel.
  const Case cases[] = {
      {"crossing inside both", 0, 0, 10, 10, 0, 10, 10, 0, {1, 5, 5}},
      {"an end touching the middle", 0, 0, 10, 0, 5, 0, 5, 5, {1, 5, 0}},
      {"ends meeting at an angle", 0, 0, 10, 0, 10, 0, 10, 5, {1, 10, 0}},
      {"stopping short", 0, 0, 10, 0, 5, 1, 5, 5, {0, 0, 0}},
      {"lines crossing outside both", 0, 0, 1, 1, 3, 0, 2, 1, {0, 0, 0}},
      {"parallel apart", 0, 0, 10, 0, 0, 1, 10, 1, {0, 0, 0}},
      {"nearly parallel, crossing", 0, 0, 10, 0, 0, -1e-6, 10, 1e-6, {1, 5, 0}},
      {"collinear overlap", 0, 0, 10, 0, 5, 0, 15, 0, {1, 5, 0}},
      {"collinear overlap, second reversed", 0, 0, 10, 0, 15, 0, 5, 0, {1, 5, 0}},
      {"collinear, second within the first", 0, 0, 10, 0, 3, 0, 2, 0, {1, 2, 0}},
      {"collinear, first within the second", 2, 0, 3, 0, 0, 0, 10, 0, {1, 2, 0}},
      {"collinear, ends meeting", 0, 0, 10, 0, 10, 0, 20, 0, {1, 10, 0}},
      {"collinear apart", 0, 0, 10, 0, 11, 0, 20, 0, {0, 0, 0}},
      {"a point on the segment", 5, 0, 5, 0, 0, 0, 10, 0, {1, 5, 0}},
      {"a point off the segment", 0, 5, 0, 5, 0, 0, 10, 0, {0, 0, 0}},
      {"two equal points", 3, 4, 3, 4, 3, 4, 3, 4, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects (-99, -99), so a call that reports a crossing without storing its point
    // cannot pass on the point of the row before.
    set_nearest_point(-99, -99, 0);
    EXPECT_EQ(SegmentSegmentCrossing2D(c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2), c.want.crosses);
    ExpectNearestPoint(c.want);
  }
}

TEST(SegmentCrossings, SegmentAgainstArc) {
  // About 7.071, both coordinates of the point at 45 degrees on the circle of radius 10.
  const double h = 10 / std::sqrt(2.0);
  // Start, end and a point in between; the centre (0, 0) and the radius 10 are fixed in the call
  // below. The point in between settles which part of the circle is meant.
  struct Arc {
    double sx, sy, ex, ey, mx, my;
  };
  const Arc upper{10, 0, -10, 0, 0, 10};     // counter-clockwise over the top
  const Arc upper_cw{-10, 0, 10, 0, 0, 10};  // the same arc clockwise
  const Arc quarter{10, 0, 0, 10, h, h};
  const Arc whole{10, 0, 10, 0, -10, 0};     // start = end: the circle
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    Arc arc;
    Expected want;
  };
  // The segment to (20, -0.001) meets the circle near y = -0.0005, just below the arc's start, so
  // the test for the span must be finer than that.
  const Case cases[] = {
      {"through the middle", 0, 0, 20, 20, quarter, {1, h, h}},
      {"tangent inside the span", -5, 10, 5, 10, upper, {1, 0, 10}},
      {"tangent at 45 degrees", h - 5, h + 5, h + 5, h - 5, quarter, {1, h, h}},
      {"tangent outside the span", -5, -10, 5, -10, upper, {0, 0, 0}},
      {"passing above", -5, 11, 5, 11, upper, {0, 0, 0}},
      {"through the start point", 0, 0, 20, 0, upper, {1, 10, 0}},
      {"through the end point", -20, 0, 0, 0, upper, {1, -10, 0}},
      {"tangent at the start point", 10, -5, 10, 5, upper, {1, 10, 0}},
      {"just beyond the start point", 0, 0, 20, -0.001, upper, {0, 0, 0}},
      {"ending on the arc", 0, 0, 0, 10, upper, {1, 0, 10}},
      {"ending short of the arc", 0, 0, 0, 9.99, upper, {0, 0, 0}},
      {"first meeting off the span, second on it", 0, -20, 0, 20, upper, {1, 0, 10}},
      {"clockwise arc", 0, -20, 0, 20, upper_cw, {1, 0, 10}},
      {"clockwise arc, below", -20, -1, 20, -1, upper_cw, {0, 0, 0}},
      {"the whole circle", 0, 0, 0, 20, whole, {1, 0, 10}},
      {"a point on the arc", 0, 10, 0, 10, upper, {1, 0, 10}},
      {"a point on the circle off the arc", 0, -10, 0, -10, upper, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_nearest_point(-99, -99, 0);
    const Arc& a = c.arc;
    EXPECT_EQ(SegmentArcCrossing2D(c.x1, c.y1, c.x2, c.y2, a.sx, a.sy, a.ex, a.ey, 0, 0, 10, a.mx, a.my),
              c.want.crosses);
    ExpectNearestPoint(c.want);
  }
}

}  // namespace
