// Texts and dimensions on screen, and the rubber band: the placeholder of
// a small text, arrowheads and leaders, exclusive-or previews, the
// direction mark, the temporary spline and the Bezier edit figure.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib2d/pick2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/zkf_font.h"
#include "view_fixture.h"

namespace {

class TextDrawTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    set_fonts_folder(dir_.string());
    reset_rubber_band2d();
  }
  void TearDown() override {
    reset_rubber_band2d();
    reset_temp_points2d();
    set_fonts_folder("");
    ViewTest::TearDown();
  }
  // A font whose "I" is one upright stroke, advance 500 of 1000.
  FontEntry* stroke_font() {
    ZkfFontSource s;
    s.version = 5, s.grid_height = 1000, s.grid_width = 1000, s.first = 'I', s.last = 'I';
    s.glyphs = {{{0, 0, {500}}, {1, 0, {250, 0}}, {2, 0, {250, 1000}}}};
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(write_zkf_font(s, &bytes, nullptr));
    spit(path("UPRIGHT.zkf"), std::string(bytes.begin(), bytes.end()));
    char name[260] = "upright";
    resolve_font_path(name);
    return get_font(name, 0);
  }
  // The points of the polylines the call draws (recorded as a path).
  template <class F>
  std::vector<POINT> path_points(F&& draw) {
    BeginPath(dc_);
    draw();
    EndPath(dc_);
    const int n = GetPath(dc_, nullptr, nullptr, 0);
    std::vector<POINT> pts(n > 0 ? static_cast<size_t>(n) : 0);
    std::vector<BYTE> types(pts.size());
    if (n > 0) GetPath(dc_, pts.data(), types.data(), n);
    return pts;
  }
};

// A text of width 0.5 is stroked while the window is at most 66 wide;
// in a wider one its outline box stands for it.
TEST_F(TextDrawTest, SmallTextsAreTheirBoxes) {
  char text[] = "II";
  Text2D t{};
  t.kind = kKindText, t.layout = 1, t.arc_r = -1, t.height = 0.5, t.width = 0.5, t.colour = 11;
  t.string = text;
  t.font = stroke_font();
  ASSERT_EQ(layout_text(&t), 1);
  EXPECT_DOUBLE_EQ(t.laid_length, 0.5);
  struct Case {
    double window;
    int segments;
  } cases[] = {{60, 2}, {66, 2}, {67, 4}, {200, 4}};
  for (const Case& c : cases) {
    canvas(400, 400, -1, -1, c.window, c.window);
    EXPECT_EQ(segments_drawn([&] { DrawTextColoured2D(11, &t); }), c.segments) << c.window;
  }
}

// Arrowheads of three lines each, outward ones with a tail; a leader only
// when the text point's foot lies beyond the dimension line.
TEST_F(TextDrawTest, DimensionLinesArrowsAndLeaders) {
  canvas(500, 500, -10, -10, 40, 40);
  SetArrowLength2D(2);
  struct Case {
    double length;
    int style, segments;
  } cases[] = {{10, 2, 7}, {10, 1, 4}, {3, 2, 9}, {3, 1, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(segments_drawn([&] { DrawDimLine2D(14, c.style, 0, 0, c.length, 0); }), c.segments)
        << c.length << " " << c.style;
  Text2D t{};
  t.layout = 1, t.laid_length = 4, t.alignment = 2;
  EXPECT_EQ(segments_drawn([&] { DrawDimLeader2D(14, &t, 5, 3, 0, 0, 10, 0); }), 0) << "the foot lies between";
  EXPECT_EQ(segments_drawn([&] { DrawDimLeader2D(14, &t, 15, 3, 0, 0, 10, 0); }), 2) << "joint and shelf";

  // Kinds 10 (one arrowhead) and 11 (two), the text point within the span.
  const Point2D g[5] = {{0, 0}, {10, 0}, {5, 1}, {0, 0}, {0, 0}};
  const int32_t style[3] = {};
  for (int kind : {10, 11}) {
    Dimension2D* d = new_dimension(kind, g, style);
    d->text.height = 2;
    d->text.layout = 1;
    d->colour = 11;
    EXPECT_EQ(segments_drawn([&] { DrawDimensionColoured2D(11, d); }), kind == 10 ? 4 : 7) << kind;
    EXPECT_EQ(CurrentArrowLength2D(), 2);
  }
}

// A preview drawn (phase 0) and removed (phase 2) leaves the window as
// it was; moving it (phase 1) leaves only the new image.
TEST_F(TextDrawTest, PreviewsRemoveThemselves) {
  canvas(200, 200, 0, 0, 100, 100);
  AddTempPointQuiet2D(10, 10);
  DrawLine2D(12, 0, 50, 100, 50);
  const auto before = image().pixels;
  RubberLineFromPoint2D(150, 40, 0);
  EXPECT_NE(image().pixels, before);
  RubberLineFromPoint2D(120, 60, 1);
  RubberLineFromPoint2D(0, 0, 2);
  EXPECT_EQ(image().pixels, before);
  SetRubberBand2D(RubberLineFromPoint2D);
  EXPECT_EQ(CurrentRubberBand2D(), RubberLineFromPoint2D);
  RubberLineFromPoint2D(150, 40, 0);
  ResetRubberBand2D();
  EXPECT_EQ(image().pixels, before);
  SetRubberBand2D(nullptr);
}

// The arrow of size 2 reaches 40 pixels behind the mark point in a square
// window; the tick is 20 pixels long across the direction.
TEST_F(TextDrawTest, DirectionMarks) {
  canvas(400, 400, 0, 0, 100, 100);
  view2d().mark_x = 50, view2d().mark_y = 50;
  int px, py;
  WorldToPixel2D(50, 50, &px, &py);
  const std::vector<POINT> arrow = path_points([] { DrawArrowMark2D(14, 2, 1, 0); });
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_EQ(arrow[1].x, px - 40);
  EXPECT_EQ(arrow[1].y, py);
  EXPECT_EQ(arrow[0].y, py - 8);
  EXPECT_EQ(arrow[2].y, py + 8);
  SetDirectionMark2D(1, 14, 0, 0, 1);
  const std::vector<POINT> tick = path_points([] { DrawDirectionMark2D(); });
  ASSERT_EQ(tick.size(), 3u);
  EXPECT_EQ(tick[1].x, px + 20);
  SetDirectionMark2D(0, 0, 0, 0, 0);
  EXPECT_TRUE(path_points([] { DrawDirectionMark2D(); }).empty());
}

// Below three temporary points there is no temporary spline; with three
// the spline runs through them, and its end direction feeds the spline
// figure.
TEST_F(TextDrawTest, TheTemporarySpline) {
  canvas(200, 200, 0, 0, 100, 100);
  AddTempPointQuiet2D(10, 10);
  AddTempPointQuiet2D(30, 20);
  EXPECT_EQ(ShowTempSpline2D(40, 40), nullptr);
  double angle = 1, length = 1;
  TempSplineEndDirection2D(&angle, &length);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(length, 0);
  AddTempPointQuiet2D(50, 10);
  Element2D* e = ShowTempSpline2D(50, 10);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->colour, 13);
  EXPECT_EQ(e->geom.spline.node_count, 3);
  TempSplineEndDirection2D(&angle, &length);
  EXPECT_GT(length, 0);
  ClearTempElement2D();
  EXPECT_EQ(count_elements(), 0);
}

// Dragging a handle turns the opposite one about the node, keeping its
// length; dragged onto the node itself it leaves the opposite one.
TEST_F(TextDrawTest, BezierEditFigureKeepsTheNodeSmooth) {
  canvas(200, 200, 0, 0, 100, 100);
  const double x[7] = {0, 10, 20, 30, 40, 50, 60}, y[7] = {0, 0, 0, 0, 0, 0, 0};
  struct Case {
    double mx, my;
    double x4, y4;
  } cases[] = {{30, 30, 30, -10}, {30, 0, 40, 0}, {20, 0, 40, 0}};
  for (const Case& c : cases) {
    set_bezier_edit_rubber(2, 0, x, y, 1);
    draw_bezier_edit_rubber(c.mx, c.my);
    double px[7], py[7];
    bezier_edit_rubber_points(px, py);
    EXPECT_NEAR(px[4], c.x4, 1e-12) << c.mx << "," << c.my;
    EXPECT_NEAR(py[4], c.y4, 1e-12) << c.mx << "," << c.my;
    EXPECT_EQ(px[2], c.mx);
  }
  // Without the smooth flag only the grabbed point moves.
  set_bezier_edit_rubber(3, 0, x, y, 0);
  draw_bezier_edit_rubber(30, 5);
  double px[7], py[7];
  bezier_edit_rubber_points(px, py);
  EXPECT_EQ(py[3], 5);
  EXPECT_EQ(py[2], 0);
  EXPECT_EQ(py[4], 0);
}

// A font's sample in a dialog's control: the probes that have glyphs
// bring their letters (here only the capitals A, B, C of one stroke each).
TEST_F(TextDrawTest, FontPreviewDrawsTheSample) {
  ZkfFontSource s;
  s.version = 5, s.grid_height = 1000, s.grid_width = 1000, s.first = 'A', s.last = 'C';
  const std::vector<ZkfGlyphCommand> stroke = {{0, 0, {600}}, {1, 0, {0, 0}}, {2, 0, {300, 1000}}};
  s.glyphs = {stroke, stroke, stroke};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(write_zkf_font(s, &bytes, nullptr));
  spit(path("SAMPLE.zkf"), std::string(bytes.begin(), bytes.end()));
  canvas(300, 100, 0, 0, 300, 100);
  const RECT box{0, 0, 220, 40};
  EXPECT_EQ(segments_drawn([&] { PreviewFontText2D(dc_, box, "sample", 0); }), 3);
  EXPECT_EQ(view2d().width, 300) << "the view comes back";
}

// The spline figure with one fixed point and no start direction runs
// straight from the point to the cursor.
TEST_F(TextDrawTest, TheSplineFigureWithOnePoint) {
  canvas(200, 200, 0, 0, 100, 100);
  set_spline_rubber(1, 10, 10, 0, 0);
  const std::vector<POINT> drawn = path_points([] { draw_spline_rubber(90, 50); });
  ASSERT_FALSE(drawn.empty());
  int x0, y0, x1, y1;
  WorldToPixel2D(10, 10, &x0, &y0);
  WorldToPixel2D(90, 50, &x1, &y1);
  for (const POINT& p : drawn) {
    // On the line through both pixels, within a pixel.
    const double cross = double(p.x - x0) * (y1 - y0) - double(p.y - y0) * (x1 - x0);
    EXPECT_LE(std::fabs(cross) / std::hypot(x1 - x0, y1 - y0), 1.5);
  }
}

}  // namespace
