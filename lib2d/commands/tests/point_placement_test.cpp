// Where the point commands place their points.
#include <cmath>

#include "lib2d/create2d.h"
#include "lib2d/point_commands2d.h"
#include "view_fixture.h"

namespace {

// Calls the functions that compute point positions directly, without scripted input, and compares
// the coordinates with values worked out by hand. Most cases use a line from (0,0) to (80,0),
// where the distance from the start is simply x. Results come back through output arguments or a
// vector, with a code that tells success from a message number.
class PointPlacement : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    canvas(200, 200, -50, -50, 200, 200);
  }
};

TEST_F(PointPlacement, DistanceFromTheEndNearerThePick) {
  Element2D* l = create_line(0, 0, 80, 0);
  double x = -1, y = -1;
  // The pick at 75 is nearer the end, so the distance counts back from there: 80 - 10 = 70.
  ASSERT_EQ(point_at_distance_from_pick(l, 75, 1, 10, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 70);  // picked near the end
  // The sign of a distance is dropped: -10 from the start gives 10.
  ASSERT_EQ(point_at_distance_from_pick(l, 5, 1, -10, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 10);
  // Exactly midway the start wins (strictly nearer the end is needed).
  ASSERT_EQ(point_at_distance_from_pick(l, 40, 1, 10, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 10);
  // The full length is still allowed and gives the far end; 80.5 is refused.
  EXPECT_EQ(point_at_distance_from_pick(l, 5, 1, 80, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 80);
  EXPECT_EQ(point_at_distance_from_pick(l, 5, 1, 80.5, &x, &y), kMsgTooLong2D);
  EXPECT_EQ(point_at_percent_from_pick(l, 5, 1, 101, &x, &y), kMsgTooLong2D);
  // Unlike a distance, a negative percentage is refused.
  EXPECT_EQ(point_at_percent_from_pick(l, 5, 1, -1, &x, &y), kMsgTooLong2D);
  // A quarter of 80 is 20, counted back from the end: 60.
  ASSERT_EQ(point_at_percent_from_pick(l, 79, 1, 25, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 60);
}

TEST_F(PointPlacement, DivisionCountAndOffsets) {
  Element2D* l = create_line(0, 0, 80, 0);
  std::vector<Point2D> pts;
  // The count includes both ends, so two points are the ends themselves and five points lie 80 / 4
  // = 20 apart.
  ASSERT_EQ(division_points(l, 2, 0, 0, &pts), 0);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_DOUBLE_EQ(pts[0].x, 0);
  EXPECT_DOUBLE_EQ(pts[1].x, 80);
  EXPECT_EQ(division_points(l, 1, 0, 0, &pts), kMsgCountRange2D);
  EXPECT_EQ(division_points(l, 2001, 0, 0, &pts), kMsgCountRange2D);
  // The two offsets belong to the first and the last point: 1 at the start, 0 at the end. A
  // negative one goes to the right of the running sense.
  ASSERT_EQ(division_points(l, 5, 1, 0, &pts), 0);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_NEAR(pts[0].y, 1, 1e-9);  // to the left of the running sense
  EXPECT_NEAR(pts[4].y, 0, 1e-9);
  EXPECT_NEAR(pts[2].x, 40, 1e-9);
  ASSERT_EQ(division_points(l, 5, -1, 0, &pts), 0);
  EXPECT_NEAR(pts[0].y, -1, 1e-9);
}

TEST_F(PointPlacement, DivisionWithoutMemoryGivesItsMessageAndNoPoints) {
  Element2D* l = create_line(0, 0, 80, 0);
  std::vector<Point2D> pts;
  // Each pass lets the failure come one allocation later. The block count taken before must be
  // reached again, so whatever was allocated until then has been released.
  for (int n = 1; n <= 3; ++n) {
    const int64_t blocks = live_blocks2d();
    plat::fault::fail_after(plat::fault::Point::allocation, n - 1);
    EXPECT_EQ(division_points(l, 5, 0, 0, &pts), kMsgOutOfMemory2D) << n;
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(live_blocks2d(), blocks);
  }
}

TEST_F(PointPlacement, TangentAngleAndKeyPoints) {
  Element2D* arc = create_arc(5, 0, 0, 5, -5, 0, 0, 0, 5);
  Point2D p[2];
  // On a circle of radius 5 about (0,0) the tangent is horizontal at two opposite points, (0,-5)
  // and (0,5).
  arc_tangent_angle_points(arc, 0, p);
  // Counter-clockwise runs along +x at the bottom: outside the sweep, offered all the same.
  EXPECT_NEAR(p[0].x, 0, 1e-9);
  EXPECT_NEAR(p[0].y, -5, 1e-9);
  EXPECT_NEAR(p[1].y, 5, 1e-9);
  const auto keys = element_key_points(arc);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_DOUBLE_EQ(keys[2].y, 5);
  const double xs[] = {0, 3, 7, 10, 13, 17, 20}, ys[] = {0, 5, 5, 0, -5, -5, 0};
  Element2D* s = create_bezier_spline(7, xs, ys);
  EXPECT_EQ(element_key_points(s).size(), 2u + 3u);
  const Point2D m = point_between({0, 0}, {10, 20}, 50);
  EXPECT_DOUBLE_EQ(m.x, 5);
  EXPECT_DOUBLE_EQ(m.y, 10);
}

}  // namespace
