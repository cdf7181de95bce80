// The measure commands' answers: the direction in a line's table, the
// angle of two lines and the joints of a smooth contour.
#include "lib2d/create2d.h"
#include "lib2d/exchange/block_pick2d.h"
#include "lib2d/measure_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "drafting_fixture.h"

namespace {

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
  EXPECT_DOUBLE_EQ(LineAngle2D(a, b), 180);
  EXPECT_DOUBLE_EQ(LineAngle2D(a, a), 0);
}

TEST_F(MeasureCommands, SmoothContourHasNoJoint) {
  Contour2D* c = create_circle_prim(50, 50, 10, 0, 0, 0, 0);
  ASSERT_NE(c, nullptr);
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
  EXPECT_TRUE(plat::ui::was_shown("62.83"));
  EXPECT_FALSE(plat::ui::was_shown("Контур"));
  // Through the pop-up: the contour table.
  ObjectRef2D ref{kKindContour, c, nullptr, 0, 0, 0, 0};
  push_box();
  ShowObjectInfo2D(&ref);
  EXPECT_TRUE(plat::ui::was_shown("Контур"));
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(MeasureCommands, BlockOfNothingLeavesTheValues) {
  double x0 = 1, x1 = 2, y0 = 3, y1 = 4;
  push_status(0);
  EXPECT_EQ(Get_2D_Block(&x0, &x1, &y0, &y1), 0);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(y0, 3);
  EXPECT_EQ(y1, 4);
  create_line(10, 20, 60, 70);
  push_click(35, 45);
  push_status(0);
  EXPECT_EQ(Get_2D_Block(&x0, &x1, &y0, &y1), 1);
  EXPECT_DOUBLE_EQ(x0, 10);
  EXPECT_DOUBLE_EQ(x1, 60);
  EXPECT_DOUBLE_EQ(y0, 20);
  EXPECT_DOUBLE_EQ(y1, 70);
}

}  // namespace
