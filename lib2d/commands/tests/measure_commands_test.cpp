// The measure commands' answers: the direction in a line's table, the
// angle of two lines, the joints of a smooth contour and the properties of
// a region, closed or open.
#include "lib2d/create2d.h"
#include "lib2d/exchange/block_pick2d.h"
#include "lib2d/machining/region_properties.h"
#include "lib2d/measure_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "drafting_fixture.h"

namespace {

// Checks the measuring functions by direct calls and by whole commands run on scripted input. A
// test queues clicks, statuses and dialog answers first, then calls the command, which uses them
// up in that order, so a queue that doesn't match the command's own sequence breaks the test.
// Results are read from return values, from the texts that were shown, or from the element list of
// the drawing. The measure commands keep state outside the fixture, which is why it is reset
// before the base class tears down.
class MeasureCommands : public DraftingTest {
 protected:
  void TearDown() override {
    reset_measure_commands2d();
    DraftingTest::TearDown();
  }
  static void push_box() { plat::ui::push_dialog({"SHOWMES", {}, 1}); }
};

TEST_F(MeasureCommands, LineDirectionInItsTable) {
  struct Case {
    double x1, y1, x2, y2, direction;
  };
  // The running sense matters for horizontal lines only: (0,0)-(10,0) gives 180 and its reverse 0,
  // while both verticals give 90. The values fit the angle of start minus end, a negative one
  // raised by 180: the line to (1,1) gives -135 and so 45.
  for (const Case& c : {Case{0, 0, 10, 0, 180}, Case{10, 0, 0, 0, 0}, Case{0, 0, 0, 10, 90}, Case{0, 10, 0, 0, 90},
                        Case{0, 0, 1, 1, 45}}) {
    Element2D* e = create_line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(LineTableDirection2D(e), c.direction, 1e-9) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    push_box();
    EXPECT_EQ(ShowElementTable2D(e), 1);
  }
}

TEST_F(MeasureCommands, OppositeParallelLinesMake180) {
  Element2D* a = create_line(0, 0, 10, 0);
  Element2D* b = create_line(10, 5, 0, 5);
  // The angle is between running senses, not between bare lines: a runs along +x and b along -x,
  // so parallels give 180 here and 0 only when both run the same way.
  EXPECT_DOUBLE_EQ(LineAngle2D(a, b), 180);
  EXPECT_DOUBLE_EQ(LineAngle2D(a, a), 0);
}

TEST_F(MeasureCommands, SmoothContourHasNoJoint) {
  Contour2D* c = create_circle_prim(50, 50, 10, 0, 0, 0, 0);
  ASSERT_NE(c, nullptr);
  // The point lies on the circle, at 50 + 10, so the click finds the contour. Status 1 accepts it,
  // and the -1 after the box ends the command.
  push_click(60, 50);
  push_status(1);
  push_box();
  push_status(-1);
  MeasureJointAnglesCommand();
  EXPECT_TRUE(plat::ui::errors().empty()) << "one box: the smooth answer, no joint";
}

TEST_F(MeasureCommands, CirclePrimitiveShowsItsOwnTableOnlyByTheCommand) {
  Contour2D* c = create_circle_prim(50, 50, 10, 0, 0, 0, 0);
  ASSERT_NE(c, nullptr);
  push_click(60, 50);
  push_status(1);
  push_box();
  push_status(-1);
  ObjectInfoCommand(1);
  EXPECT_TRUE(plat::ui::was_shown("Окружность"));
  // The circumference, 2 * pi * 10 = 62.83.
  EXPECT_TRUE(plat::ui::was_shown("62.83"));
  // This has to be checked before the pop-up part below, which does show the contour table.
  EXPECT_FALSE(plat::ui::was_shown("Контур"));
  // Through the pop-up: the contour table.
  ObjectRef2D ref{kKindContour, c, nullptr, 0, 0, 0, 0};
  push_box();
  ShowObjectInfo2D(&ref);
  EXPECT_TRUE(plat::ui::was_shown("Контур"));
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(MeasureCommands, BlockOfNothingLeavesTheValues) {
  // Four different start values, so that a write to one of them, or a swap, would be noticed.
  double x0 = 1, x1 = 2, y0 = 3, y1 = 4;
  push_status(0);
  EXPECT_EQ(Get_2D_Block(&x0, &x1, &y0, &y1), 0);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(y0, 3);
  EXPECT_EQ(y1, 4);
  create_line(10, 20, 60, 70);
  // The middle of the line. The results come as both x values and then both y values, so 10, 60,
  // 20, 70.
  push_click(35, 45);
  push_status(0);
  EXPECT_EQ(Get_2D_Block(&x0, &x1, &y0, &y1), 1);
  EXPECT_DOUBLE_EQ(x0, 10);
  EXPECT_DOUBLE_EQ(x1, 60);
  EXPECT_DOUBLE_EQ(y0, 20);
  EXPECT_DOUBLE_EQ(y1, 70);
}

// A rectangle (0,0)-(20,10) as a contour of four lines.
Contour2D* rectangle_contour() {
  Contour2D* c = new_contour();
  // Each line starts where the one before ends, and the last returns to (0,0): this is what makes
  // the contour closed.
  add_contour_element(c, create_line_nodraw(0, 0, 20, 0));
  add_contour_element(c, create_line_nodraw(20, 0, 20, 10));
  add_contour_element(c, create_line_nodraw(20, 10, 0, 10));
  add_contour_element(c, create_line_nodraw(0, 10, 0, 0));
  return c;
}

TEST_F(MeasureCommands, RegionOfClosedObjectsOrElseOfOpenOnes) {
  ObjectRef2D rect{kKindContour, rectangle_contour(), nullptr, 0, 0, 0, 0};
  ObjectRef2D line{kKindElement, create_line_nodraw(0, 0, 30, 40), nullptr, 0, 0, 0, 0};
  ObjectList2D second{nullptr, &line, 0};
  // The first field links to the next node, so this list holds the rectangle and then the line.
  // The nodes live on the stack and must outlast the calls below.
  ObjectList2D both{&second, &rect, 0};
  struct Case {
    const char* what;
    const ObjectList2D* list;
    double perimeter, area, cx, cy;
  };
  // With a closed object in the list the open line is left out: the perimeter is 2 * (20 + 10) =
  // 60, without the line's 50. Alone, the line counts with its length 50 and its middle (15, 20).
  for (const Case& c : {Case{"closed with an open line", &both, 60, 200, 10, 5},
                        Case{"open only: area 0", &second, 50, 0, 15, 20}}) {
    zor2d::MassProperties2D m{};
    ASSERT_EQ(zor2d::MeasureRegion2D(c.list, &m), 1) << c.what;
    EXPECT_NEAR(m.perimeter, c.perimeter, 1e-9) << c.what;
    EXPECT_NEAR(m.area, c.area, 1e-9) << c.what;
    EXPECT_NEAR(m.centroidX, c.cx, 1e-9) << c.what;
    EXPECT_NEAR(m.centroidY, c.cy, 1e-9) << c.what;
  }
}

TEST_F(MeasureCommands, RegionCommandMarksTheCentroidWhenAsked) {
  rectangle_contour();
  push_click(10, 0);
  push_status(0);
  push_box();
  // The second answer says yes to the question about the marker; it must be queued after the box
  // with the results.
  plat::ui::push_dialog({"GETCONFIRM", {}, 1});
  zor2d::RegionPropertiesCommand();
  const Element2D* marker = nullptr;
  for (const Element2D* e = d_->first_element; e; e = e->next)
    if (e->type == kElemMarker) marker = e;
  ASSERT_NE(marker, nullptr);
  EXPECT_NEAR(marker->start->x, 10, 1e-9);
  EXPECT_NEAR(marker->start->y, 5, 1e-9);
  // Nothing selected: nothing shown, nothing made.
  push_status(0);
  zor2d::RegionPropertiesCommand();
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
