// Text strokes through the primitive output switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "contour/records.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/machining/bcnt_builder.h"

namespace {

double gGap = 0;  // how far each character's outline ends from its start

// A square outline per character, ending `gGap` (in heights) short of its
// start, then a loose tick.
void SquareRenderer(const Text2D* text, const char*, const double w[2], const double h[2], double* x,
                    double* y, int draw) {
  const double x0 = *x, y0 = *y;
  if (!draw) {
    *x = x0 + w[0];
    *y = y0 + w[1];
    return;
  }
  zor2d::PrimMoveTo(x0, y0);
  zor2d::PrimLineTo(x0 + w[0], y0 + w[1]);
  zor2d::PrimLineTo(x0 + w[0] + h[0], y0 + w[1] + h[1]);
  zor2d::PrimLineTo(x0 + h[0], y0 + h[1]);
  zor2d::PrimLineTo(x0, y0 + gGap * text->height);
  *x = x0 + w[0];
  *y = y0 + w[1];
}

struct Text {
  Text2D t{};
  char s[3] = "AB";
  Text() {
    t.kind = kKindText;
    t.height = 10;
    t.width = 8;
    t.spacing2 = 2;  // the character gap
    t.string = s;
  }
};

TEST(PrimitiveOutput, StrokesClosingWithinOnePercentOfTheHeightAreClosed) {
  zor2d::SetTextStrokeRenderer(SquareRenderer);
  struct Case {
    double gap;
    int closed;
  } cases[] = {{0.005, 1}, {0.02, 0}};
  for (const Case& c : cases) {
    gGap = c.gap;
    Text text;
    zor2d::FreeBCntBuilder();
    zor2d::SetPrimitiveOutput(zor2d::kPrimContourBuilder);
    zor2d::OutputTextStrokes(&text.t);
    zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
    BCnt* list = zor2d::TakeBCntBuilderList();
    int contours = 0;
    for (BCnt* h = list; h; h = h->next, ++contours) {
      EXPECT_EQ(h->closed, c.closed) << c.gap;
      const BCntElement* last = h->first;
      while (last->next) last = last->next;
      EXPECT_EQ(last->x == h->first->x && last->y == h->first->y, c.closed == 1) << c.gap;
    }
    EXPECT_EQ(contours, 2) << c.gap;
    // The second character starts one width and one spacing on.
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->first->x, 10.0);
    FreeBCntList(&list);
  }
  zor2d::SetTextStrokeRenderer(nullptr);
}

// With target 0 a text gives nothing; an empty string gives no primitive.
TEST(PrimitiveOutput, NoTargetOrNoStringGivesNothing) {
  zor2d::SetTextStrokeRenderer(SquareRenderer);
  Text text;
  zor2d::FreeBCntBuilder();
  zor2d::OutputTextStrokes(&text.t);
  EXPECT_EQ(zor2d::TakeBCntBuilderList(), nullptr);
  zor2d::SetPrimitiveOutput(zor2d::kPrimContourBuilder);
  text.s[0] = 0;
  zor2d::OutputTextStrokes(&text.t);
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  EXPECT_EQ(zor2d::TakeBCntBuilderList(), nullptr);
  zor2d::SetTextStrokeRenderer(nullptr);
}

// A Bezier segment leaves the pen at its end; an arc at its end point.
TEST(PrimitiveOutput, ArcsAndBezierSegmentsToTheBuilder) {
  zor2d::FreeBCntBuilder();
  zor2d::bcnt_builder().exact = 1;
  zor2d::SetPrimitiveOutput(zor2d::kPrimContourBuilder);
  zor2d::PrimMoveTo(10, 0);
  zor2d::PrimArcTo(0, 10, -10, 0);
  const double xs[4] = {-10, -10, -5, 0}, ys[4] = {0, -5, -10, -10};
  zor2d::PrimBezierTo(xs, ys);
  zor2d::PrimLineTo(10, 0);
  zor2d::PrimEndPath();
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  BCnt* list = zor2d::TakeBCntBuilderList();
  ASSERT_NE(list, nullptr);
  const BCntElement* arc = list->first->next;
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->kind, 2);
  EXPECT_EQ(arc->arcDir, 1);
  EXPECT_EQ(arc->x, -10.0);
  const BCntElement* last = arc;
  while (last->next) last = last->next;
  EXPECT_EQ(last->x, 10.0);
  EXPECT_EQ(list->closed, 1);
  FreeBCntList(&list);
}

}  // namespace
