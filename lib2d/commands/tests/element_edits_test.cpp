// Element intersection into the temporary points, and the shared element
// edits with their undo records.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "lib2d/create2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "view_fixture.h"

namespace {

class ElementEdits : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    interaction_hooks2d() = InteractionHooks2D{};
    canvas(200, 200, -50, -50, 200, 200);
    d_->window[0] = -50, d_->window[1] = -50, d_->window[2] = 200, d_->window[3] = 200;
    reset_drafting_edits2d();
    reset_temp_points2d();
  }
  void TearDown() override {
    Undo_freeJournal();
    reset_temp_points2d();
    reset_drafting_edits2d();
    interaction_hooks2d() = InteractionHooks2D{};
    ViewTest::TearDown();
  }
  static ObjectRef2D ref(Element2D* e) {
    ObjectRef2D r{};
    r.kind = kKindElement;
    r.object = e;
    return r;
  }
  // The free elements that are not deleted, then the members of each
  // contour that is not, each list sorted.
  std::string shown() const {
    auto text = [](const Element2D* e) {
      std::ostringstream s;
      s << e->type << ":" << e->start->x << "," << e->start->y << "-" << e->end->x << "," << e->end->y << " ";
      return s.str();
    };
    std::vector<std::string> free_ones;
    for (const Element2D* e = d_->first_element; e; e = e->next)
      if (e->level > 0 && e->contour_count == 0) free_ones.push_back(text(e));
    std::sort(free_ones.begin(), free_ones.end());
    std::string out;
    for (const std::string& t : free_ones) out += t;
    for (const Contour2D* c = d_->first_contour; c; c = c->next) {
      if (c->level <= 0) continue;
      out += "| ";
      for (const ContourLink* l = c->first; l; l = l->next) out += text(l->element);
    }
    return out;
  }
  std::vector<Point2D> temp_points() const {
    std::vector<Point2D> v;
    for (TempPoint2D* p = FirstTempPoint2D(); p; p = NextTempPoint2D(p)) v.push_back({p->x, p->y});
    return v;
  }
};

TEST_F(ElementEdits, IntersectionsOfEveryPairKind) {
  Element2D* a = create_line(0, 0, 10, 10);
  Element2D* b = create_line(0, 10, 2, 8);  // reaches a only on its extension
  ObjectRef2D ra = ref(a), rb = ref(b);
  ASSERT_EQ(IntersectElements2D(&ra, &rb), 1);
  auto pts = temp_points();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0].x, 5, 1e-9);
  EXPECT_NEAR(pts[0].y, 5, 1e-9);
  FreeTempPointsQuiet2D();
  // Parallel lines apart: no hit, but a result.
  Element2D* c = create_line(0, 1, 10, 11);
  ObjectRef2D rc = ref(c);
  EXPECT_EQ(IntersectElements2D(&ra, &rc), 1);
  EXPECT_TRUE(temp_points().empty());
  // A line and an arc that miss within their spans still give the points of the whole circle.
  Element2D* arc = create_arc(5, 0, 0, 5, -5, 0, 0, 0, 5);
  Element2D* low = create_line(-10, -3, -8, -3);
  ObjectRef2D rarc = ref(arc), rlow = ref(low);
  ASSERT_EQ(IntersectElements2D(&rlow, &rarc), 1);
  pts = temp_points();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0].x, -4, 1e-9);
  EXPECT_NEAR(pts[1].x, 4, 1e-9);
  FreeTempPointsQuiet2D();
  // A point and a line: its foot.
  Element2D* mark = create_marker(3, 7);
  ObjectRef2D rm = ref(mark);
  ASSERT_EQ(IntersectElements2D(&ra, &rm), 1);
  pts = temp_points();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0].x, 5, 1e-9);
  FreeTempPointsQuiet2D();
  // The same element twice, or a contour: no result.
  EXPECT_EQ(IntersectElements2D(&ra, &ra), 0);
  ObjectRef2D contour{};
  contour.kind = kKindContour;
  EXPECT_EQ(IntersectElements2D(&ra, &contour), 0);
}

TEST_F(ElementEdits, LineAndSplineMeetInsideTheView) {
  const double xs[] = {0, 3, 7, 10}, ys[] = {-5, 0, 0, 5};
  Element2D* s = create_bezier_spline(4, xs, ys);
  Element2D* l = create_line(0, 0, 1, 0);  // the x axis, far beyond its span
  ObjectRef2D rs = ref(s), rl = ref(l);
  ASSERT_EQ(IntersectElements2D(&rl, &rs), 1);
  const auto pts = temp_points();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0].x, 5, 1e-3);
  EXPECT_NEAR(pts[0].y, 0, 1e-3);
  EXPECT_NEAR(FirstTempPoint2D()->value2, 0.5, 1e-3);  // the spline's parameter
  FreeTempPointsQuiet2D();
  // A line that misses the view gives no result.
  Element2D* far = create_line(1000, 1000, 1001, 1000);
  ObjectRef2D rf = ref(far);
  EXPECT_EQ(IntersectElements2D(&rf, &rs), 0);
}

TEST_F(ElementEdits, ClipLineToBox) {
  double x1 = 0, y1 = 5, x2 = 1, y2 = 5;
  EXPECT_EQ(ClipLineToBox2D(&x1, &y1, &x2, &y2, 0, 0, 10, 10), 2);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(x2, 10);
  x1 = 20, y1 = 0, x2 = 20, y2 = 1;
  EXPECT_EQ(ClipLineToBox2D(&x1, &y1, &x2, &y2, 0, 0, 10, 10), 0);
  // A diagonal through two corners: the vertical borders take them.
  x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  EXPECT_EQ(ClipLineToBox2D(&x1, &y1, &x2, &y2, 0, 0, 10, 10), 2);
  EXPECT_DOUBLE_EQ(y2, 10);
}

TEST_F(ElementEdits, UndoAfterBreakingAtTheIntersectionRestoresBoth) {
  Element2D* a = create_line(0, 0, 10, 10);
  Element2D* b = create_line(0, 10, 10, 0);
  const std::string before = shown();
  Undo_beginStep();
  BreakElementPairAt2D(b, 5, 5, 0, a, 5, 5, 0);
  Undo_closeStep();
  EXPECT_EQ(shown(), "1:0,0-5,5 1:0,10-5,5 1:5,5-10,0 1:5,5-10,10 ") << shown();
  Undo_undo();
  EXPECT_EQ(shown(), before);
  Undo_redo();
  EXPECT_EQ(shown(), "1:0,0-5,5 1:0,10-5,5 1:5,5-10,0 1:5,5-10,10 ") << shown();
}

TEST_F(ElementEdits, BreakBeyondTheEndLengthensAFreeLineOnly) {
  Element2D* free_line = create_line(0, 0, 10, 0);
  Undo_beginStep();
  BreakElementAt2D(free_line, 15, 0, 0);
  Undo_closeStep();
  EXPECT_EQ(shown(), "1:0,0-15,0 ");
  // A member in the middle of a contour stays as it is.
  Element2D* m1 = create_line(0, 20, 10, 20);
  Element2D* m2 = create_line(10, 20, 20, 20);
  Element2D* m3 = create_line(20, 20, 20, 30);
  Contour2D* c = new_contour();
  for (Element2D* e : {m1, m2, m3}) ASSERT_EQ(add_contour_element(c, e), 1);
  Undo_beginStep();
  BreakElementAt2D(m2, 25, 20, 0);
  Undo_closeStep();
  const Contour2D* now = d_->last_contour;
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(contour_member_count(now), 3);
  EXPECT_DOUBLE_EQ(now->first->next->element->end->x, 20);
  Undo_undo();
  Undo_undo();
  EXPECT_EQ(shown(), "1:0,0-10,0 | 1:0,20-10,20 1:10,20-20,20 1:20,20-20,30 ") << shown();
}

TEST_F(ElementEdits, ContourEndMovesWithItsFirstMember) {
  Element2D* m1 = create_line(0, 0, 10, 0);
  Element2D* m2 = create_line(10, 0, 10, 10);
  Contour2D* c = new_contour();
  for (Element2D* e : {m1, m2}) ASSERT_EQ(add_contour_element(c, e), 1);
  // The start end of the first member moves out to (-5, 0).
  EXPECT_EQ(SplitOrExtendInContour2D(m1, c, -5, 0, 0), nullptr);
  EXPECT_DOUBLE_EQ(c->start->x, -5);
  EXPECT_EQ(c->start, m1->start);
  // Its other end is the junction: it cannot move.
  EXPECT_EQ(SplitOrExtendInContour2D(m2, c, 10, -4, 0), nullptr);
  EXPECT_DOUBLE_EQ(m2->start->y, 0);
}

}  // namespace

namespace {

TEST_F(ElementEdits, ContourMembersAreSplitAtTheirCrossings) {
  Element2D* a = create_line(0, 5, 10, 5);
  Contour2D* ca = new_contour();
  ASSERT_EQ(add_contour_element(ca, a), 1);
  Element2D* b1 = create_line(3, 0, 3, 10);
  Element2D* b2 = create_line(3, 10, 7, 10);
  Element2D* b3 = create_line(7, 10, 7, 0);
  Contour2D* cb = new_contour();
  for (Element2D* e : {b1, b2, b3}) ASSERT_EQ(add_contour_element(cb, e), 1);
  intersect_contour_members(ca, cb);
  EXPECT_EQ(contour_member_count(ca), 3);  // cut at x = 3 and x = 7
  EXPECT_EQ(contour_member_count(cb), 5);
  EXPECT_DOUBLE_EQ(ca->first->element->end->x, 3);
  EXPECT_DOUBLE_EQ(ca->first->next->element->end->x, 7);
}

TEST_F(ElementEdits, LeadDirectionsInsideAMemberAndAtAVertex) {
  Element2D* l = create_line(0, 0, 10, 0);
  Element2D* arc = create_arc(10, 0, 15, 5, 20, 0, 15, 0, 5);  // clockwise over the top
  Contour2D* c = new_contour();
  for (Element2D* e : {l, arc}) ASSERT_EQ(add_contour_element(c, e), 1);
  double t1[2], t2[2];
  set_nearest_point(4, 0, 0);
  LeadElementEndPoints(c, l, t1, t2);
  EXPECT_DOUBLE_EQ(t1[0], 0);  // (y, x)
  EXPECT_DOUBLE_EQ(t1[1], 1);
  EXPECT_DOUBLE_EQ(t2[0], t1[0]);
  EXPECT_DOUBLE_EQ(t2[1], t1[1]);
  // At the vertex: arriving along the line, leaving up into the arc.
  set_nearest_point(10, 0, 0);
  LeadElementEndPoints(c, l, t1, t2);
  EXPECT_NEAR(t1[1], 1, 1e-9);
  EXPECT_NEAR(t2[0], 1, 1e-9);
  EXPECT_NEAR(t2[1], 0, 1e-9);
}

}  // namespace
