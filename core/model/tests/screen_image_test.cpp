/*
 * Records small images by hand and checks what the screen searches find in them, by point, by
 * crossing segment and by rectangle, as well as the routines that test a single polyline or span.
 * The record helper stores a shape under a chosen id, and hits runs the point search to its end.
 * The searches keep their place in a cursor held by the caller: it starts at 0, takes the id of
 * the image found and is passed back unchanged to get the next one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display_fixture.h"

namespace zor::model::test {
namespace {

// Images recorded straight in device pixels: the 200 × 200 window shows
// [0, 200]², so device (x, y) is view (x, 200 − y).
struct Hit {
  int id;
  // Squared distance in pixels from the pick to the image, to be compared with pick_tolerance2(),
  // which is squared too.
  int dist2;
  double param;
};

class ScreenImageTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    gks_set_window(0, 200, 0, 200);
  }
  void record(int id, int kind, std::vector<POINT> pts) {
    std::vector<double> xs, ys;
    // The half pixel puts each point at the centre of its pixel, so rounding on the way back to
    // device coordinates can't move it to a neighbour: device y = 50 is stored as 149.5.
    for (POINT p : pts) {
      xs.push_back(p.x + 0.5);
      ys.push_back(200 - p.y - 0.5);
    }
    // A failure here leaves only this helper, not the test that called it; the test goes on
    // without the image.
    ASSERT_EQ(gks_begin_image(id), 1);
    const int n = static_cast<int>(pts.size());
    if (kind == kPrimPolyline) gks_polyline(xs.data(), ys.data(), n);
    else if (kind == kPrimBezier) gks_bezier(xs.data(), ys.data(), n);
    else gks_markers(xs.data(), ys.data(), n);
    gks_end_image(id);
  }
  // Every image near (x, y), in the order the searches give them.
  std::vector<Hit> hits(int x, int y) {
    std::vector<Hit> out;
    int cursor = 0, curve = 0, face = 0, d = 0;
    double t = 0;
    while (gks_pick_image(&cursor, &curve, &face, x, y, &t, &d)) out.push_back({cursor, d, t});
    return out;
  }
};

TEST_F(ScreenImageTest, PointSearchVisitsNearImagesInAscendingIdOnce) {
  record(2, kPrimPolyline, {{10, 50}, {110, 50}});
  record(5, kPrimMarkers, {{60, 52}});
  record(4, kPrimPolyline, {{60, 10}, {60, 150}});
  record(9, kPrimPolyline, {{150, 150}, {190, 190}});  // far away
  // The pick is one pixel below image 2, one to the right of image 4 and one off the marker both
  // ways (1 + 1 = 2). On image 2 the parameter is (61 - 10) / 100 = 0.51. Image 5 was recorded
  // before 4 but still comes after it.
  const auto h = hits(61, 51);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].id, 2);
  EXPECT_EQ(h[0].dist2, 1);
  EXPECT_NEAR(h[0].param, 0.51, 1e-12);
  EXPECT_EQ(h[1].id, 4);
  EXPECT_EQ(h[1].dist2, 1);
  EXPECT_EQ(h[2].id, 5);
  EXPECT_EQ(h[2].dist2, 2);
  // Shown and pickable images only.
  gks_set_image_pickable(2, 0);
  gks_find_image(4)->flags &= ~kImageShown;
  const auto rest = hits(61, 51);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].id, 5);
}

TEST_F(ScreenImageTest, MarkersHitBelowTheToleranceAndZeroLengthSegmentsNever) {
  ASSERT_EQ(pick_tolerance2(), 32);
  record(3, kPrimMarkers, {{100, 100}});
  EXPECT_TRUE(hits(104, 104).empty());  // 32 is not below 32
  ASSERT_EQ(hits(104, 103).size(), 1u);
  EXPECT_EQ(hits(104, 103)[0].dist2, 25);
  record(6, kPrimPolyline, {{40, 40}, {40, 40}});
  EXPECT_TRUE(hits(40, 40).empty());
  // The aperture sets the tolerance from the window width.
  EXPECT_DOUBLE_EQ(gks_set_pick_aperture(0.02), 0.01);
  // 0.02 of the 200 pixel width is 4, squared 16, so the pick at squared distance 25 that hit
  // before now misses.
  EXPECT_EQ(pick_tolerance2(), 16);
  EXPECT_TRUE(hits(104, 103).empty());
  gks_set_pick_aperture(0.0);
  // A zero aperture still leaves 1. As a hit must lie below the tolerance, a marker is then picked
  // only at its own pixel.
  EXPECT_EQ(pick_tolerance2(), 1);
}

TEST_F(ScreenImageTest, BezierImagesGiveTheParameterAlongTheWholeCurve) {
  // Two straight spans along y = 80 from x = 20 to x = 180.
  record(8, kPrimBezier, {{20, 80}, {40, 80}, {60, 80}, {80, 80}, {120, 80}, {150, 80}, {180, 80}});
  const auto h = hits(130, 81);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].dist2, 1);
  // x = 130 lies in the second span (80 to 180), and each of the two spans takes half of the
  // parameter range.
  EXPECT_GT(h[0].param, 0.5);
  EXPECT_LT(h[0].param, 1.0);
  // A span of the model picked on the screen: its middle.
  SetView(0);
  gks_set_window(0, 200, 0, 200);
  const Point3d span[4] = {{0, 100, 0}, {50, 100, 0}, {100, 100, 0}, {150, 100, 0}};
  // The control points are evenly spaced, so x = 150 t and 75 gives 0.5. The miss below is 50
  // pixels off the curve.
  EXPECT_NEAR(gks_pick_bezier_span(span, 75, 100), 0.5, 0.02);
  EXPECT_EQ(gks_pick_bezier_span(span, 75, 150), -1);
}

TEST_F(ScreenImageTest, SegmentsCrossImagesAndCollinearOverlapsMeetAtTheirEnds) {
  const POINT line[2] = {{0, 0}, {10, 0}};
  double s = -1, t = -1;
  ASSERT_TRUE(gks_polyline_crossing(line, 2, 5, 0, 20, 0, &s, &t));
  // s runs along the segment and t along the polyline. The overlap is 5 to 10, and the meeting
  // point reported is the segment's start, halfway along the line.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0.5);
  ASSERT_TRUE(gks_polyline_crossing(line, 2, -5, 0, 5, 0, &s, &t));
  EXPECT_EQ(s, 1);
  ASSERT_TRUE(gks_polyline_crossing(line, 2, -5, 0, 20, 0, &s, &t));
  // Here the segment covers the whole line, and the meeting point is the line's start: -5 + 25 *
  // 0.2 = 0.
  EXPECT_DOUBLE_EQ(s, 0.2);
  EXPECT_FALSE(gks_polyline_crossing(line, 2, 0, 5, 10, 5, &s, &t));
  // After a miss t reads 0.5, the same value gks_image_crossing_param gives below for a segment
  // that misses its image.
  EXPECT_EQ(t, 0.5);
  // A single vertex makes no segment, so nothing is crossed even though the segment passes through
  // it.
  EXPECT_FALSE(gks_polyline_crossing(line, 1, 0, -5, 0, 5, &s, &t));

  record(4, kPrimPolyline, {{20, 100}, {180, 100}});
  record(7, kPrimMarkers, {{100, 60}});
  int cursor = 0;
  double at = -1;
  // Images come by ascending id, not by place along the segment: the line at 0.8 comes before the
  // marker at 0.4.
  ASSERT_TRUE(gks_pick_image_by_segment(&cursor, 100, 20, 100, 120, &at));
  EXPECT_EQ(cursor, 4);
  EXPECT_DOUBLE_EQ(at, 0.8);
  ASSERT_TRUE(gks_pick_image_by_segment(&cursor, 100, 20, 100, 120, &at));
  EXPECT_EQ(cursor, 7);
  EXPECT_DOUBLE_EQ(at, 0.4);
  EXPECT_FALSE(gks_pick_image_by_segment(&cursor, 100, 20, 100, 120, &at));
  // This parameter runs along the image, not the segment: (60 - 20) / 160 = 0.25. An id without an
  // image gives 0.
  EXPECT_DOUBLE_EQ(gks_image_crossing_param(4, 60, 20, 60, 120), 0.25);
  EXPECT_DOUBLE_EQ(gks_image_crossing_param(4, 60, 20, 70, 20), 0.5);
  EXPECT_DOUBLE_EQ(gks_image_crossing_param(99, 60, 20, 60, 120), 0.0);
}

TEST_F(ScreenImageTest, RectanglesHitWhatTheyTouchButNotWhatSurroundsThem) {
  record(3, kPrimPolyline, {{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}});
  int cursor = 0;
  EXPECT_FALSE(gks_pick_image_in_rect(&cursor, 50, 50, 100, 100));
  EXPECT_TRUE(gks_pick_image_in_rect(&cursor, 150, 100, 190, 60));  // across the right side
  EXPECT_EQ(cursor, 3);
  record(5, kPrimMarkers, {{70, 70}});
  cursor = 0;
  // The corners may come in any order; here they are swapped both ways.
  ASSERT_TRUE(gks_pick_image_in_rect(&cursor, 100, 100, 50, 50));
  EXPECT_EQ(cursor, 5);
  EXPECT_FALSE(gks_pick_image_in_rect(&cursor, 100, 100, 50, 50));
  const POINT inside[2] = {{60, 60}, {70, 70}};
  // The polyline lies wholly inside and meets no side of the rectangle, so testing for crossed
  // sides alone would miss it.
  EXPECT_TRUE(gks_polyline_touches_rect(inside, 2, 50, 50, 100, 100));
  EXPECT_FALSE(gks_polyline_touches_rect(inside, 1, 50, 50, 100, 100));
}

}  // namespace
}  // namespace zor::model::test
