// The drawing of the cells while they are built: the pieces in their
// colours, and the cutter's outline at the points nearer to the contours
// than the view's scale value.
#include "../../view/tests/view_fixture.h"
#include "engraving_cells_fixture.h"
#include "lib2d/machining/toolpath_display.h"

namespace {

using namespace cells_test;
using namespace zor2d;

// A 200 x 150 pixel view over (0, 0)-(200, 150), one unit a pixel.
class CellDrawing : public CellsTestOn<ViewTest> {
 protected:
  void SetUp() override {
    CellsTestOn<ViewTest>::SetUp();
    canvas(200, 150, 0, 0, 200, 150);
    toolpath_display_options() = ToolpathDisplayOptions{};
    DynamicDisplay() = 0;
    mill_core().maxCellRadius = 0;
  }
  void TearDown() override {
    cell_state().draw = 0;
    toolpath_display_options() = ToolpathDisplayOptions{};
    CellsTestOn<ViewTest>::TearDown();
  }
  // Whether a pixel within one of the drawing point (x, y) has the colour.
  bool Near(const plat::gdi::Image& img, double x, double y, int colour) const {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (img.at(static_cast<int>(x) + dx, static_cast<int>(150 - y) + dy) == PaletteColour2D(colour)) return true;
    return false;
  }
};

constexpr int kOutline = 15;

TEST_F(CellDrawing, CutterOutlineMarksPointsNearerThanTheScaleValue) {
  // A linear piece of the line site (0, 0)-(100, 0) at distance 20: one
  // chord from (0, 20) to (100, 20), whose end gets the outline of a
  // cutter of radius 20 (through (120, 20) and (100, 40)).
  struct Case {
    const char* what;
    double scaleValue;
    int trace;
    bool outline;
  } cases[] = {
      {"distance below the scale value", 100, 1, true},
      {"trace option off before", 100, 0, true},
      {"zoomed in: the scale value below the distance", 15, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas(200, 150, 0, 0, 200, 150);
    view2d().scale_value = c.scaleValue;
    toolpath_display_options().show_trace = c.trace;
    SetLineStyle2D(0);
    SetLineSite(0, 0, 100, 0);
    CellPiece p{};
    p.kind = kCellLinear, p.t0 = 0, p.t1 = 1, p.v0 = p.v1 = 0.2;
    DrawCellPiece(11, &p);
    const plat::gdi::Image img = image();
    EXPECT_TRUE(Near(img, 50, 20, 11)) << "the piece in its colour";
    EXPECT_EQ(Near(img, 120, 20, kOutline), c.outline);
    EXPECT_EQ(Near(img, 100, 40, kOutline), c.outline);
    EXPECT_FALSE(Near(img, 110, 25, toolpath_display_options().pen)) << "an outline, no footprint";
    EXPECT_EQ(toolpath_display_options().show_trace, c.trace) << "the trace option is put back";
    EXPECT_EQ(CurrentLineStyle2D(), c.outline ? 4 : 0) << "the highlighted style after a mark";
    EXPECT_NEAR(mill_core().maxCellRadius, 20, 1e-9);
  }
}

TEST_F(CellDrawing, BuildDrawsEveryCellWithTheCutterAtTheMedialAxis) {
  // A 100 x 60 rectangle at (50, 40): its medial axis runs from (80, 70)
  // to (120, 70), at distance 30 from the long sides; with the pass radius
  // above that, the cell points are marked by cutters of their distance.
  cell_state().draw = 1;
  Build({Rect(50, 40, 150, 100)});
  ASSERT_EQ(Cells(100), 1);
  const plat::gdi::Image img = image();
  EXPECT_TRUE(Near(img, 100, 70, 11)) << "the middle of the medial axis, a line piece";
  EXPECT_TRUE(Near(img, 80, 40, kOutline)) << "the cutter of radius 30 about (80, 70) touches the sides";
  EXPECT_TRUE(Near(img, 120, 100, kOutline)) << "and the one about (120, 70)";
  EXPECT_FALSE(Near(img, 100, 55, kOutline)) << "no cutter about the middle of the piece";
  EXPECT_NEAR(mill_core().maxCellRadius, 30, 1e-6);
}

}  // namespace
