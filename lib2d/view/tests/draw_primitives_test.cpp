// Colours, rejection and tessellation of the 2D primitives, and XOR
// drawing.
#include <gtest/gtest.h>

#include "contour/records.h"
#include "view_fixture.h"

namespace {

using DrawPrimitives = ViewTest;

TEST_F(DrawPrimitives, ColoursFoldIntoSixteenUnlessWideAndModelColoursMap) {
  // Without the wide mode the colour is folded modulo 16: 23 - 16 = 7. In the wide mode it stays
  // 23 and the pen width becomes 0.
  SetDrawColor2D(23);
  EXPECT_EQ(CurrentDrawColor2D(), 7);
  EXPECT_EQ(CurrentPenWidth2D(), view2d().pen_width);
  SetWideColourMode2D(1);
  SetDrawColor2D(23);
  EXPECT_EQ(CurrentDrawColor2D(), 23);
  EXPECT_EQ(PaletteColour2D(23), PaletteColour2D(21 + 2));
  EXPECT_EQ(PaletteColour2D(23), RGB(0, 84, 84));  // palette entry 21
  EXPECT_EQ(CurrentPenWidth2D(), 0);
  SetWideColourMode2D(0);
  // Each pair is a model colour and the drawing colour it must become. Model colour 15 maps to 0,
  // which the palette shows as black.
  const int map[][2] = {{15, 0}, {12, 14}, {11, 14}, {0, 1}, {5, 7}};
  for (const auto& m : map) EXPECT_EQ(ModelColourToDraw2D(m[0]), m[1]) << m[0];
  EXPECT_EQ(PaletteColour2D(ModelColourToDraw2D(15)), RGB(0, 0, 0));
}

TEST_F(DrawPrimitives, ArcsAndCirclesTakeTheirStepFromTheScale) {
  canvas(1000, 1000, 0, 0, 100, 100);
  // r 0.001: step sqrt(0.1 / 0.001) = 10 radians, two lines through the middle.
  EXPECT_EQ(segments_drawn([] { DrawArc2D(14, 50.001, 50, 50, 50.001, 49.999, 50, 50, 50, 0.001); }), 2);
  // r 50: step sqrt(0.1 / 50) ≈ 0.0447, about 140 chords.
  int chords = segments_drawn([] { DrawCircle2D(14, 50, 50, 50); });
  // A full turn of 6.283 over a step of 0.0447 is about 140.5; the range leaves room for rounding
  // and for the closing chord.
  EXPECT_GE(chords, 139);
  EXPECT_LE(chords, 142);
  // Collinear arc points give the line; tiny radii nothing.
  EXPECT_EQ(segments_drawn([] { DrawArc2D(14, 10, 10, 20, 10, 30, 10, 20, 10, 10); }), 1);
  EXPECT_EQ(segments_drawn([] { DrawCircle2D(14, 50, 50, 1e-8); }), 0);
}

TEST_F(DrawPrimitives, LinesWhollyOffTheWindowDrawNothing) {
  canvas(100, 100, 0, 0, 100, 100);
  struct Case {
    double x1, y1, x2, y2;
    // The first line lies left of the window and the second beyond y = 100, so both are dropped.
    // The last two have both ends outside but cross the window, so end points alone cannot decide.
    int segments;
  } cases[] = {{-20, 10, -5, 90, 0}, {10, 120, 90, 150, 0}, {-20, 50, 120, 50, 1}, {-20, -20, 120, 120, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(segments_drawn([&] { DrawLine2D(14, c.x1, c.y1, c.x2, c.y2); }), c.segments) << c.x1 << "," << c.y1;
  // A crossing line really reaches the raster.
  DrawLine2D(14, -20, 50, 120, 50);
  EXPECT_EQ(image().at(50, 50), PaletteColour2D(14));
}

TEST_F(DrawPrimitives, OffScreenRunsOfACircleAreNotSent) {
  canvas(100, 100, 0, 0, 100, 100);
  // A circle of which only a small cap enters the window.
  int all = segments_drawn([] { DrawCircle2D(14, 50, -95, 100); });
  EXPECT_GT(all, 0);
  EXPECT_LT(all, 20);
}

TEST_F(DrawPrimitives, BezierSegmentsLongerThan8000PixelsStillDraw) {
  canvas(200, 200, 0, 0, 1, 1);
  // A straight cubic from (-100, 0.5) to (100, 0.5): 40000 pixels long,
  // the window shows 200 of them.
  const double x[4] = {-100, -33, 33, 100}, y[4] = {0.5, 0.5, 0.5, 0.5};
  SetDrawColor2D(14);
  DrawBezier2D(0, 1, x, y, view2d().clip_xmin, view2d().clip_ymin, view2d().clip_xmax, view2d().clip_ymax);
  const plat::gdi::Image img = image();
  int lit = 0;
  // The line's height of 0.5 falls on the border between pixel rows 99 and 100, so a column counts
  // as lit if either row is.
  for (int px = 0; px < 200; ++px) lit += img.at(px, 100) != 0 || img.at(px, 99) != 0;
  EXPECT_GE(lit, 190);
}

TEST_F(DrawPrimitives, MarkersFollowTheKindTable) {
  canvas(100, 100, 0, 0, 100, 100);
  struct Case {
    int kind, segments;
  } cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 11}, {4, 4}, {99, 2 + 5 + 5 + 17}};
  for (const Case& c : cases) EXPECT_EQ(segments_drawn([&] { gr_point(14, c.kind, 50, 50); }), c.segments) << c.kind;
  // The marker's centre at x = 150 is beyond the window, which ends at 100.
  EXPECT_EQ(segments_drawn([] { gr_point(14, 1, 150, 50); }), 0);
}

TEST_F(DrawPrimitives, XorDrawingTwiceRestoresTheRaster) {
  canvas(120, 80, 0, 0, 120, 80);
  // The circle gives the XOR lines something to cross, so the test covers restoring drawn pixels
  // as well as empty ones.
  DrawCircle2D(10, 60, 40, 30);
  const plat::gdi::Image before = image();
  SetROP2(dc_, R2_XORPEN);
  DrawLine2D(14, 0, 0, 120, 80);
  DrawArc2D(12, 90, 40, 60, 70, 30, 40, 60, 40, 30);
  // Without this check the test would also pass if nothing were drawn at all.
  EXPECT_NE(image(), before);
  DrawLine2D(14, 0, 0, 120, 80);
  DrawArc2D(12, 90, 40, 60, 70, 30, 40, 60, 40, 30);
  EXPECT_EQ(image(), before);
}

TEST_F(DrawPrimitives, FilledRegionsLeaveIslandsEmptyWhateverTheirDirection) {
  canvas(100, 100, 0, 0, 100, 100);
  // Outer square and an island running the same way.
  auto square = [](double x0, double y0, double s) {
    BCnt* h = new BCnt{};
    BCntElement* prev = nullptr;
    // The fifth point repeats the first to close the square. The first element has kind 0 as the
    // starting point, and the other four have kind 1 for the sides.
    const double pts[5][2] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}};
    for (const auto& p : pts) {
      auto* e = new BCntElement{};
      e->x = p[0], e->y = p[1], e->kind = prev ? 1 : 0;
      e->prev = prev;
      if (prev) prev->next = e;
      else h->first = e;
      prev = e;
    }
    h->last = prev;
    return h;
  };
  BCnt* outer = square(10, 10, 80);
  // The island spans 30 to 70 inside the outer 10 to 90. So (20, 50) lies in the filled ring and
  // (50, 50) in the hole.
  outer->next = square(30, 30, 40);
  FillBCntList2D(10, outer);
  const plat::gdi::Image img = image();
  EXPECT_EQ(img.at(20, 50), PaletteColour2D(10));
  EXPECT_EQ(img.at(50, 50), 0u);
  // The list was built with new, so it is taken apart here by hand. Each next pointer is read
  // before its owner is deleted.
  for (BCnt* h = outer; h;) {
    for (BCntElement* e = h->first; e;) {
      BCntElement* n = e->next;
      delete e;
      e = n;
    }
    BCnt* n = h->next;
    delete h;
    h = n;
  }
}

TEST_F(DrawPrimitives, ExportsDrawTheirLineAndNothingWithoutArguments) {
  canvas(100, 100, 0, 0, 100, 100);
  EXPECT_EQ(segments_drawn([] { ZorDrawLin2DS(14, 0, 0, 10, 10); }), 1);
  EXPECT_EQ(segments_drawn([] {
              ZorDrawLin2D();
              ZorDrawArc2D();
              ZorDrawMrk2D();
            }),
            0);
  ZorDrawLin2DS(14, 0, 50, 100, 50);
  EXPECT_EQ(image().at(40, 50), RGB(255, 255, 84));
}

}  // namespace

namespace {

TEST_F(DrawPrimitives, PreviewsDrawIntoTheControlAndPutTheViewBack) {
  canvas(100, 100, 0, 0, 100, 100);
  // The preview changes the shared view while it draws, so a copy is kept to compare with
  // afterwards.
  const View2D before = view2d();
  HDC control = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(control, 60, 60);
  HGDIOBJ old = SelectObject(control, bm);
  // The imprint fills the control's middle.
  PreviewPunchShape2D(control, 0, 0, 60, 60, 5, 10, 10, nullptr);
  EXPECT_EQ(GetPixel(control, 15, 30), PaletteColour2D(10));
  EXPECT_EQ(GetPixel(control, 2, 2), 0u);
  EXPECT_EQ(view2d().own_context, 1);
  EXPECT_DOUBLE_EQ(view2d().xmin, before.xmin);
  EXPECT_DOUBLE_EQ(view2d().width, before.width);
  EXPECT_EQ(view2d().right, before.right);
  // Back to the test's own raster.
  view2d().own_context = 0;
  // Drawing must go to the test's context again, or the checks on image() below would look at a
  // raster that receives nothing.
  view2d().handed_over = dc_;
  // A shaped punch without nodes draws nothing.
  PunchShape2D empty;
  RECT all{0, 0, 60, 60};
  FillRect(control, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(DrawPunchShape2D(10, 7, 50, 50, 10, 10, &empty), 0);
  EXPECT_EQ(image().at(50, 50), 0u);
  // A round punch ignores its height.
  DrawPunchShape2D(10, 5, 50, 50, 10, 1000, nullptr);
  EXPECT_EQ(image().at(50, 50), PaletteColour2D(10));
  // A width of 10 gives a radius of 5, so a pixel 6 above the centre stays black. With the height
  // of 1000 in use it would be filled.
  EXPECT_EQ(image().at(50, 44), 0u);
  // The old bitmap goes back first, because GDI does not delete a bitmap properly while it is
  // selected into a context.
  SelectObject(control, old);
  DeleteObject(bm);
  DeleteDC(control);
}

TEST_F(DrawPrimitives, ToolFootprintsCoverTheWayOfTheTool) {
  canvas(100, 100, 0, 0, 100, 100);
  // The tool goes from (20, 50) to (80, 50) with radius 5. Pixel 47 is 3 off the path and is
  // covered, x = 16 is 4 behind the start and lies under the round end, and y = 40 is 10 away and
  // stays empty.
  DrawToolFootprint2D(12, 20, 50, 5, 80, 50, 5);
  const plat::gdi::Image img = image();
  const COLORREF red = PaletteColour2D(12);
  EXPECT_EQ(img.at(50, 50), red);
  EXPECT_EQ(img.at(50, 47), red);
  EXPECT_EQ(img.at(16, 50), red);
  EXPECT_EQ(img.at(50, 40), 0u);
}

}  // namespace

namespace {

TEST_F(DrawPrimitives, MachiningContourChainsDrawTheirLinesAndArcs) {
  canvas(100, 100, 0, 0, 100, 100);
  // A line from (20, 20) to (80, 20), then the half circle up to (20, 20)
  // about (50, 20), counter-clockwise.
  BCntElement* first = nullptr;
  BCntElement* cursor = nullptr;
  ASSERT_EQ(AddBCntElement(&cursor, 0, 0, 0, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  // The cursor moves on to each new element, so the head has to be saved after the first call;
  // AddBCnt needs both ends of the chain.
  first = cursor;
  ASSERT_EQ(AddBCntElement(&cursor, 1, 1, 0, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(AddBCntElement(&cursor, 2, 2, 1, 20, 20, 0, 50, 20, 30, 0, 0, 0, 0), 0);
  BCnt* list = nullptr;
  ASSERT_EQ(AddBCnt(&list, 1, first, cursor, 1), 0);
  DrawBCntList2D(12, list);
  auto at = [&](double x, double y) {
    int px, py;
    // The pixel is worked out by the view's own conversion, so the checks hold whichever way the
    // raster's rows run.
    WorldToPixel2D(x, y, &px, &py);
    return image().at(px, py);
  };
  const COLORREF red = PaletteColour2D(12);
  EXPECT_EQ(at(50, 20), red);
  int lit = 0;
  // The arc is drawn as chords, so its top at y = 20 + 30 = 50 may miss the exact pixel; two rows
  // on either side are searched.
  for (int dy = -2; dy <= 2; ++dy) {
    int px, py;
    WorldToPixel2D(50, 50, &px, &py);
    lit += image().at(px, py + dy) == red;
  }
  EXPECT_GT(lit, 0) << "the top of the half circle";
  // Moved by (0, -10) and stopped at nothing: the last element comes back.
  EXPECT_EQ(DrawBCntListAt2D(10, list, 0, -10, nullptr), cursor);
  // The line at y = 20 has moved by -10, so it is looked for at y = 10.
  EXPECT_EQ(at(50, 10), PaletteColour2D(10));
  FreeBCntList(&list);
}

}  // namespace
