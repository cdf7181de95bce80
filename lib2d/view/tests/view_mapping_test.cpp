// The world window and its mapping onto the pixels of the 2D window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib2d/view2d.h"

namespace {

class ViewMapping : public ::testing::Test {
 protected:
  void SetUp() override { reset_view2d(); }
  void TearDown() override { reset_view2d(); }
};

TEST_F(ViewMapping, WorldWindowWidensToThePixelAspectAroundTheRequestedOne) {
  SetPixelRect2D(0, 0, 400, 200);
  InitView2D();
  SetWorldWindow2D(0, 0, 100, 100);
  const View2D& v = view2d();
  EXPECT_DOUBLE_EQ(v.width, 200);
  EXPECT_DOUBLE_EQ(v.height, 100);
  EXPECT_DOUBLE_EQ(v.xmin, -50);
  EXPECT_DOUBLE_EQ(v.xmax, 150);
  EXPECT_DOUBLE_EQ(v.clip_xmin, -50);
  // And a window too wide for the aspect grows in height, centred.
  SetWorldWindow2D(0, 0, 400, 100);
  EXPECT_DOUBLE_EQ(v.height, 200);
  EXPECT_DOUBLE_EQ(v.ymin, -50);
}

TEST_F(ViewMapping, ZeroPixelWidthGivesA200By150WorldCentredOnTheOrigin) {
  SetPixelRect2D(0, 0, 0, 0);
  InitView2D();
  const View2D& v = view2d();
  EXPECT_DOUBLE_EQ(v.width, 200);
  EXPECT_DOUBLE_EQ(v.height, 150);
  EXPECT_DOUBLE_EQ(v.xmin, -100);
  EXPECT_DOUBLE_EQ(v.ymin, -75);
  EXPECT_EQ(v.initialised, 1);
  // A zero extent leaves the window as it was.
  ScaleWorldWindow2D(2, 2);
  EXPECT_DOUBLE_EQ(v.width, 200);
}

TEST_F(ViewMapping, PixelsRoundTripAndClampAt32000) {
  SetPixelRect2D(10, 20, 410, 220);
  InitView2D();
  SetWorldWindow2D(0, 0, 400, 200);
  int px, py;
  WorldToPixel2D(100, 50, &px, &py);
  EXPECT_EQ(px, 110);
  EXPECT_EQ(py, 170);
  double x, y;
  PixelToWorld2D(px, py, &x, &y);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 50);
  struct Case {
    double x, y;
    int px, py;
  } cases[] = {{1e9, 0, 32000, 220},
               {-1e9, 1e9, -32000, -32000},
               {0, -1e12, 10, 32000},
               {std::nan(""), 0, -32000, 220},
               {0, -std::numeric_limits<double>::infinity(), 10, 32000}};
  for (const Case& c : cases) {
    WorldToPixel2D(c.x, c.y, &px, &py);
    EXPECT_EQ(px, c.px) << c.x;
    EXPECT_EQ(py, c.py) << c.y;
  }
}

TEST_F(ViewMapping, LinesSlideAlongThemselvesOntoTheLimit) {
  SetPixelRect2D(0, 0, 100, 100);
  InitView2D();
  SetWorldWindow2D(0, 0, 100, 100);
  int a, b, c, d;
  // From (0, 50) to (1e6, 50 + 1e6): the far end slides onto x = 32000 and
  // keeps the 45 degree direction.
  LineToPixels2D(0, 50, 1e6, 50 + 1e6, &a, &b, &c, &d);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 50);
  EXPECT_EQ(c, 32000);
  EXPECT_EQ(d, 50 - 32000);
  // A vertical line only clamps.
  LineToPixels2D(10, 0, 10, 1e9, &a, &b, &c, &d);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(d, -32000);
}

TEST_F(ViewMapping, PreviewTransformsMoveWhatIsDrawnOnly) {
  SetPixelRect2D(0, 0, 100, 100);
  InitView2D();
  SetWorldWindow2D(0, 0, 100, 100);
  int px, py;
  SetShiftTransform2D(10, 0);
  WorldToPixel2D(0, 0, &px, &py);
  EXPECT_EQ(px, 10);
  SetRotateTransform2D(0, 0, 3.141592653589793 / 2);
  WorldToPixel2D(10, 0, &px, &py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 90);
  ClearTransform2D();
  WorldToPixel2D(10, 0, &px, &py);
  EXPECT_EQ(px, 10);
}

}  // namespace
