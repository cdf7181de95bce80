// The modify commands' element edits and the transformation commands'
// copies as a person answers them.
#include <cmath>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/transform_commands2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"
#include "shown_errors.h"

namespace {

// Runs the extend, rotate and scale commands on scripted input, and calls the arc, spline and
// reference edits directly. Commands take their clicks, statuses and dialog texts from queues
// filled beforehand, and the tests then look at the lines left in the drawing or at the error
// number shown. Several tests also undo, to check that a command forms one step and that old steps
// don't touch freed elements. The transformation commands keep state between calls, so it is reset
// on both sides of each test.
class ModifyTransform : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    reset_transform_commands2d();
  }
  void TearDown() override {
    reset_transform_commands2d();
    DraftingTest::TearDown();
  }
  // Lines with a level of 0 or less count as deleted although they are still in the list. The
  // result keeps the list order, and the copy tests rely on it: the original is at 0 and the
  // copies follow in the order they were made.
  std::vector<Element2D*> live_lines() const {
    std::vector<Element2D*> v;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->type == kElemLine && e->level > 0) v.push_back(e);
    return v;
  }
  // Answers one dialog with one value, so a command that asks for a value and then a count needs
  // two calls, in that order.
  static void push_params(const std::string& text) {
    plat::ui::push_dialog({"EDITDLG", {{1003, plat::ui::FieldValue::Kind::Text, text}}, 1});
  }
};

TEST_F(ModifyTransform, LineLengthenedAndShortenedThroughItsFixedEnd) {
  struct Case {
    double d, end_x;
  };
  // The moving end goes from 10 to 10 + 5 = 15, or to 10 - 15 = -5. The second case passes the
  // fixed end at 0, and the line then points the other way.
  for (const Case& c : {Case{5, 15}, Case{-15, -5}}) {
    line(0, 0, 10, 0);
    // The end nearer to (9, 0) moves.
    push_click(9, 0);
    push_status(1);
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, std::to_string(c.d)}}, 1});
    push_status(-1);
    ExtendElementCommand();
    bool found = false;
    for (Element2D* l : live_lines())
      if (std::fabs(l->end->x - c.end_x) < 1e-9 && std::fabs(l->start->x) < 1e-9) found = true;
    EXPECT_TRUE(found) << c.d;
    // The journal is emptied before the lines are deleted, so that no step still refers to them.
    // The next case then starts without live lines.
    Undo_freeJournal();
    for (Element2D* l : live_lines()) delete_element(l);
  }
}

TEST_F(ModifyTransform, ArcExtendedToAFullCircleIsRefused) {
  // A quarter of radius 10, lengthened until only 0.005 would be missing.
  Element2D* a = arc(10, 0, 7.0710678118654755, 7.0710678118654755, 0, 10, 0, 0, 10);
  const double quarter = M_PI * 10 / 2;
  push_click(0, 10);
  push_status(1);
  // About 62.832 - 0.005 - 15.708 = 47.119 is added. The six decimals of to_string are fine enough
  // to keep the gap of 0.005.
  plat::ui::push_dialog(
      {"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, std::to_string(2 * M_PI * 10 - 0.005 - quarter)}}, 1});
  push_status(-1);
  ExtendElementCommand();
  EXPECT_TRUE(error_was_shown(308));
  (void)a;
}

TEST_F(ModifyTransform, ComplementTwiceGivesTheQuarterBack) {
  Element2D* a = arc(10, 0, 7.0710678118654755, 7.0710678118654755, 0, 10, 0, 0, 10);
  ComplementArc2D(a);
  // The ends stay and the inner point moves to the middle of the other three quarters, at 225
  // degrees.
  EXPECT_NEAR(a->geom.arc.inner_x, -7.0710678118654755, 1e-9);
  EXPECT_NEAR(a->geom.arc.inner_y, -7.0710678118654755, 1e-9);
  ComplementArc2D(a);
  EXPECT_NEAR(a->geom.arc.inner_x, 7.0710678118654755, 1e-9);
  EXPECT_NEAR(a->geom.arc.inner_y, 7.0710678118654755, 1e-9);
}

TEST_F(ModifyTransform, SplineExtendedBeforeItsStartRaisesItsSharersParameters) {
  const double xs[7] = {0, 10, 20, 30, 40, 50, 60}, ys[7] = {0, 0, 0, 0, 0, 0, 0};
  Element2D* s = create_spline_nodraw(7, xs, ys);
  ASSERT_NE(s, nullptr);
  // A second element on the same node list, over its second span.
  Element2D* other = create_spline_nodraw(7, xs, ys);
  ASSERT_NE(other, nullptr);
  // The element's own nodes are released before its spline data is overwritten, or they would
  // leak. From here on both elements use one node list.
  free_spline_nodes(other->geom.spline.nodes);
  other->geom.spline = s->geom.spline;
  other->geom.spline.first_param = 1, other->geom.spline.last_param = 2;
  const int nodes = s->geom.spline.node_count;
  ASSERT_TRUE(ExtendSplineElement2D(s, 0, 0, 5));
  // The extension puts a node in front of the shared list. The extended spline still begins at
  // parameter 0, but the other one must go from 1..2 to 2..3 to cover the same piece as before.
  EXPECT_EQ(s->geom.spline.node_count, nodes + 1);
  EXPECT_DOUBLE_EQ(s->geom.spline.first_param, 0);
  EXPECT_NEAR(s->start->x, -5, 0.05);
  EXPECT_EQ(other->geom.spline.node_count, nodes + 1);
  EXPECT_DOUBLE_EQ(other->geom.spline.first_param, 2);
  EXPECT_DOUBLE_EQ(other->geom.spline.last_param, 3);
  // Shortened past its other end: refused.
  EXPECT_FALSE(ExtendSplineElement2D(s, 0, 0, -100));
  EXPECT_TRUE(error_was_shown(308));
}

TEST_F(ModifyTransform, RotateThreeCopiesInOneStep) {
  line(10, 0, 20, 0);
  push_click(15, 0);   // select the line
  push_status(0);      // the selection ends
  push_click(0, 0);    // centre
  push_params("30");
  push_params("3");
  push_status(-1);  // Esc in the angle dialog ends
  RotateCopiesCommand();
  const auto lines = live_lines();
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 1; i <= 3; ++i) {
    // The line lies on a ray from the centre (0,0), so the direction of its end is the rotation
    // itself: 30, 60 and 90 degrees.
    const double a = std::atan2(lines[i]->end->y, lines[i]->end->x);
    EXPECT_NEAR(a, i * M_PI / 6, 1e-9) << i;
  }
  Undo_undo();
  EXPECT_EQ(live_lines().size(), 1u);
}

TEST_F(ModifyTransform, ScaleCopiesGrowByPowers) {
  line(1, 0, 2, 0);
  push_click(1.5, 0);
  push_status(0);
  push_click(0, 0);
  push_params("2");
  push_params("3");
  push_status(-1);
  ScaleCopiesCommand();
  const auto lines = live_lines();
  ASSERT_EQ(lines.size(), 4u);
  // Each copy is scaled by a further power of the factor, not by a multiple: the end at 2 goes to
  // 4, 8 and 16.
  EXPECT_NEAR(lines[1]->end->x, 4, 1e-9);
  EXPECT_NEAR(lines[2]->end->x, 8, 1e-9);
  EXPECT_NEAR(lines[3]->end->x, 16, 1e-9);
}

TEST_F(ModifyTransform, TransformedReferenceIsForgottenByOlderSteps) {
  Element2D* e = create_line(0, 0, 10, 0);
  Undo_beginStep();
  Undo_createE(e);
  Undo_closeStep();
  ObjectRef2D ref{kKindElement, e, nullptr, 0, 0, 0, 0};
  transform_object_ref(&ref, 2, 0, 0, 5, 5, 0);
  // The transformation replaces the element and puts the new one into the reference. The old
  // pointer may only be compared from here on, not followed.
  ASSERT_NE(ref.object, e);
  const Element2D* moved = static_cast<const Element2D*>(ref.object);
  EXPECT_NEAR(moved->start->x, 5, 1e-9);
  // The step that made the freed line must not reach it.
  Undo_undo();
  EXPECT_EQ(live_lines().size(), 1u);
}

}  // namespace
