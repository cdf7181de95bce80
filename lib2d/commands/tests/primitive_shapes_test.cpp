// The parametric shapes: their outlines, records and failures, and their
// placement by the commands as a person answers them.
#include <cmath>
#include <vector>

#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"
#include "shown_errors.h"

namespace {

using FV = plat::ui::FieldValue;

struct Seg {
  int type;
  double x1, y1, x2, y2, cx, cy;
};

// The creators are called directly, while the commands run against answers queued beforehand. The
// sizes given to a command stay for its next dialog, so both resets run before and after each
// test; without them one test's rectangle would decide another's defaults.
class PrimitiveShapes : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    reset_primitive_commands2d();
    reset_drafting_dialogs2d();
  }
  void TearDown() override {
    reset_primitive_commands2d();
    reset_drafting_dialogs2d();
    DraftingTest::TearDown();
  }
  // Contours on level 0 or below are skipped, so an undone or replaced contour is not counted even
  // if it is still linked. The order is that of creation: the command test finds its first
  // rectangle at index 0.
  std::vector<Contour2D*> contours() const {
    std::vector<Contour2D*> v;
    for (Contour2D* c = d_->first_contour; c; c = c->next)
      if (c->level > 0) v.push_back(c);
    return v;
  }
  // Turns stored elements into a directed outline, so that tests can state where each side begins
  // and ends. The contour must not be null.
  static std::vector<Seg> members(const Contour2D* c) {
    std::vector<Seg> v;
    // Each member's ends in the contour's running order, from its start.
    double x = c->start->x, y = c->start->y;
    for (const ContourLink* l = c->first; l; l = l->next) {
      const Element2D* e = l->element;
      // An element may be stored against the running direction. If its start is not at the current
      // point, its end is taken as the near one without a check, so a gap in the outline shows up
      // only as wrong coordinates in the caller.
      const bool forward = std::hypot(e->start->x - x, e->start->y - y) < 1e-6;
      const DetailPoint* a = forward ? e->start : e->end;
      const DetailPoint* b = forward ? e->end : e->start;
      x = b->x, y = b->y;
      Seg s{e->type, a->x, a->y, b->x, b->y, 0, 0};
      // The centre stays 0, 0 for anything but an arc, so cx and cy mean nothing unless the type
      // is checked too.
      if (e->type == kElemArc) s.cx = e->geom.arc.cx, s.cy = e->geom.arc.cy;
      v.push_back(s);
    }
    return v;
  }
  // Compares type and directed ends only; arc centres need their own checks.
  static void expect_seg(const Seg& s, int type, double x1, double y1, double x2, double y2) {
    EXPECT_EQ(s.type, type);
    EXPECT_NEAR(s.x1, x1, 1e-9);
    EXPECT_NEAR(s.y1, y1, 1e-9);
    EXPECT_NEAR(s.x2, x2, 1e-9);
    EXPECT_NEAR(s.y2, y2, 1e-9);
  }
};

TEST_F(PrimitiveShapes, RectangleFromItsCornerRunsUpTheLeftSideFirst) {
  // The fifth argument says what the given point is: 1 a corner, 0 the centre, 2 the first of two
  // corners. It is kept in the record as p1, beside the sizes in d[0] and d[1].
  Contour2D* c = create_rectangle(0, 0, 20, 10, 1, 0);
  ASSERT_NE(c, nullptr);
  const auto m = members(c);
  ASSERT_EQ(m.size(), 4u);
  expect_seg(m[0], kElemLine, 0, 0, 0, 10);
  expect_seg(m[1], kElemLine, 0, 10, 20, 10);
  expect_seg(m[2], kElemLine, 20, 10, 20, 0);
  expect_seg(m[3], kElemLine, 20, 0, 0, 0);
  ASSERT_NE(c->record, nullptr);
  EXPECT_EQ(c->record->type, kPrimRectangle);
  EXPECT_EQ(c->record->p1, 1);
  EXPECT_DOUBLE_EQ(c->record->d[0], 20);
  EXPECT_DOUBLE_EQ(c->record->d[1], 10);
}

TEST_F(PrimitiveShapes, FlatRectangleIsItsTwoLongSides) {
  // A height of 0.005 counts as none, so the short sides are dropped instead of becoming tiny
  // lines. The lengths are compared without sign because the two sides run in opposite directions.
  Contour2D* c = create_rectangle(0, 0, 20, 0.005, 0, 0);
  ASSERT_NE(c, nullptr);
  const auto m = members(c);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NEAR(std::fabs(m[0].x2 - m[0].x1), 20, 1e-9);
  EXPECT_NEAR(std::fabs(m[1].x2 - m[1].x1), 20, 1e-9);
}

TEST_F(PrimitiveShapes, RotationAboveTheZeroAngleTurnsAboutTheGivenPoint) {
  // An angle of 1e-7 would move the upper end of the left side by 10 * 1e-7 = 1e-6, well beyond
  // the 1e-9 tolerance, so this passes only if the angle is taken as zero.
  Contour2D* flat = create_rectangle(5, 5, 20, 10, 1, 1e-7);
  ASSERT_NE(flat, nullptr);
  expect_seg(members(flat)[0], kElemLine, 5, 5, 5, 15);
  Contour2D* turned = create_rectangle(5, 5, 20, 10, 1, M_PI / 2);
  ASSERT_NE(turned, nullptr);
  const auto m = members(turned);
  // A quarter turn takes an offset (x, y) from (5, 5) to (-y, x): the top-left corner (0, 10)
  // lands on (-5, 5) and the top-right (20, 10) on (-5, 25).
  expect_seg(m[0], kElemLine, 5, 5, -5, 5);
  expect_seg(m[1], kElemLine, -5, 5, -5, 25);
  EXPECT_DOUBLE_EQ(turned->record->d[6], M_PI / 2);
  EXPECT_DOUBLE_EQ(turned->record->d[4], 5);
}

TEST_F(PrimitiveShapes, FrameCornersByTheirSize) {
  struct Case {
    double corner;
    int kind;
    size_t members, arcs;
  };
  // Four sides and four corners make 8 members, and kind 1 cuts its corners with lines, hence no
  // arcs. A corner of 5 is half the side of 10, so the straight sides vanish and four arcs remain.
  // At 0.001 the corner is dropped and recorded as 0.
  const Case cases[] = {{3, 0, 8, 4}, {3, 1, 8, 0}, {3, 2, 8, 4}, {5, 0, 4, 4}, {0.001, 0, 4, 0}};
  for (const Case& k : cases) {
    Contour2D* c = create_frame_prim(0, 0, 10, 10, k.corner, 0, k.kind, 0);
    ASSERT_NE(c, nullptr) << k.corner;
    const auto m = members(c);
    EXPECT_EQ(m.size(), k.members) << k.corner << " kind " << k.kind;
    size_t arcs = 0;
    for (const Seg& s : m) arcs += s.type == kElemArc;
    EXPECT_EQ(arcs, k.arcs) << k.corner << " kind " << k.kind;
    EXPECT_EQ(c->record->type, kPrimFrame);
    EXPECT_DOUBLE_EQ(c->record->d[2], k.corner < 0.01 ? 0 : k.corner);
  }
  // A rounded top-left corner bulges outwards, an inner one inwards.
  const auto outer = members(create_frame_prim(0, 0, 10, 10, 3, 1, 0, 0));
  // Member 0 is the left side going up, so member 1 is the top-left corner. Kind 0 has its centre
  // 3 inside both sides, at (3, 10 - 3); kind 2 has it on the corner (0, 10) itself.
  EXPECT_NEAR(outer[1].cx, 3, 1e-9);
  EXPECT_NEAR(outer[1].cy, 7, 1e-9);
  const auto inner = members(create_frame_prim(0, 0, 10, 10, 3, 1, 2, 0));
  EXPECT_NEAR(inner[1].cx, 0, 1e-9);
  EXPECT_NEAR(inner[1].cy, 10, 1e-9);
}

TEST_F(PrimitiveShapes, FrameCornerAboveHalfTheSideIsRefused) {
  const size_t before = contours().size();
  // The limit is 10 / 2 = 5, which the case above still accepts. A refusal must leave no
  // half-built contour behind.
  EXPECT_EQ(create_frame_prim(0, 0, 10, 10, 6, 0, 0, 0), nullptr);
  EXPECT_EQ(contours().size(), before);
  EXPECT_TRUE(error_was_shown(708));
}

TEST_F(PrimitiveShapes, UprightKeywayAboutItsCentre) {
  // The smaller size gives the end radius, 10 / 2 = 5, and the arc centres lie 20 / 2 - 5 = 5
  // above and below the middle.
  Contour2D* c = create_keyway_prim(0, 0, 10, 20, 0, 0);
  ASSERT_NE(c, nullptr);
  const auto m = members(c);
  ASSERT_EQ(m.size(), 4u);
  expect_seg(m[0], kElemLine, -5, -5, -5, 5);
  EXPECT_EQ(m[1].type, kElemArc);
  EXPECT_NEAR(m[1].cx, 0, 1e-9);
  EXPECT_NEAR(m[1].cy, 5, 1e-9);
  expect_seg(m[2], kElemLine, 5, 5, 5, -5);
  EXPECT_NEAR(m[3].cy, -5, 1e-9);
  EXPECT_EQ(c->record->type, kPrimKeyway);
}

TEST_F(PrimitiveShapes, KeywayFromItsFirstEndArcAndSquareKeywayIsACircle) {
  // With placement 3 the given point is the centre of one end arc. The other centre is 30 - 10 =
  // 20 further along x, and the lower side runs between them at y = -5.
  const auto lying = members(create_keyway_prim(0, 0, 30, 10, 3, 0));
  ASSERT_EQ(lying.size(), 4u);
  expect_seg(lying[0], kElemLine, 0, -5, 20, -5);
  EXPECT_NEAR(lying[1].cx, 20, 1e-9);
  EXPECT_NEAR(lying[3].cx, 0, 1e-9);
  // Sides differing by only 0.005 count as equal, so no straight members are made.
  const auto round = members(create_keyway_prim(0, 0, 10, 10.005, 0, 0));
  ASSERT_EQ(round.size(), 2u);
  EXPECT_EQ(round[0].type, kElemArc);
  EXPECT_EQ(round[1].type, kElemArc);
}

TEST_F(PrimitiveShapes, CircleAndEllipseCarryTheirRecords) {
  Contour2D* c = create_circle_prim(10, 20, 5, 1, 1, 0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(contour_member_count(c), 2);
  EXPECT_EQ(c->record->type, kPrimCircle);
  EXPECT_EQ(c->record->p2, 1);
  EXPECT_DOUBLE_EQ(c->record->d[2], 5);
  // A radius this small is refused with null, unlike a flat rectangle, which is still drawn.
  EXPECT_EQ(create_circle_prim(0, 0, 0.001, 0, 0, 0, 0), nullptr);
  Contour2D* e = create_elprim(0, 0, 20, 10, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(contour_member_count(e), 1);
  EXPECT_EQ(e->first->element->type, kElemSpline);
  EXPECT_EQ(e->record->type, kPrimEllipse);
  EXPECT_DOUBLE_EQ(e->record->d[0], 20);
}

TEST_F(PrimitiveShapes, TurnedOutlinesInTheHalfSection) {
  Element2D* cyl = create_turn_cylinder(10, 5, 8);
  ASSERT_NE(cyl, nullptr);
  // The diameter 8 is halved, since only the half section above the axis is drawn.
  EXPECT_DOUBLE_EQ(cyl->start->y, 4);
  EXPECT_DOUBLE_EQ(cyl->end->x, 15);
  Element2D* torus = create_turn_torus(0, 10, 2);
  ASSERT_NE(torus, nullptr);
  // Half the diameter 10 less the arc radius 2 gives 3.
  EXPECT_DOUBLE_EQ(torus->geom.arc.cy, 3);
  Element2D* sphere = create_turn_sphere(5, 10);
  ASSERT_NE(sphere, nullptr);
  EXPECT_DOUBLE_EQ(sphere->geom.arc.r, 5);
  // Equal diameters leave a face of no height, so nothing is made.
  EXPECT_EQ(create_turn_face(0, 10, 10), nullptr);
}

TEST_F(PrimitiveShapes, RectangleCommandPlacesByCentreThenByTwoCorners) {
  // All answers are queued before the command starts and are taken in this order. At the position
  // prompt, status 0 brings the dialog back and -1 ends the command.
  plat::ui::push_dialog({"BOX", {{1032, FV::Kind::Text, "20"}, {1031, FV::Kind::Text, "10"}}, 1});
  push_click(50, 50);
  push_status(0);
  plat::ui::push_dialog({"BOX", {{1214, FV::Kind::Check, "", 1}}, 1});  // two corners
  push_click(100, 100);
  push_click(130, 120);
  push_status(0);
  // The sizes taken from the picks are what the dialog shows next.
  plat::ui::push_dialog({"BOX", {{1034, FV::Kind::Check, "", 1}}, 1});
  // The picks left sizes of 130 - 100 = 30 and 120 - 100 = 20. Placed by the centre again, they
  // span x 35 to 65 and y 90 to 110.
  push_click(50, 100);
  push_status(-1);
  RectangleCommand();
  const auto all = contours();
  ASSERT_EQ(all.size(), 3u);
  expect_seg(members(all[2])[0], kElemLine, 35, 90, 35, 110);
  expect_seg(members(all[0])[0], kElemLine, 40, 45, 40, 55);
  const auto two = members(all[1]);
  expect_seg(two[0], kElemLine, 100, 100, 100, 120);
  expect_seg(two[1], kElemLine, 100, 120, 130, 120);
  EXPECT_EQ(all[1]->record->p1, 2);
  // Each placed rectangle is its own undo step, so only the last one goes.
  Undo_undo();
  EXPECT_EQ(contours().size(), 2u);
}

TEST_F(PrimitiveShapes, EditedRectangleIsReplacedInOneStep) {
  Contour2D* c = create_rectangle(50, 50, 20, 10, 0, 0);
  ASSERT_NE(c, nullptr);
  // Only the width is typed; the height of 10 has to come from the contour's own record.
  plat::ui::push_dialog({"BOX", {{1032, FV::Kind::Text, "40"}}, 1});
  push_status(0);  // kept where it was
  EXPECT_EQ(EditPrimitive2D(c), 1);
  const auto all = contours();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_DOUBLE_EQ(all[0]->record->d[0], 40);
  // The centre stays at (50, 50), so a width of 40 puts the left side at x = 30.
  expect_seg(members(all[0])[0], kElemLine, 30, 45, 30, 55);
  // One undo must both remove the new contour and bring back the old one.
  Undo_undo();
  ASSERT_EQ(contours().size(), 1u);
  EXPECT_DOUBLE_EQ(contours()[0]->record->d[0], 20);
}

}  // namespace
