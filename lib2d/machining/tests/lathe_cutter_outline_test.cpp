// The lathe cutter dialog and the outline of the insert's path along a
// picked profile.
#include "../../view/tests/selection_fixture.h"
#include "cutter_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/undo2d.h"

namespace {

using cutter_test::answer;
using cutter_test::check;
using cutter_test::text;

class LatheCutterTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    zor2d::lathe_tool() = zor2d::LatheTool{};
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    SelectionTest::TearDown();
  }
};

// The offsets of shape 2 come from the size by the orientation, shape 1
// has none; the orientation pairs and indexes map both ways.
TEST_F(LatheCutterTest, OffsetsAndOrientations) {
  double dx = 7, dy = 7;
  zor2d::LatheShapeOffsets(2, 2, 5, &dx, &dy);
  EXPECT_EQ(dx, -5);
  EXPECT_EQ(dy, -5);
  zor2d::LatheShapeOffsets(1, 2, 5, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  dx = 3;
  zor2d::LatheShapeOffsets(0, 2, 5, &dx, &dy);
  EXPECT_EQ(dx, 3) << "typed offsets stay";
  EXPECT_EQ(zor2d::LatheOrientationIndex(2, 0), 4);
  int group = -1, side = -1;
  zor2d::LatheOrientationPair(4, &group, &side);
  EXPECT_EQ(group, 2);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(zor2d::LatheOrientationIndex(2, 2), -1);
}

// OK hands the values back with the orientation as a pair and the shape's
// offsets; a refused size keeps the dialog open; Cancel changes nothing.
TEST_F(LatheCutterTest, TheDialogHandsBackWhatWasConfirmed) {
  int number = 3, group = 0, side = 1, shape = 0;
  double a1 = 30, a2 = 30, r = 0.4, s = 5, dx = 1, dy = 1;
  answer("LATHECUT", IDOK, {text(1053, "-1")});
  answer("LATHECUT", IDOK, {check(1362, 1), check(1174, 1), text(1053, "5"), text(1164, "45")});
  ASSERT_EQ(LatheCutterDialog(&number, 0, &group, &side, &shape, &a1, &a2, &r, &s, &dx, &dy), 1);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(shape, 2);
  EXPECT_EQ(a1, 45);
  EXPECT_EQ(dx, -5);
  EXPECT_EQ(dy, -5);
  answer("LATHECUT", IDCANCEL, {text(1164, "10")});
  EXPECT_EQ(LatheCutterDialog(&number, 0, &group, &side, &shape, &a1, &a2, &r, &s, &dx, &dy), 0);
  EXPECT_EQ(a1, 45);
}

// A line under a tool from above: the outline runs the nose radius above
// it, as a new contour in its own undo step.
TEST_F(LatheCutterTest, TheOutlineFollowsThePickedProfile) {
  create_line(20, 50, 120, 50);
  answer("LATHECUT", IDOK, {text(1166, "2"), check(1173, 1)});
  push_click(70, 50);
  push_status(1);
  push_status(0);  // the arrow turned round
  push_status(1);
  zor2d::LatheCutterOutline();
  Contour2D* made = current_detail()->last_contour;
  ASSERT_NE(made, nullptr);
  const Element2D* first = made->first->element;
  EXPECT_NEAR(first->start->x, 20, 1e-9);
  EXPECT_NEAR(first->start->y, 52, 1e-9);
  EXPECT_NEAR(made->last->element->end->x, 120, 1e-9);
  EXPECT_NEAR(made->last->element->end->y, 52, 1e-9);
  Undo_undo();
  EXPECT_LE(made->level, 0) << "one undo step takes it away";
  Undo_freeJournal();
}

}  // namespace
