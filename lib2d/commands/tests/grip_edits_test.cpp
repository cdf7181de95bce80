// Grip editing as a person drags the grips: a line end moved in one undo
// step, a circle left alone, a polyline rebuilt with its polyline record,
// a spline that shares its nodes edited alone, and the elements on one
// node list refitted to it.
#include <cmath>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/grip_edits2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/temp_points2d.h"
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

// Two spline elements on one node list of three nodes: the first from
// (10,10) to (40,40), the second on to (70,10).
struct SharedSplines {
  Element2D* a;
  Element2D* b;
  SplineNode2D* nodes;
};

SharedSplines shared_splines() {
  const double p0[2] = {10, 10}, o0[2] = {20, 20}, i1[2] = {30, 40}, p1[2] = {40, 40}, o1[2] = {50, 40},
               i2[2] = {60, 20}, p2[2] = {70, 10}, none[2] = {0, 0};
  SplineNode2D* n0 = new_bezier_node(p0, none, o0);
  n0->next = new_bezier_node(p1, i1, o1);
  n0->next->next = new_bezier_node(p2, i2, none);
  ElementGeometry2D g{};
  g.spline = {0, 1, 3, n0};
  Element2D* a = new_element(kElemSpline, &g, create_point(10, 10), create_point(40, 40));
  g.spline.first_param = 1, g.spline.last_param = 2;
  Element2D* b = new_element(kElemSpline, &g, create_point(40, 40), create_point(70, 10));
  return {a, b, n0};
}

TEST_F(GripEdits, SharedSplineChangesOnlyTheEditedElement) {
  const SharedSplines s = shared_splines();
  Undo_beginStep();
  Undo_createE(s.a);
  Undo_createE(s.b);
  Undo_closeStep();
  push_click(25, 29);  // on the first element, halfway
  push_status(1);
  push_status(1);  // list 139: a node keeps its control points in line
  drag(40, 40, 40, 50);
  push_status(0);   // finished
  push_status(-1);  // no further object
  EditGeometryCommand();
  const auto splines = live(kElemSpline);
  ASSERT_EQ(splines.size(), 2u);
  Element2D* edited = splines[0] == s.b ? splines[1] : splines[0];
  ASSERT_NE(edited, s.a);
  EXPECT_GT(s.b->level, 0);
  EXPECT_LE(s.a->level, 0) << "the picked spline went";
  // The other element keeps its curve and its ends.
  EXPECT_EQ(s.b->geom.spline.nodes, s.nodes);
  EXPECT_DOUBLE_EQ(s.nodes->next->y, 40);
  EXPECT_DOUBLE_EQ(s.b->start->y, 40);
  // The edited one has its own nodes and its end on the moved node.
  EXPECT_NE(edited->geom.spline.nodes, s.nodes);
  EXPECT_DOUBLE_EQ(edited->geom.spline.nodes->next->y, 50);
  EXPECT_DOUBLE_EQ(edited->geom.spline.nodes->next->in_y, 50) << "a node carries its control points";
  EXPECT_DOUBLE_EQ(edited->end->x, 40);
  EXPECT_DOUBLE_EQ(edited->end->y, 50);
  EXPECT_DOUBLE_EQ(edited->start->x, 10);
  Undo_undo();
  const auto back = live(kElemSpline);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_GT(s.a->level, 0);
}

TEST_F(GripEdits, AbandonedSplineEditLeavesTheSpline) {
  const SharedSplines s = shared_splines();
  for (int choice : {-1, 1}) {
    push_click(25, 29);
    push_status(1);
    push_status(choice);
    if (choice > 0) push_status(-1);  // Esc at the first grip
    EditGeometryCommand();
    const auto splines = live(kElemSpline);
    ASSERT_EQ(splines.size(), 2u) << choice;
    EXPECT_TRUE((splines[0] == s.a && splines[1] == s.b) || (splines[0] == s.b && splines[1] == s.a)) << choice;
    EXPECT_DOUBLE_EQ(s.a->end->y, 40);
  }
}

// The rubber band of a dragged grip: the seven grips about the node
// nearest to it, fewer at the spline's last node.
TEST_F(GripEdits, SplineGripPreviewTakesTheSpansAroundItsNode) {
  for (int i = 1; i <= 10; ++i) AddTempPoint2D(i, 0);  // three spans
  struct Case {
    int grip, first;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 1}, Case{6, 4}, Case{7, 4}, Case{9, 7}, Case{10, 7}}) {
    TempPoint2D* g = FirstTempPoint2D();
    for (int i = 1; i < c.grip; ++i) g = NextTempPoint2D(g);
    set_spline_grip_preview(g, 0);
    double x[7], y[7];
    bezier_edit_rubber_points(x, y);
    EXPECT_DOUBLE_EQ(x[0], c.first) << c.grip;
  }
  EndCommand2D();
}

TEST_F(GripEdits, SharedSplinesAreRefittedToTheirNodes) {
  const SharedSplines s = shared_splines();
  Contour2D* c = new_contour();
  ASSERT_EQ(add_contour_element(c, s.b), 1);
  ASSERT_EQ(c->end, s.b->end);
  s.nodes->next->y = 45;
  s.nodes->next->next->x = 80;
  refit_shared_splines(&s.a->geom.spline);
  EXPECT_DOUBLE_EQ(s.a->end->y, 45);
  EXPECT_EQ(s.a->end, s.b->start) << "the meeting point is one point";
  EXPECT_DOUBLE_EQ(s.b->end->x, 80);
  EXPECT_EQ(c->end, s.b->end) << "the contour ends where its member does";
  EXPECT_DOUBLE_EQ(s.a->start->x, 10) << "an end on the curve stays";
  EXPECT_EQ(detail_changed(), 1);
}

}  // namespace
