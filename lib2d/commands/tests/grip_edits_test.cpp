// Grip editing as a person drags the grips: a line end moved in one undo
// step, a circle left alone, a polyline rebuilt with its polyline record.
#include <cmath>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/grip_edits2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

class GripEdits : public DraftingTest {
 protected:
  std::vector<Element2D*> live(int type) const {
    std::vector<Element2D*> v;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->type == type && e->level > 0) v.push_back(e);
    return v;
  }
  // A grip picked and confirmed, then moved to (x, y).
  static void drag(double gx, double gy, double x, double y) {
    push_click(gx, gy);
    push_status(1);
    push_click(x, y);
  }
};

TEST_F(GripEdits, LineEndMovedInOneUndoStep) {
  Element2D* old = create_line(10, 10, 100, 10);
  push_click(50, 10);
  push_status(1);
  drag(100, 10, 100, 50);
  push_status(0);   // finished
  push_status(-1);  // no further object
  EditGeometryCommand();
  const auto lines = live(kElemLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0], old);
  EXPECT_DOUBLE_EQ(lines[0]->end->y, 50);
  Undo_undo();
  const auto back = live(kElemLine);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_DOUBLE_EQ(back[0]->end->y, 10);
}

TEST_F(GripEdits, PolylineKeepsItsKindAndIsNotUndone) {
  Contour2D* c = new_contour();
  add_contour_element(c, create_line_nodraw(10, 10, 60, 10));
  add_contour_element(c, create_line_nodraw(60, 10, 60, 60));
  const double zero[7] = {};
  attach_record(&c->record, new_primitive(kPrimPolyline, 0, 0, zero));
  Undo_beginStep();
  Undo_createC(c);
  Undo_closeStep();
  push_status(-1);
  EXPECT_EQ(edit_polyline_grips(c), -1) << "Esc: abandoned";
  EXPECT_GT(c->level, 0) << "and shown again";
  push_click(60, 60);
  push_status(1);
  push_click(80, 60);
  push_status(0);
  EXPECT_EQ(edit_polyline_grips(c), 0);
  Contour2D* rebuilt = nullptr;
  for (Contour2D* k = d_->first_contour; k; k = k->next)
    if (k->level > 0) rebuilt = k;
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_NE(rebuilt->record, nullptr);
  EXPECT_EQ(rebuilt->record->type, kPrimPolyline);
  EXPECT_DOUBLE_EQ(rebuilt->end->x, 80);
  // The step that made the old contour reaches nothing freed.
  Undo_undo();
  EXPECT_NE(d_->first_contour, nullptr);
}

TEST_F(GripEdits, CircleChangesNothing) {
  Element2D* c = circle(50, 50, 10);
  push_click(60, 50);
  push_status(1);
  push_status(-1);
  EditGeometryCommand();
  EXPECT_EQ(live(kElemCircle).size(), 1u);
  EXPECT_EQ(live(kElemCircle)[0], c);
}

}  // namespace
