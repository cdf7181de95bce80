// The axis symbol's geometry.
#include <gtest/gtest.h>

#include "model/axis_marker.h"

namespace zor::model {
namespace {

void swap_xy(const double p[3], double out[3]) {
  out[0] = p[1];
  out[1] = p[0];
  out[2] = p[2];
}

TEST(AxisMarkerTest, AxesAreProjectedByTheViewFromTheCornerOrigin) {
  const double window[4] = {0, 240, 100, 200};  // unit 2, origin (20, 120)
  struct Case {
    int view;
    double ends[6];  // drawn ends of the x, y and z axes
  };
  const Case cases[] = {
      {0, {30, 120, 20, 130, 20, 120}},
      {1, {30, 120, 20, 120, 20, 130}},
      {2, {20, 120, 30, 120, 20, 130}},
      {3, {20, 130, 30, 120, 20, 120}},
  };
  for (const Case& c : cases) {
    auto lines = axis_marker_polylines(c.view, window, swap_xy);
    ASSERT_EQ(lines.size(), 4u);
    const Polyline2D& axes = lines[0];
    EXPECT_EQ(axes[2], 20);
    EXPECT_EQ(axes[3], 120);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(axes[4 * k], c.ends[2 * k]) << c.view << " axis " << k;
      EXPECT_DOUBLE_EQ(axes[4 * k + 1], c.ends[2 * k + 1]) << c.view << " axis " << k;
    }
  }
}

TEST(AxisMarkerTest, LettersSitBeyondTheAxisEnds) {
  const double window[4] = {0, 120, 0, 120};  // unit 1, origin (10, 10)
  auto lines = axis_marker_polylines(0, window, swap_xy);
  // X: centre (10 + 1.4·5, 10) = (17, 10), strokes from (-1, -1).
  EXPECT_DOUBLE_EQ(lines[1][0], 16);
  EXPECT_DOUBLE_EQ(lines[1][1], 9);
  EXPECT_DOUBLE_EQ(lines[1][8], 18);
  EXPECT_DOUBLE_EQ(lines[1][9], 9);
  // Y: centre (10, 17), first stroke point (0, -1).
  EXPECT_DOUBLE_EQ(lines[2][0], 10);
  EXPECT_DOUBLE_EQ(lines[2][1], 16);
  // Z: the z axis ends at the origin in view XY, so its letter sits there.
  EXPECT_DOUBLE_EQ(lines[3][4], 10);
  EXPECT_DOUBLE_EQ(lines[3][5], 10);
}

}  // namespace
}  // namespace zor::model
