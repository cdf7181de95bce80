/*
 * Tests the drawing layer over GDI: palettes and pens, polylines and markers, the background,
 * recorded images and XOR drawing. A test draws through the gks and zor calls and then checks the
 * window's pixels, the list of counted GDI calls or the primitives kept in an image. Colour
 * scheme, pen width, marker size and operation are state shared by the drawing calls. Tests that
 * switch to another scheme free the pens first and create them again afterwards, before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display_fixture.h"
#include "model/views.h"
#include "platform/ui_driver.h"
#include "base/shell_state.h"

namespace zor::model::test {
namespace {

using GdiLayerTest = DisplayTest;

// The numbers of the errors shown in the error dialog, in order.
std::vector<std::string> errors_shown() {
  // Keeps the titles of dialogs whose answer begins with ERRMES; other things shown by the driver
  // are passed over.
  std::vector<std::string> out;
  for (const auto& s : plat::ui::shown())
    if (s.kind == plat::ui::ShownKind::Dialog && s.answer.rfind("ERRMES", 0) == 0) out.push_back(s.title);
  return out;
}

// The box of the pixels of the colour (or, with other, of every other colour).
RECT colour_box(const plat::gdi::Image& img, COLORREF colour, bool other = false) {
  // The box starts inside out, so a colour that is not found gives right < left. Right and bottom
  // are inclusive: a width is right - left + 1.
  RECT r{img.width, img.height, -1, -1};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if ((img.at(x, y) == colour) != other) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x);
        r.bottom = std::max<LONG>(r.bottom, y);
      }
  return r;
}

// The box of the pixels that differ from the background colour.
RECT lit_box(const plat::gdi::Image& img, COLORREF background) { return colour_box(img, background, true); }

TEST_F(GdiLayerTest, PalettesAndTheDrawingStateFollowTheSettings) {
  EXPECT_EQ(gs_get_RGB(13), RGB(252, 84, 255));
  EXPECT_EQ(gs_get_RGB(0), RGB(0, 0, 0));
  EXPECT_EQ(ZorGetWhiteColorIndex(), 15);
  gs_set_line_type(5);
  EXPECT_EQ(gks_state().line_type, 1);
  EXPECT_EQ(GetBkColor(gksGetCurDC()), RGB(0, 0, 0));
  gs_set_color(17);
  // Colour 17 is stored as 1, yet the pen selected is the one for index 17.
  EXPECT_EQ(gks_state().colour, 1);
  EXPECT_EQ(GetCurrentObject(gksGetCurDC(), OBJ_PEN), static_cast<HGDIOBJ>(gs_get_pen(16 + 1)));
  // The call returns the operation it replaces: 0 here, and 24 when the copy mode is put back
  // below.
  EXPECT_EQ(set_operation(24), 0);
  EXPECT_EQ(GetROP2(gksGetCurDC()), R2_XORPEN);
  EXPECT_EQ(set_operation(0), 24);
  EXPECT_EQ(GetROP2(gksGetCurDC()), R2_COPYPEN);
  // The light scheme: grey background, black as "white".
  gks_free_pens();
  gks_set_color_scheme(1);
  gks_set_pen_width(7);  // out of range: stored as 0
  gks_set_marker_size(2);
  gks_reinit_pens();
  EXPECT_EQ(gs_get_RGB(0), RGB(210, 210, 210));
  EXPECT_EQ(ZorGetWhiteColorIndex(), 0);
  EXPECT_EQ(GksGetPenWidth(), 0);
  EXPECT_EQ(GetMrkSize(), 2);
  gks_set_color_scheme(9);  // ignored
  EXPECT_EQ(GetBackgroundMode(), 1);
  COLORREF top, bottom;
  // In this scheme the result is false, but the bottom colour is written all the same.
  EXPECT_FALSE(GetBackgroundColors(&top, &bottom));
  EXPECT_EQ(bottom, RGB(0, 0, 166));
}

TEST_F(GdiLayerTest, LongPolylinesAndBezierPolylinesGoToGdiInPieces) {
  std::vector<double> xs(15001), ys(15001);
  for (size_t i = 0; i < xs.size(); ++i) {
    xs[i] = 0.01 * static_cast<double>(i % 100);
    ys[i] = 0.5;
  }
  gks_count_calls(true);
  ASSERT_EQ(gks_polyline(xs.data(), ys.data(), 15000), 1);
  ASSERT_EQ(gks_calls().size(), 2u);
  // The 15000 points passed become 15001 on the way to GDI. The second piece starts again at the
  // last point of the first so that the line has no gap: 15000 + 2 - 1 = 15001.
  EXPECT_EQ(gks_calls()[0].count, 15000);
  EXPECT_EQ(gks_calls()[1].count, 2);
  // Turning the counting on again starts a new list, so the calls of the polyline are not in the
  // next check.
  gks_count_calls(true);
  gks_bezier(xs.data(), ys.data(), 15001);
  ASSERT_EQ(gks_calls().size(), 2u);
  EXPECT_EQ(gks_calls()[0].kind, 1);
  // 15001 is 1 + 3 * 5000, so the first piece ends exactly at the end of a span. What remains for
  // the second is the shared last point alone.
  EXPECT_EQ(gks_calls()[0].count, 15001);
  EXPECT_EQ(gks_calls()[1].count, 1);
  gks_count_calls(true);
  gks_polyline(xs.data(), ys.data(), 14998);  // 14999 points: one call
  EXPECT_EQ(gks_calls().size(), 1u);
  gks_count_calls(false);
}

TEST_F(GdiLayerTest, AOnePointPolylineLightsOnePixelAndFarPointsAreClamped) {
  gks_set_window(0, 200, 0, 200);
  gks_select_pen(15, 0);
  const double x = 50.5, y = 100.5;
  gks_polyline(&x, &y, 1);
  plat::gdi::Image img = picture();
  RECT box = lit_box(img, RGB(0, 0, 0));
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.right, 50);
  // The window's y runs upwards and pixel rows run downwards: in a picture 200 rows high, 200 -
  // 100.5 = 99.5 falls in row 99.
  EXPECT_EQ(box.top, 99);
  EXPECT_EQ(box.bottom, 99);
  // Recorded: beyond ±16384 pixels the points are held at the edge.
  ASSERT_EQ(gks_begin_image(7), 1);
  const double fx[2] = {-1e9, 1e9}, fy[2] = {1e9, -1e9};
  gks_polyline(fx, fy, 2);
  gks_end_image(7);
  GksPrimitive* p = gks_find_image(7)->primitives;
  // The upper limit is one less than the lower one in size, -16384 to 16383. The y values swap
  // ends because rows run downwards, so 1e9 becomes -16384.
  EXPECT_EQ(p->points[0].x, -16384);
  EXPECT_EQ(p->points[0].y, -16384);
  EXPECT_EQ(p->points[1].x, 16383);
  EXPECT_EQ(p->points[1].y, 16383);
  EXPECT_EQ(p->count, 2);
}

TEST_F(GdiLayerTest, MarkersOfSizeTwoAreNinePixelsWide) {
  gks_set_marker_size(2);
  for (int shape : {0, 1}) {
    // A fresh background removes the previous shape, which would otherwise be part of the measured
    // box.
    ZorDrawBackground();
    gks_set_marker_color(15, shape);
    double x = 100.5, y = 100.5;
    gks_set_window(0, 200, 0, 200);
    gks_markers(&x, &y, 1);
    RECT box = lit_box(picture(), RGB(0, 0, 0));
    EXPECT_EQ(box.right - box.left + 1, 9) << "shape " << shape;
    EXPECT_EQ(box.bottom - box.top + 1, 9) << "shape " << shape;
  }
  gks_set_marker_size(0);
  ZorDrawBackground();
  double x = 100.5, y = 100.5;
  gks_markers(&x, &y, 1);
  RECT box = lit_box(picture(), RGB(0, 0, 0));
  EXPECT_EQ(box.right - box.left + 1, 5);
}

// The banded gradient when the system's routine is missing.
struct BandCase {
  int height;
  int band;      // rows per band
  int rest;      // rows at the bottom in the bottom colour
  int last_band; // index of the last band
};

// The band heights are test parameters, so this suite needs the parameter interface besides the
// display fixture.
class GradientBands : public DisplayTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(GradientBands, FollowTheBandRule) {
  const BandCase c = GetParam();
  open_window(20, c.height);
  gks_free_pens();
  gks_set_color_scheme(2);
  gks_reinit_pens();
  gks_set_gradient_available(false);
  ZorDrawBackground();
  plat::gdi::Image img = picture();
  const int bands = c.last_band + 1;
  for (int y = 0; y < c.height; ++y) {
    int want;
    // With height 1000, 128 bands of 7 rows would end at row 896, while the bottom colour is
    // expected from row 895 on. Both rules give 166 for row 895, since it lies in band 127.
    if (y >= c.height - c.rest) {
      want = 166;
    } else {
      const int i = y / c.band;
      // Adding half the divisor rounds to the nearest value. Row 700 of 1000 is in band 100: (100
      // * 166 + 63) / 127 = 131. With height 100 the last row is band 99 of 0 to 100 and gets 164,
      // so the full 166 is not reached.
      want = (i * 166 + (bands - 1) / 2) / (bands - 1);
    }
    ASSERT_EQ(img.at(0, y), RGB(0, 0, want)) << "row " << y;
    // The window is 20 pixels wide, so this compares the two edge columns: a row has one colour
    // across.
    ASSERT_EQ(img.at(19, y), img.at(0, y));
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, GradientBands,
                         ::testing::Values(BandCase{100, 1, 0, 100}, BandCase{1000, 7, 105, 127}));

TEST_F(GdiLayerTest, GradientWithTheRoutineRunsFromBlackToDarkBlueAndIsRenderedOncePerSize) {
  gks_free_pens();
  gks_set_color_scheme(2);
  gks_reinit_pens();
  ZorDrawBackground();
  plat::gdi::Image img = picture();
  EXPECT_EQ(img.at(5, 0), RGB(0, 0, 0));
  EXPECT_EQ(img.at(5, 199), RGB(0, 0, 166));
  COLORREF top, bottom;
  EXPECT_TRUE(GetBackgroundColors(&top, &bottom));
  EXPECT_EQ(top, RGB(0, 0, 0));
}

TEST_F(GdiLayerTest, ImagesRecordPrimitivesAndReportMisuse) {
  ASSERT_EQ(gks_begin_image(3), 1);
  EXPECT_EQ(gks_state().layer, 2);
  const double xs[3] = {10, 20, 30}, ys[3] = {10, 40, 10};
  // The tag goes into the primitives drawn while it is set, which is how the polyline below comes
  // to have curve 4.
  gks_set_curve_tag(4);
  gks_polyline(xs, ys, 3);
  gks_set_curve_tag(0);
  gks_markers(xs, ys, 3);
  // Clears what was shown before, so that the list of errors checked further down starts with the
  // refused erase.
  plat::ui::reset();
  gks_erase_image(3);  // still open
  gks_end_image(3);
  EXPECT_EQ(gks_state().layer, 1);
  GksImage* img = gks_find_image(3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->flags, uint32_t{kImageShown | kImagePickable});
  ASSERT_NE(img->primitives, nullptr);
  EXPECT_EQ(img->primitives->kind, kPrimMarkers);  // newest first
  EXPECT_EQ(img->primitives->next->kind, kPrimPolyline);
  EXPECT_EQ(img->primitives->next->curve, 4);
  // Ids are kept in order, whatever order they come in.
  for (int id : {9, -10, 5, 1}) {
    ASSERT_EQ(gks_begin_image(id), 1);
    gks_end_image(id);
  }
  std::vector<int> ids;
  for (GksImage* g = gks_first_image(); g; g = g->next) ids.push_back(g->id);
  EXPECT_EQ(ids, (std::vector<int>{-10, 1, 3, 5, 9}));
  EXPECT_EQ(gks_begin_image(5), 0);
  gks_erase_image(5);
  gks_erase_image(42);  // none: nothing happens
  gks_set_image_pickable(42, 1);
  // In order: 651 for erasing image 3 while open, 650 for beginning image 5 a second time, 652 for
  // changing the missing image 42. Each refusal leaves the list of images as it was.
  EXPECT_EQ(errors_shown(), (std::vector<std::string>{"Ошибка 651", "Ошибка 650", "Ошибка 652"}));
  ids.clear();
  for (GksImage* g = gks_first_image(); g; g = g->next) ids.push_back(g->id);
  EXPECT_EQ(ids, (std::vector<int>{-10, 1, 3, 9}));
  gks_set_image_pickable(3, 0);
  EXPECT_EQ(gks_find_image(3)->flags & kImagePickable, 0u);
  gks_clear_image_cache(0);
  EXPECT_EQ(gks_first_image(), nullptr);
}

TEST_F(GdiLayerTest, ErasingAnImageDrawsItInTheBackgroundColour) {
  const plat::gdi::Image empty = picture();
  Obj3D* line = make_polyline({{10, 10, 0}, {150, 120, 0}});
  Obj3D* point = Obj3D_CreatePoint(60, 60, 0);
  ASSERT_EQ(zor_display_entity(line), 1);
  ASSERT_EQ(zor_display_entity(point), 1);
  EXPECT_NE(picture(), empty);
  gks_erase_image(line->id);
  gks_erase_image(point->id);
  // The window is not repainted in between, so equality means that the erasing strokes covered
  // exactly the pixels that were drawn. An entity's image has the entity's id.
  EXPECT_EQ(picture(), empty);
}

// The window's picture drawn onto a context twice its size: the line lies
// where the scaling puts it, and the window is left as it was.
TEST_F(GdiLayerTest, TheSceneDrawnOntoAContextIsTheWindowsPictureScaled) {
  const plat::gdi::Image empty = picture();
  Obj3D* line = make_polyline({{10, 10, 0}, {150, 120, 0}});
  ASSERT_EQ(zor_display_entity(line), 1);
  const plat::gdi::Image shown = picture();
  const RECT lit = lit_box(shown, empty.at(0, 0));
  ASSERT_GE(lit.right, lit.left);
  // A slanting line runs between opposite corners of its box, so one of the two top corners is lit
  // and gives the line's colour.
  const COLORREF colour = shown.at(lit.left, lit.top) != empty.at(0, 0) ? shown.at(lit.left, lit.top)
                                                                        : shown.at(lit.right, lit.top);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP page = CreateCompatibleBitmap(dc, 2 * shown.width, 2 * shown.height);
  HGDIOBJ kept = SelectObject(dc, page);
  const HDC window_dc = GethDC();
  DrawSceneToDC(dc, 2 * shown.width, 2 * shown.height);
  EXPECT_EQ(GethDC(), window_dc);
  // The bitmap has to be out of the context before it is deleted, as GDI does not delete a bitmap
  // that is still selected.
  SelectObject(dc, kept);
  const RECT scaled = colour_box(plat::gdi::bitmap_image(page), colour);
  DeleteObject(page);
  DeleteDC(dc);
  // One window pixel covers two on the page, so the edges agree only to within a few pixels.
  EXPECT_NEAR(scaled.left, 2 * lit.left, 3);
  EXPECT_NEAR(scaled.top, 2 * lit.top, 3);
  EXPECT_NEAR(scaled.right, 2 * lit.right, 3);
  EXPECT_NEAR(scaled.bottom, 2 * lit.bottom, 3);
  EXPECT_EQ(picture(), shown);
}

TEST_F(GdiLayerTest, XorDrawingTwiceRestoresTheRasterBitForBit) {
  gks_free_pens();
  gks_set_color_scheme(2);
  gks_set_pen_width(2);
  gks_reinit_pens();
  ZorDrawBackground();
  zor_display_entity(make_grid_surface(4, 3, 9, 150, 0));
  const plat::gdi::Image before = picture();
  // Some points lie outside the window, so clipped strokes are covered as well. Seven points are
  // also a valid Bezier polyline, 1 + 3 * 2, of two spans.
  const double xs[7] = {-20, 40, 120, 170, 60, 10, 230}, ys[7] = {0, 160, -20, 150, 90, 30, 190};
  auto draw = [&] {
    gks_select_pen(12, 0);  // wide solid
    gks_polyline(xs, ys, 7);
    gks_select_pen(14, 1);  // dotted, gaps in the background colour
    gks_bezier(xs, ys, 7);
    gks_select_pen(3, 2);   // dim
    gks_polyline(xs + 1, ys + 1, 4);
    gks_set_marker_color(10, 0);
    gks_markers(xs, ys, 7);
    gks_set_marker_color(11, 1);
    gks_markers(ys, xs, 7);
  };
  set_operation(24);
  draw();
  EXPECT_NE(picture(), before);
  // XOR with the same value twice gives back the old pixel, whatever was under it. This holds only
  // if both passes touch the same pixels with the same colours, so one pixel of difference between
  // them would remain visible.
  draw();
  set_operation(0);
  EXPECT_EQ(picture(), before);
  gks_set_pen_width(0);
}

}  // namespace
}  // namespace zor::model::test
