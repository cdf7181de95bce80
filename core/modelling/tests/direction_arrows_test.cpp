// The table of direction arrows and the direction questions.
#include "modelling/direction_arrows.h"

#include <gtest/gtest.h>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/curve_eval.h"
#include "platform/fault_injection.h"

namespace {

using modelling_test::CommandTest;
using namespace zor::modelling;

// The tests assert exact row indexes, so the table is cleared before each one and again before the
// base fixture is torn down. A row left by an earlier test would shift the indexes add() returns.
class Arrows : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    reset_arrows();
  }
  void TearDown() override {
    reset_arrows();
    CommandTest::TearDown();
  }
  static int add() {
    const double p[3] = {100, 100, 0}, d[3] = {1, 0, 0};
    return AddDirectionArrow(p, d);
  }
};

TEST_F(Arrows, RowsAreFreedAndReused) {
  ASSERT_EQ(add(), 0);
  ASSERT_EQ(add(), 1);
  ASSERT_EQ(add(), 2);
  // Ids run downward from -11 by row: row 0 has -11, row 2 has -11 - 2 = -13.
  EXPECT_EQ(arrow_rows()[2].image_id, -13);
  const int all[] = {0, 1, 2};
  RemoveDirectionArrows(all, 3);
  EXPECT_EQ(arrow_count(), 0);

  for (int i = 0; i < 3; ++i) add();
  // Freeing rows 0 and 1 only marks them unused, because row 2 still follows them. Removing row 2
  // then shortens the count by one, to 2, and the free rows below stay counted. The batch call
  // above ends at 0 instead.
  for (int i : {0, 1, 2}) RemoveDirectionArrow(i);
  EXPECT_EQ(arrow_count(), 2);
  EXPECT_EQ(arrow_rows()[0].in_use, 0);
  EXPECT_EQ(arrow_rows()[1].in_use, 0);
  // The lowest free row is taken first and gets the id of its position again.
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(arrow_rows()[0].image_id, -11);
  // Indexes outside the table are ignored.
  RemoveDirectionArrow(7);
  RemoveDirectionArrow(-1);
  EXPECT_EQ(arrow_count(), 2);
}

TEST_F(Arrows, AFailedGrowthKeepsTheArrowsShown) {
  ASSERT_EQ(add(), 0);
  ASSERT_EQ(add(), 1);
  // Every allocation fails from the first one on, so the third arrow finds no room. The injected
  // count checked below shows that the -1 came from a failed allocation.
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(add(), -1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(arrow_count(), 2);
  EXPECT_EQ(arrow_rows()[1].in_use, 1);
  RemoveDirectionArrow(0);
  RemoveDirectionArrow(1);
  EXPECT_EQ(arrow_count(), 1);
  EXPECT_EQ(arrow_rows()[0].in_use, 0);
}

TEST_F(Arrows, QuestionsCycleThroughTheDirections) {
  const double p[3] = {100, 100, 0};
  const double dirs[3][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  struct Case {
    std::vector<int> answers;
    // Answer 0 moves to the next direction, 1 accepts the one shown, and a negative answer gives
    // 0. Results count from 1: {0, 0, 0, 1} passes all three directions, wraps round and accepts
    // the first.
    int result;
  } cases[] = {{{0, 0, 0, 1}, 1}, {{0, 1}, 2}, {{0, 0, 1}, 3}, {{0, -1}, 0}, {{-5}, 0}, {{-4}, 0}};
  for (const Case& c : cases) {
    for (int a : c.answers) input(a);
    EXPECT_EQ(ChooseDirectionArrow(p, 380, 3, dirs), c.result);
    EXPECT_EQ(arrow_count(), 0) << "the question removes its arrow";
  }
  input(0), input(1);
  // Accepting the second direction gives -1 here, not 2.
  EXPECT_EQ(ConfirmDirection(p, dirs[0], dirs[1], 380), -1);
  input(-1);
  EXPECT_EQ(ConfirmDirectionFlip(p, dirs[0]), 0);
  input(1);
  EXPECT_EQ(ConfirmDirectionAlt(p, dirs[0], dirs[1]), 1);
  EXPECT_TRUE(plat::ui::was_shown("Направление кривой") == false);
}

TEST_F(Arrows, TheSecondCurveDirectionReversesTheCurve) {
  const double a[3] = {10, 20, 0}, b[3] = {60, 20, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  // Refusing the first direction and accepting the second reverses the line itself, so parameter 0
  // now lies at b, x = 60.
  input(0), input(1);
  EXPECT_EQ(ConfirmCurveDirection(line, 0.5), 1);
  double p[3];
  Obj3D_EvalPoint(line, 0, p, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(p[0], 60);
  // Accepting at once leaves the line as it is. The result is 1 as before, so it does not tell
  // whether the curve was reversed.
  input(1);
  EXPECT_EQ(ConfirmCurveDirection(line, 0.5), 1);
  Obj3D_EvalPoint(line, 0, p, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(p[0], 60);
  input(-1);
  EXPECT_EQ(ConfirmCurveDirection(line, 0.5), 0);
}

TEST_F(Arrows, OutlinesInTheView) {
  const double window[4] = {0, 200, 0, 100};  // s = 20
  const double p[3] = {50, 0, 30};
  // Along x in the XZ view: tip 20 ahead, barbs 2.5 out.
  const double along[3] = {3, 0, 0};
  // View 1 maps x and z to the outline's two coordinates. The direction's length of 3 has no
  // effect: the tip is at 50 + 20 = 70.
  ArrowOutline a = arrow_outline(p, along, 1, window);
  EXPECT_DOUBLE_EQ(a.outer[0][0], 50);
  EXPECT_DOUBLE_EQ(a.outer[0][1], 30);
  EXPECT_DOUBLE_EQ(a.outer[4][0], 70);
  EXPECT_DOUBLE_EQ(a.outer[4][1], 30);
  EXPECT_DOUBLE_EQ(a.outer[1][1], 30 - 2.5);
  EXPECT_DOUBLE_EQ(a.outer[8][0], 50);
  EXPECT_NEAR(a.inner[4][0], 50 + 0.97 * 20, 1e-12);
  // Parallel to the view normal: a vertical bar through the point.
  const double normal[3] = {0, 5, 0};
  a = arrow_outline(p, normal, 1, window);
  for (int i = 0; i < 9; ++i) {
    EXPECT_DOUBLE_EQ(a.outer[i][0], 50);
    EXPECT_DOUBLE_EQ(a.inner[i][0], 50);
    EXPECT_LE(std::fabs(a.outer[i][1] - 30), 5 + 1e-12);  // barbs s/4 out
  }
}

TEST_F(Arrows, TheSceneRedrawDrawsTheArrows) {
  EXPECT_EQ(zor::shell::find_entry("DrawDirectionArrows"), reinterpret_cast<void*>(&DrawDirectionArrows));
  add();
  RedrawView();
  // Drawing must leave the table as it was, with the one arrow still counted.
  DrawDirectionArrows();
  EXPECT_EQ(arrow_count(), 1);
}

}  // namespace
