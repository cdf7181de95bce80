// Text anchors.
#include <gtest/gtest.h>

#include <cmath>

#include "lib2d/detail.h"
#include "lib2d/exchange/text_anchor.h"
#include "lib2d/undo2d.h"

namespace {

Text2D MakeText(int layout, int alignment, double width) {
  Text2D t{};
  t.kind = kKindText;
  t.layout = layout;
  t.alignment = alignment;
  t.width = width;
  t.laid_length = 10;
  t.x = 5;
  t.y = 0;
  return t;
}

TEST(TextAnchor, ByAlignmentWidthSignAndLayout) {
  struct Case {
    int layout, alignment;
    double width, x, y;
  } cases[] = {
      {1, 0, 2, 5, 0},     // start: the position itself
      {1, 1, 2, -5, 0},    // end: one length back
      {1, 2, 2, 0, 0},     // middle: half a length back
      {1, 1, -2, 15, 0},   // mirrored along the width: one length on
  };
  for (const Case& c : cases) {
    Text2D t = MakeText(c.layout, c.alignment, c.width);
    double x = -1, y = -1;
    zor2d::TextAnchorPoint(&t, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-12) << c.alignment << " " << c.width;
    EXPECT_NEAR(y, c.y, 1e-12);
    // Placing the text at its anchor puts it back.
    Text2D moved = t;
    moved.x = moved.y = 99;
    EXPECT_EQ(zor2d::PlaceTextAtAnchor(&moved, x, y), c.layout);
    EXPECT_NEAR(moved.x, t.x, 1e-12);
    EXPECT_NEAR(moved.y, t.y, 1e-12);
  }
  // Along an arc, centred: half the length further along the arc.
  Text2D t = MakeText(2, 2, 2);
  t.arc_cx = 0;
  t.arc_cy = 0;
  t.arc_r = 5;
  t.x = 5;
  double x, y;
  zor2d::TextAnchorPoint(&t, &x, &y);
  EXPECT_NEAR(std::atan2(y, x), 1.0, 1e-12);  // 5 / R radians on
  EXPECT_NEAR(std::hypot(x, y), 5.0, 1e-12);
  t.layout = 3;
  x = y = -7;
  zor2d::TextAnchorPoint(&t, &x, &y);
  EXPECT_EQ(x, -7);
}

}  // namespace
