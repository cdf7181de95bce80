// Objects dragged to their places and aligned with a point or a box, and
// the scaling move by point pairs, as a person answers them.
#include <cmath>
#include <string>
#include <vector>

#include "lib2d/transform_commands2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

using FV = plat::ui::FieldValue;

class DragAlign : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    reset_transform_commands2d();
  }
  void TearDown() override {
    reset_transform_commands2d();
    DraftingTest::TearDown();
  }
  std::vector<Element2D*> live_lines() const {
    std::vector<Element2D*> v;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->type == kElemLine && e->level > 0) v.push_back(e);
    return v;
  }
  // A live line from (x1, y1) to (x2, y2), either way round.
  bool has_line(double x1, double y1, double x2, double y2) const {
    auto at = [](const DetailPoint* p, double x, double y) { return std::hypot(p->x - x, p->y - y) < 1e-9; };
    for (const Element2D* e : live_lines())
      if ((at(e->start, x1, y1) && at(e->end, x2, y2)) || (at(e->start, x2, y2) && at(e->end, x1, y1))) return true;
    return false;
  }
  static void push_params(const std::string& text, int button = 1) {
    plat::ui::push_dialog({"EDITDLG", {{1003, FV::Kind::Text, text}}, button});
  }
  static void select_at(double x, double y) {
    push_click(x, y);
    push_status(0);
  }
};

TEST_F(DragAlign, MoveByDragMakesACopyAtEachPlacementEachItsOwnStep) {
  line(10, 0, 20, 0);
  select_at(15, 0);
  push_params("2");
  push_click(10, 0);   // held at
  push_click(10, 10);  // first placement
  push_click(10, 30);  // second
  push_params("2", 2);  // the count dialog cancelled: back to the selection
  push_status(-1);
  MoveByDragCommand();
  EXPECT_EQ(live_lines().size(), 3u);
  EXPECT_TRUE(has_line(10, 10, 20, 10));
  EXPECT_TRUE(has_line(10, 30, 20, 30));
  Undo_undo();
  EXPECT_EQ(live_lines().size(), 2u);
  EXPECT_FALSE(has_line(10, 30, 20, 30)) << "the last placement is the last step";
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(DragAlign, RotateByDragInPlaceTurnsTheObjectsAboutTheCentre) {
  line(10, 0, 20, 0);
  select_at(15, 0);
  push_params("0");
  push_click(0, 0);    // centre
  push_click(10, 0);   // reference direction
  push_click(0, 10);   // turned a quarter
  push_params("0", 2);
  push_status(-1);
  RotateByDragCommand();
  const auto lines = live_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(has_line(0, 10, 0, 20));
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(DragAlign, RightButtonCornerPutsTheLeftAndTopSidesOnThePoint) {
  line(10, 10, 20, 10);
  line(20, 10, 20, 15);
  push_click(15, 10);
  push_click(20, 12);
  push_status(0);
  push_click(50, 40);  // first corner
  push_status(0);      // the second with the right button: the point alone
  plat::ui::push_dialog({"EQW", {}, 1});  // left, top
  push_status(-1);     // no further box: back to the selection
  push_status(-1);
  AlignToBoxCommand();
  EXPECT_TRUE(has_line(50, 35, 60, 35));
  EXPECT_TRUE(has_line(60, 35, 60, 40));
  EXPECT_EQ(live_lines().size(), 2u);
  Undo_undo();
  EXPECT_TRUE(has_line(10, 10, 20, 10));
}

TEST_F(DragAlign, BoxSidesByTheDialogsChoices) {
  struct Case {
    int h, v;
    double dx, dy;
  };
  // Selection (10,10)-(20,15) into the box (50,40)-(70,60).
  for (const Case& c : {Case{1, 1, 50, 30}, Case{2, 2, 45, 37.5}, Case{3, 0, 0, 45}}) {
    Element2D* l = line(10, 10, 20, 15);
    select_at(15, 12.5);
    push_click(50, 40);
    push_click(70, 60);
    const int horizontal[] = {1385, 1386, 1037, 1039}, vertical[] = {1387, 1388, 1038, 1040};
    plat::ui::push_dialog(
        {"EQW", {{horizontal[c.h], FV::Kind::Check, "", 1}, {vertical[c.v], FV::Kind::Check, "", 1}}, 1});
    push_status(-1);
    push_status(-1);
    AlignToBoxCommand();
    EXPECT_TRUE(has_line(10 + c.dx, 10 + c.dy, 20 + c.dx, 15 + c.dy)) << c.h << " " << c.v;
    Undo_freeJournal();
    for (Element2D* e : live_lines()) delete_element(e);
    (void)l;
  }
}

TEST_F(DragAlign, PointPairsWithScalingScaleEveryCopyOnce) {
  line(0, 0, 5, 0);
  select_at(2, 0);
  push_click(0, 0);    // base
  push_click(10, 0);   // second base: pair length 10
  push_click(30, 0);   // target
  push_click(30, 20);  // second target: length 20, a quarter turn
  push_params("2");
  push_status(-1);  // no further target
  push_status(-1);  // nor base
  MoveByPointsCommand(3);
  EXPECT_EQ(live_lines().size(), 3u);
  EXPECT_TRUE(has_line(30, 0, 30, 10)) << "moved once, turned once, scaled by 2";
  EXPECT_TRUE(has_line(60, 0, 50, 0)) << "moved twice, turned twice, still scaled by 2";
}

}  // namespace
