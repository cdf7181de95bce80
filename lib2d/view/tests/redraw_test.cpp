// The redraw of the detail: contour colours, abort checks, toolpaths of
// the detail, and the picture of a small detail against its golden image.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace {

// A line needs no geometry record, its two end points say it all. The default colour 11 is the
// yellow that the golden picture test looks for.
Element2D* add_line(double x1, double y1, double x2, double y2, int colour = 11) {
  Element2D* e = new_element(kElemLine, nullptr, create_point(x1, y1), create_point(x2, y2));
  e->colour = colour;
  return e;
}

// Takes start, middle and end point along with centre and radius, and checks none against the
// others, so the caller must keep them consistent. In the golden picture (100, 60), (94.14, 74.14)
// and (80, 80) all lie about 20 from the centre (80, 60).
Element2D* add_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy, double r) {
  ElementGeometry2D g{};
  g.arc = ArcData2D{xm, ym, cx, cy, r};
  Element2D* e = new_element(kElemArc, &g, create_point(x1, y1), create_point(x2, y2));
  e->colour = 9;
  return e;
}

Element2D* add_circle(double cx, double cy, double r) {
  ElementGeometry2D g{};
  g.radius = r;
  // The centre serves as both start and end point; only the radius in the geometry gives the size.
  DetailPoint* c = create_point(cx, cy);
  Element2D* e = new_element(kElemCircle, &g, c, c);
  e->colour = 2;
  return e;
}

Element2D* add_marker(double x, double y) {
  DetailPoint* p = create_point(x, y);
  Element2D* e = new_element(kElemMarker, nullptr, p, p);
  e->colour = 11;
  return e;
}

// A row holds the node, its incoming and its outgoing control point, as x, y pairs. There must be
// at least one row, because the first and last are read for the end points. The range stored runs
// from 0 to the count less one, so three nodes give 0 to 2.
Element2D* add_spline(const std::vector<std::array<double, 6>>& nodes) {
  SplineNode2D* first = nullptr;
  SplineNode2D* last = nullptr;
  for (const auto& n : nodes) {
    const double p[2] = {n[0], n[1]}, in[2] = {n[2], n[3]}, out[2] = {n[4], n[5]};
    SplineNode2D* k = new_bezier_node(p, in, out);
    // Appending at the tail keeps the nodes in the order given; the first one is remembered as the
    // head the element will hold.
    if (last) last->next = k;
    else first = k;
    last = k;
  }
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, double(nodes.size() - 1), static_cast<int32_t>(nodes.size()), first};
  Element2D* e = new_element(kElemSpline, &g, create_point(nodes.front()[0], nodes.front()[1]),
                             create_point(nodes.back()[0], nodes.back()[1]));
  e->colour = 0;
  return e;
}

class Redraw : public ViewTest {};

TEST_F(Redraw, AMemberTakesTheColourOfItsFirstVisibleContour) {
  canvas(100, 100, 0, 0, 100, 100);
  Element2D* shared = add_line(10, 50, 90, 50);
  Contour2D* hidden = new_contour();
  Contour2D* shown = new_contour();
  ASSERT_TRUE(add_contour_element(hidden, shared));
  ASSERT_TRUE(add_contour_element(shown, shared));
  // The complement marks a colour as hidden and keeps its value: ~3 is -4. The hidden contour was
  // made first, so the test shows that it is passed over and not merely outvoted.
  hidden->colour = ~3;
  shown->colour = 4;
  // Has to come before drawing, since the element is drawn from the contour colour stored in it;
  // here 4 takes the place of its own 11.
  ColourContourMembers2D(current_detail()->first_contour);
  EXPECT_EQ(shared->contour_colour, 4);
  DrawElement2D(shared);
  EXPECT_EQ(image().at(50, 50), PaletteColour2D(ModelColourToDraw2D(4)));
  // Erasing the visible contour leaves it erased: no other contour claims it.
  EraseContour2D(shown);
  EXPECT_EQ(image().at(50, 50), 0u);
  EXPECT_EQ(shared->contour_colour, -1);
}

TEST_F(Redraw, ARedrawRequestedMeanwhileStopsTheListAfterTheCurrentObject) {
  canvas(100, 100, 0, 0, 100, 100);
  for (int i = 0; i < 5; ++i) add_line(10, 10 + 10 * i, 90, 10 + 10 * i);
  static int checks = 0;
  static int request_at = 0;  // the check from which a newer request is pending
  // The hook reports one pending redraw until the chosen check and two from then on. A lambda
  // without captures can reach only static variables, hence the two above.
  redraw_hooks2d().pending_redraws = [] { return ++checks >= request_at ? 2 : 1; };
  struct Case {
    int request_at, segments;
  } cases[] = {{1000, 5 + 29}, {2, 1 + 29}, {4, 3 + 29}};  // the start symbol is drawn regardless
  for (const Case& c : cases) {
    checks = 0;
    request_at = c.request_at;
    EXPECT_EQ(segments_drawn([] { DrawDetailContents2D(); }), c.segments) << c.request_at;
  }
}

TEST_F(Redraw, TheToolpathListDrawsTheDetailsToolpathFilesInFallingColours) {
  canvas(100, 100, 0, 0, 100, 100);
  static std::vector<std::pair<std::string, int>> drawn;
  // The vector is static so that the drawer's lambda can reach it, and would keep its entries if
  // the test ran again in the same process.
  drawn.clear();
  toolpath_drawer2d().draw = [](const char* path, int, int colour, double, double) { drawn.emplace_back(path, colour); };
  SetDetailPath2D("/work/parts/a.det");
  const int list[2] = {3, 12};
  SetShownToolpathList2D(list, 2);
  DrawDetailContents2D();
  ASSERT_EQ(drawn.size(), 2u);
  // The number takes the place of the extension, so a.det with 3 gives a.3. Colours start at 15
  // and drop by one per file.
  EXPECT_EQ(drawn[0], std::make_pair(std::string("/work/parts/a.3"), 15));
  EXPECT_EQ(drawn[1], std::make_pair(std::string("/work/parts/a.12"), 14));
  EXPECT_EQ(DetailToolpathPath2D("b.det", 125), "b.125");
  // List, drawer and path are shared settings; an empty list and a null path bring back the state
  // without toolpaths and with the default name.
  SetShownToolpathList2D(nullptr, 0);
  toolpath_drawer2d() = ToolpathDrawer2D{};
  SetDetailPath2D(nullptr);
  EXPECT_EQ(DetailPath2D(), "unknown.det");
}

TEST_F(Redraw, HiddenObjectsAndLevelsOffAreSkipped) {
  canvas(100, 100, 0, 0, 100, 100);
  Element2D* e = add_line(10, 50, 90, 50);
  e->colour = ~e->colour;
  EXPECT_EQ(DrawElement2D(e), 0);
  // Complementing twice gives the old value back. The colour has to be visible again here, or the
  // next check could not tell whether the level alone hides the line.
  e->colour = ~e->colour;
  e->level = ~e->level;
  EXPECT_EQ(DrawElement2D(e), 0);
  EXPECT_EQ(IsLevelShown2D(0), 0);
}

TEST_F(Redraw, TheGridIsSkippedWhenItWouldHaveMoreThan80LinesAcross) {
  settings2d().grid_on = 1;
  struct Case {
    double step_x, step_y, width;
    bool drawn;
  } cases[] = {{1, 1, 80, true}, {1, 1, 81, false}, {1, 5, 80, true}, {5, 1, 81, false}};
  for (const Case& c : cases) {
    settings2d().grid_x = c.step_x;
    settings2d().grid_y = c.step_y;
    canvas(160, 160, 0, 0, c.width, c.width);
    EXPECT_EQ(segments_drawn([] { DrawGrid2D(); }) > 0, c.drawn) << c.step_x << " " << c.step_y << " " << c.width;
  }
}

// The picture of a small detail, pixel for pixel against the golden image
// kept beside the tests (ZOR_UPDATE_GOLDEN=1 writes it anew).
TEST_F(Redraw, ASmallDetailDrawsAsTheGoldenPicture) {
  settings2d().grid_on = 1;
  settings2d().grid_x = settings2d().grid_y = 20;
  canvas(240, 180, -10, -10, 140, 105);
  add_line(0, 0, 100, 0);
  add_line(100, 0, 100, 60, 4);
  add_arc(100, 60, 94.14, 74.14, 80, 80, 80, 60, 20);
  add_circle(30, 40, 15);
  add_spline({{0, 80, 0, 0, 20, 100}, {40, 70, 20, 60, 60, 80}, {60, 90, 55, 85, 0, 0}});
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, add_line(60, 10, 80, 10)));
  ASSERT_TRUE(add_contour_element(c, add_line(80, 10, 80, 30)));
  ASSERT_TRUE(add_contour_element(c, add_line(80, 30, 60, 10)));
  c->colour = 10;
  add_marker(10, 10);
  Element2D* picked = add_marker(20, 10);
  // A second marker like the first except for being selected, so the picture covers both ways of
  // drawing it.
  picked->selected = 1;
  ASSERT_EQ(RedrawDetail(), 1);
  // Written as a PNG file the way every picture of the system is, and read back.
  std::string error;
  ASSERT_TRUE(plat::gdi::write_bitmap_png(bm_, path("picture.png"), &error)) << error;
  plat::gdi::Image img;
  ASSERT_TRUE(plat::gdi::read_png(path("picture.png"), img, &error)) << error;
  // Guards the round trip first: if writing or reading altered a pixel, the comparison with the
  // golden file would blame the drawing.
  EXPECT_EQ(img, image());
  const std::string golden = std::string(ZOR_VIEW_TEST_DIR) + "/golden/small_detail.png";
  // With the variable set the golden file is overwritten before it is read, so that run only
  // records and the comparison below must pass. Checking the drawing takes a run without it.
  if (std::getenv("ZOR_UPDATE_GOLDEN")) {
    ASSERT_TRUE(plat::gdi::write_png(img, golden));
  }
  plat::gdi::Image expected;
  ASSERT_TRUE(plat::gdi::read_png(golden, expected, &error)) << error;
  // The sizes must agree before the loop, which uses one index for both pixel arrays.
  ASSERT_EQ(img.width, expected.width);
  ASSERT_EQ(img.height, expected.height);
  int differing = 0;
  for (size_t i = 0; i < img.pixels.size(); ++i) differing += img.pixels[i] != expected.pixels[i];
  EXPECT_EQ(differing, 0);
  // Something of each kind is there: the white page, the yellow line, the
  // contour in its colour.
  EXPECT_EQ(img.at(2, 2), RGB(255, 255, 255));
  int px, py;
  WorldToPixel2D(50, 0, &px, &py);
  EXPECT_EQ(img.at(px, py), PaletteColour2D(ModelColourToDraw2D(11)));
  // This is the middle of the contour's upright side. The line there was made with colour 11, so
  // finding 10 shows that the contour's colour wins.
  WorldToPixel2D(80, 20, &px, &py);
  EXPECT_EQ(img.at(px, py), PaletteColour2D(ModelColourToDraw2D(10)));
}

}  // namespace

namespace {

TEST_F(Redraw, TheBackgroundPictureIsStretchedOverItsWorldRectangle) {
  canvas(100, 100, 0, 0, 100, 100);
  BackgroundPicture& p = background_picture2d();
  // 2 × 2 pixels, bottom-up, blue-green-red rows padded to 8 bytes: the
  // lower row red and green, the upper one blue and white.
  p.bits = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  // The positive height makes the rows run bottom-up. A size of 0 is allowed for uncompressed
  // bitmaps.
  p.info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // 40 units for 2 pixels make each one a field of 20 by 20. The points checked are the centres of
  // the four fields, and then two outside the rectangle that must stay black.
  p.x0 = 20, p.y0 = 20, p.x1 = 60, p.y1 = 60;
  p.shown = 1;
  DrawDetailContents2D();
  auto at = [&](double x, double y) {
    int px, py;
    WorldToPixel2D(x, y, &px, &py);
    return image().at(px, py);
  };
  EXPECT_EQ(at(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(at(50, 30), RGB(0, 255, 0));
  EXPECT_EQ(at(30, 50), RGB(0, 0, 255));
  EXPECT_EQ(at(50, 50), RGB(255, 255, 255));
  EXPECT_EQ(at(10, 10), 0u);
  EXPECT_EQ(at(70, 50), 0u);
  // Stretching must not leave another mapping mode behind, or later drawing in pixels would land
  // elsewhere.
  EXPECT_EQ(GetMapMode(dc_), MM_TEXT);
  background_picture2d().ResetPicture();
}

TEST_F(Redraw, TheSafePlaneIsErasedAndDrawnAgainWhereItMoves) {
  canvas(100, 100, 0, 0, 100, 100);
  set_safe_plane2D(1, 10, 10, 50, 50);
  int px, py;
  WorldToPixel2D(30, 10, &px, &py);
  const COLORREF yellow = PaletteColour2D(14);
  int lit = 0;
  // Samples seven pixels around the middle of the lower edge and asks for just one in yellow, so
  // the check does not hang on a single pixel.
  for (int dx = -3; dx <= 3; ++dx) lit += image().at(px + dx, py) == yellow;
  EXPECT_GT(lit, 0);
  // The new rectangle starts at (20, 20), so the place at (30, 10) lies outside it and any yellow
  // left there would be the old edge.
  set_safe_plane2D(1, 20, 20, 60, 60);
  lit = 0;
  for (int dx = -3; dx <= 3; ++dx) lit += image().at(px + dx, py) == yellow;
  EXPECT_EQ(lit, 0);
  // Switches the plane off again, as it is kept outside the test and would show in later drawings.
  set_safe_plane2D(0, 0, 0, 0, 0);
}

}  // namespace

#include "../../model/tests/core_point_fixture.h"

namespace {

TEST_F(Redraw, TheCoresObjectsShowInTheDetailsPlaneInTheirDarkColours) {
  Obj3D* p = shown_core_point_above(d_, 30, 40, 5);
  ASSERT_NE(p, nullptr);
  int kind = 0, count = 0, colour = 0, level = 0, visible = 0;
  // The colour is asked from the core instead of assumed, since the expected pixel is worked out
  // from it: the drawing colour plus 20 is the dark one.
  ASSERT_TRUE(Obj3D_GetInfo(p, &kind, &count, &colour, &level, &visible));
  canvas(100, 100, 0, 0, 100, 100);
  settings2d().show3d = 1;
  DrawDetailContents2D();
  int px, py;
  WorldToPixel2D(30, 40, &px, &py);
  // The height of 5 above the plane has no effect on the place: the point shows at its own (30,
  // 40).
  EXPECT_EQ(image().at(px, py), PaletteColour2D(ModelColourToDraw2D(colour) + 20));
  // Off: nothing of the core's model.
  settings2d().show3d = 0;
  // A new canvas is needed, because the point drawn before would otherwise still be there. It has
  // the same size and window, so the pixel position stays valid.
  canvas(100, 100, 0, 0, 100, 100);
  DrawDetailContents2D();
  EXPECT_EQ(image().at(px, py), 0u);
  SetWideColourMode2D(0);
  ClearModel();
}

}  // namespace
