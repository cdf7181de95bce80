/*
 * Drives the display code through view, zoom, grid and selection calls, then checks the results in
 * three ways. Window and matrix functions are compared with numbers worked out by hand. Drawing
 * calls are judged by the image gks keeps under an entity's id, a linked list of primitives
 * carrying colour, style, face and curve tags. Where pixels matter, pictures of the window are
 * compared before and after. The current view, the drag mode, the colour mode and the gks state
 * are shared between calls, so the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display_fixture.h"
#include "base/shell_state.h"

namespace zor::model::test {
namespace {

using ViewsTest = DisplayTest;

// Takes the limits in the order x1, x2, y1, y2, as ViewWindow and ZoomToRect do, not corner by
// corner. A failure is reported at a line in here, so look for the caller by the values.
void expect_window(const ViewWindow& w, double x1, double x2, double y1, double y2) {
  EXPECT_NEAR(w.x1, x1, 1e-9);
  EXPECT_NEAR(w.x2, x2, 1e-9);
  EXPECT_NEAR(w.y1, y1, 1e-9);
  EXPECT_NEAR(w.y2, y2, 1e-9);
}

TEST_F(ViewsTest, WindowsKeepTheirCentreAndTakeTheGraphicWindowsProportions) {
  // Aspect 1.0 (200 × 200).
  ViewWindow w{0, 190, 0, 170};
  // The side that is too short grows about its centre: height 170 becomes 190 round 85, which
  // gives -10 to 180.
  NormalizeViewWindow(&w);
  expect_window(w, 0, 190, -10, 180);
  w = ViewWindow{10, 0, 0, 5};
  // Reversed limits are put in order first, then height 5 grows to 10 round 2.5.
  NormalizeViewWindow(&w);
  expect_window(w, 0, 10, -2.5, 7.5);
  w = ViewWindow{3, 3, 4, 4};
  // With neither width nor height to scale from, the window becomes 360 across, centred on the
  // point (3, 4).
  NormalizeViewWindow(&w);
  expect_window(w, -177, 183, -176, 184);
  w = ViewWindow{1, 1, 0, 10};  // no width: the height's
  NormalizeViewWindow(&w);
  expect_window(w, -4, 6, 0, 10);
  // The view table at load normalised by the first size.
  ViewWindow v;
  GetViewRecord(&v, 0);
  expect_window(v, 0, 190, -10, 180);
  // Aspect 0.5 (200 wide, 100 high).
  open_window(200, 100);
  w = ViewWindow{0, 190, 0, 170};
  // Here the width has to give way: height 170 at aspect 0.5 needs width 340, and round the centre
  // 95 that is -75 to 265.
  NormalizeViewWindow(&w);
  expect_window(w, -75, 265, 0, 170);
}

TEST_F(ViewsTest, DefaultViewMatrixHasItsRowsAndProjectsTheAxes) {
  view_default();
  double m[9];
  view_get_matrix(m);
  const double want[9] = {0.828184, -0.558443, -0.047461, 0.478152, 0.748203, -0.459960, 0.292372, 0.358238, 0.886670};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 5e-7) << i;
  SetView(3);
  double u, v;
  // A unit axis picks out one matrix column. u comes from the first row and v from the third, so x
  // gives m[0] and m[6].
  ModelToView2(1, 0, 0, &u, &v);
  EXPECT_NEAR(u, 0.828184, 5e-7);
  EXPECT_NEAR(v, 0.292372, 5e-7);
  ModelToView2(0, 0, 1, &u, &v);
  EXPECT_NEAR(u, -0.047461, 5e-7);
  EXPECT_NEAR(v, 0.886670, 5e-7);
  double w;
  // Depth is the second row negated: the y axis gives -m[4].
  ModelToView3(0, 1, 0, &u, &v, &w);
  EXPECT_NEAR(w, -0.748203, 5e-7);
  // The standard views.
  struct Case {
    int view;
    double u, v, w;
  };
  for (const Case& c : {Case{0, 1, 2, 3}, Case{1, 1, 3, -2}, Case{2, 2, 3, 1}}) {
    SetView(c.view);
    ModelToView3(1, 2, 3, &u, &v, &w);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(w, c.w);
  }
  double g[16];
  SetView(1);
  // The matrix is stored by columns. In view 1 v is z and w is -y, so g[9] (column 2, row 1) is 1
  // and g[6] (column 1, row 2) is -1.
  view_gl_matrix(g);
  EXPECT_EQ(g[6], -1);
  EXPECT_EQ(g[9], 1);
  double x = 1, y = 0, z = 0;
  // The angle is in degrees and the point is rotated in place: a quarter turn about z takes the x
  // axis to the y axis.
  rotate_point_axis(&x, &y, &z, 90, 0, 0, 1);
  EXPECT_NEAR(x, 0, 1e-15);
  EXPECT_NEAR(y, 1, 1e-15);
}

TEST_F(ViewsTest, ZoomingRemembersOneWindowAndIgnoresSinglePoints) {
  ViewWindow start, w;
  GetViewRecord(&start, 0);
  ZoomBack();  // nothing to go back to
  GetViewRecord(&w, 0);
  expect_window(w, start.x1, start.x2, start.y1, start.y2);
  // Both x limits are 5 and both y limits 7, a rectangle without size, so the window stays as it
  // was.
  ZoomToRect(5, 5, 7, 7);
  GetViewRecord(&w, 0);
  expect_window(w, start.x1, start.x2, start.y1, start.y2);
  // Height 20 grows to the width of 50 round the centre 10, hence -15 to 35.
  ZoomToRect(0, 50, 0, 20);
  GetViewRecord(&w, 0);
  expect_window(w, 0, 50, -15, 35);
  ZoomBack();
  GetViewRecord(&w, 0);
  expect_window(w, start.x1, start.x2, start.y1, start.y2);
  // Going back swaps the current and the remembered window, so a second call returns to the zoomed
  // one.
  ZoomBack();
  GetViewRecord(&w, 0);
  expect_window(w, 0, 50, -15, 35);
  // A factor below 1 widens the view: side 50 / 0.5 = 100 round the centre (25, 10).
  ZoomByFactor(0.5);
  GetViewRecord(&w, 0);
  expect_window(w, -25, 75, -40, 60);
  // A bigger graphic window keeps the scale and the top left corner.
  open_window(400, 300);
  GetViewRecord(&w, 0);
  // The scale was 100 units over 200 pixels, so 400 by 300 pixels show 200 by 150 units, measured
  // from left -25 and top 60.
  expect_window(w, -25, 175, -90, 60);
}

TEST_F(ViewsTest, EntitiesAreDrawnInTheColourOfTheirState) {
  struct Case {
    uint32_t state;
    int colour, line_type;
  };
  Obj3D* e = make_polyline({{0, 0, 0}, {10, 10, 0}});
  e->colour = 5;
  // Highlighting wins over selection when both bits are set: colour 15 and line type 0 instead of
  // 14 and 1.
  for (const Case& c : {Case{0, 7, 0}, Case{kStateSelected, 14, 1}, Case{kStateHighlighted | kStateSelected, 15, 0},
                        Case{kStateSelColour, 14, 1}, Case{kStateHover, 15, 0}}) {
    e->state = kStateNew | c.state;
    int colour = -1, type = -1;
    GetEntityDrawStyle(e, &colour, &type);
    EXPECT_EQ(colour, c.colour) << c.state;
    EXPECT_EQ(type, c.line_type) << c.state;
  }
  set_selection_colour_mode(1);
  e->state = kStateNew | kStateSelected;
  int colour = -1, type = -1;
  GetEntityDrawStyle(e, &colour, &type);
  EXPECT_EQ(colour, 7);
  // Drawn: its image is recorded in that colour.
  ASSERT_EQ(zor_display_entity(e), 1);
  ASSERT_NE(gks_find_image(e->id), nullptr);
  EXPECT_EQ(gks_find_image(e->id)->primitives->colour, 7);
  // Drawing the selected entity must not leave its line type behind for whatever is drawn next.
  EXPECT_EQ(gks_state().line_type, 0);
}

TEST_F(ViewsTest, EntitiesOnLevelsThatAreOffAndShortPolylinesDrawNothing) {
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 100, 0}});
  Obj3D_Commit(e);
  SetLevelState(e->level, 0);
  const plat::gdi::Image empty = picture();
  // Displaying succeeds and marks the entity visible even though its level is off; only the image
  // is missing.
  ASSERT_EQ(zor_display_entity(e), 1);
  EXPECT_TRUE(e->state & kStateVisible);
  EXPECT_EQ(gks_find_image(e->id), nullptr);
  EXPECT_EQ(picture(), empty);
  Obj3D* one = make_polyline({{5, 5, 0}});
  ASSERT_EQ(zor_display_entity(one), 1);
  // Unlike the entity on the level that is off, a single point does get an image, but an empty
  // one.
  EXPECT_EQ(gks_find_image(one->id)->primitives, nullptr);
  // A hidden entity stays hidden through a regeneration.
  SetLevelState(e->level, 1);
  // The level is on again, so only the cleared visible bit can keep the image away.
  e->state &= ~kStateVisible;
  RegenerateView();
  EXPECT_EQ(gks_find_image(e->id), nullptr);
}

TEST_F(ViewsTest, ALineOnASurfaceIsDrawnThroughItsSamplePoints) {
  Obj3D* surface = make_grid_surface(2, 2, 3, 1);
  Obj3D* line = make_polyline({{0, 0, 0}, {1, 1, 0}});
  Obj3D_SetType(line, kTypeLine);
  ASSERT_EQ(Obj3D_AttachToSurface(line, surface), 1);
  ASSERT_EQ(zor_display_entity(line), 1);
  // The line has just two points of its own; the 32 come from following the surface between them.
  EXPECT_EQ(gks_find_image(line->id)->primitives->count, 32);
  // A polyline on a surface without its surface draws nothing.
  Obj3D* loose = make_polyline({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  loose->type |= kTypeOnSurface;
  ASSERT_EQ(zor_display_entity(loose), 1);
  EXPECT_EQ(gks_find_image(loose->id)->primitives, nullptr);
}

TEST_F(ViewsTest, SurfacesAndShellsTagTheirIsoLines) {
  Obj3D* s = make_grid_surface(3, 2, 4, 100);
  ASSERT_EQ(zor_display_entity(s), 1);
  std::vector<int> curves;
  for (GksPrimitive* p = gks_find_image(s->id)->primitives; p; p = p->next) curves.push_back(p->curve);
  // Read from the back, the tags are 1, 2, 3 for the family of three lines and -1, -2 for the
  // family of two.
  EXPECT_EQ(curves, (std::vector<int>{-2, -1, 3, 2, 1}));
  // While dragging: the first and last line of each family, no image.
  SetDragDrawMode(1);
  Obj3D* t = make_grid_surface(5, 1, 4, 100);
  gks_count_calls(true);
  ASSERT_EQ(zor_display_entity(t), 1);
  // Five lines in one family are cut to two and the single line of the other is drawn once, which
  // makes three calls.
  EXPECT_EQ(gks_calls().size(), 3u);
  EXPECT_EQ(gks_find_image(t->id), nullptr);
  gks_count_calls(false);
  SetDragDrawMode(0);
  // A shell records its faces' numbers.
  Obj3D* shell = Obj3D_CreateShell();
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, make_grid_surface(1, 1, 3, 50), 0), 1);
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, make_grid_surface(1, 1, 3, 50, 10), 0), 1);
  ASSERT_EQ(zor_display_entity(shell), 1);
  std::vector<int> faces;
  for (GksPrimitive* p = gks_find_image(shell->id)->primitives; p; p = p->next) faces.push_back(p->face);
  // Each face has one line per family, so two primitives carry its number, and the face added last
  // stands first.
  EXPECT_EQ(faces, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(gks_state().face_tag, 0);
  EXPECT_EQ(DrawSurfaceIsoLines(nullptr), 1);
}

TEST_F(ViewsTest, TheGridIsDrawnInStandardViewsWithinFiftyLines) {
  SetGridParams(20, 20, 0.2, 1);
  DrawGrid();
  GksImage* g = gks_find_image(-10);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->flags & kImagePickable, 0u);
  int lines = 0;
  for (GksPrimitive* p = g->primitives; p; p = p->next) {
    ++lines;
    EXPECT_EQ(p->style, 1);
    EXPECT_EQ(p->colour, 7);
  }
  // Window [0, 190] × [-10, 180]: verticals 20..180, horizontals 0..160.
  EXPECT_EQ(lines, 9 + 9);
  SetGridParams(2, 2, 0.2, 1);  // 95 steps across
  DrawGrid();
  // The image from the first call is gone too: a grid that is too dense removes the old one.
  EXPECT_EQ(gks_find_image(-10), nullptr);
  SetGridParams(20, 20, 0.2, 1);
  SetView(3);
  DrawGrid();
  EXPECT_EQ(gks_find_image(-10), nullptr);
  ToggleGrid();  // nothing in the arbitrary view
  int on = 0;
  GetGridParams(nullptr, nullptr, nullptr, &on);
  EXPECT_EQ(on, 1);
  SetView(0);
  ToggleGrid();
  EXPECT_EQ(GetGridSnapParams(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(gks_find_image(-10), nullptr);
}

TEST_F(ViewsTest, MemoryContextComposesARepaintAndCopiesItToTheWindow) {
  Obj3D* e = make_polyline({{10, 10, 0}, {150, 120, 0}});
  zor_display_entity(e);
  // Away from the axis symbol in the lower left corner.
  auto upper_right = [&] {
    plat::gdi::Image img = picture();
    std::vector<COLORREF> part;
    for (int y = 0; y < 100; ++y)
      for (int x = 100; x < img.width; ++x) part.push_back(img.at(x, y));
    return part;
  };
  // The polyline ends near pixel (158, 63), inside the sampled part, so erasing it changes the
  // pixels compared.
  const auto drawn = upper_right();
  ZorDrawBackground();
  EXPECT_NE(upper_right(), drawn);
  RedrawViewBuffered();
  EXPECT_EQ(upper_right(), drawn);
  // After the buffered repaint, drawing must go to the window's own context again.
  EXPECT_EQ(gksGetCurDC(), GethDC());
  EXPECT_EQ(BlitMemoryDC(), 0);
  EXPECT_EQ(ResizeMemoryDC(-1, -1), 1);
  EXPECT_EQ(SelectDrawTarget(1), GethDC());
}

TEST_F(ViewsTest, TheSelectionColourModeRedrawsSelectedEntitiesOnly) {
  Obj3D* chosen = make_polyline({{0, 0, 0}, {50, 50, 0}});
  Obj3D* other = make_polyline({{0, 50, 0}, {50, 0, 0}});
  zor_display_entity(chosen);
  zor_display_entity(other);
  // The bit is set after the image was recorded, so style 1 below can only come from a redraw.
  chosen->state |= kStateSelected;
  SetSelectionColorMode(1);
  EXPECT_EQ(GetSelectionColorMode(), 1);
  EXPECT_EQ(gks_find_image(chosen->id)->primitives->colour, 7);
  EXPECT_EQ(gks_find_image(chosen->id)->primitives->style, 1);
  EXPECT_EQ(gks_find_image(other->id)->primitives->style, 0);
  SetSelectionColorMode(0);
  EXPECT_EQ(gks_find_image(chosen->id)->primitives->colour, 14);
}

TEST_F(ViewsTest, AShellFaceIsRecordedAsTheShellsImageWithoutDrawing) {
  Obj3D* shell = Obj3D_CreateShell();
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, make_grid_surface(1, 1, 3, 50), 0), 1);
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, make_grid_surface(2, 2, 3, 80, 5), 0), 1);
  const plat::gdi::Image empty = picture();
  DrawShellFaceImage(shell, 1);
  EXPECT_EQ(picture(), empty);
  GksImage* img = gks_find_image(shell->id);
  ASSERT_NE(img, nullptr);
  int lines = 0;
  for (GksPrimitive* p = img->primitives; p; p = p->next, ++lines) EXPECT_EQ(p->face, 1);
  // Face 1 has two lines in each family; face 0 adds none, as only the requested face is recorded.
  EXPECT_EQ(lines, 4);
  // Both settings must be back at 0, or later drawing would stay off the screen or carry this
  // face's number.
  EXPECT_EQ(gks_state().record_only, 0);
  EXPECT_EQ(gks_state().face_tag, 0);
}

}  // namespace
}  // namespace zor::model::test
