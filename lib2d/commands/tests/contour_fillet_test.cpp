// The contour fillet as a person answers it: a corner rounded, a corner
// left sharp, a rounding arc taken out or given another radius, each one
// undo step that brings the picked contour back.
#include <cmath>
#include <string>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

class ContourFillet : public DraftingTest {
 protected:
  // The live contours of the detail.
  std::vector<Contour2D*> contours() const {
    std::vector<Contour2D*> v;
    for (Contour2D* c = d_->first_contour; c; c = c->next)
      if (c->level > 0) v.push_back(c);
    return v;
  }
  Contour2D* contour_of(std::initializer_list<Element2D*> members) {
    Contour2D* c = new_contour();
    c->level = 1;
    for (Element2D* e : members) add_contour_element(c, e);
    return c;
  }
  // Picks the contour at (x, y) and answers the radius dialog.
  void fillet(double x, double y, const std::string& radius) {
    push_click(x, y);
    push_status(1);
    push_value(radius);
    push_status(-1);
    ContourFilletCommand();
  }
  static int count_of(const Contour2D* c, int type) {
    int n = 0;
    for (const ContourLink* l = c->first; l; l = l->next) n += l->element->type == type;
    return n;
  }
  static int members(const Contour2D* c) { return contour_member_count(c); }
};

TEST_F(ContourFillet, CornerOfARectangleRoundedInOneStep) {
  // (0,0) (40,0) (40,30) (0,30), closed; the pick on the bottom line near
  // its right end chooses the corner (40,0).
  Contour2D* c = contour_of({line(0, 0, 40, 0), line(40, 0, 40, 30), line(40, 30, 0, 30), line(0, 30, 0, 0)});
  fillet(38, 0, "5");
  const auto cs = contours();
  ASSERT_EQ(cs.size(), 1u);
  Contour2D* t = cs[0];
  ASSERT_NE(t, c);
  EXPECT_EQ(members(t), 5);
  EXPECT_EQ(count_of(t, kElemArc), 1);
  EXPECT_NEAR(t->start->x, t->end->x, 1e-9) << "still closed";
  for (const ContourLink* l = t->first; l; l = l->next) {
    const Element2D* e = l->element;
    if (e->type != kElemArc) continue;
    EXPECT_NEAR(e->geom.arc.cx, 35, 1e-6);
    EXPECT_NEAR(e->geom.arc.cy, 5, 1e-6);
    EXPECT_NEAR(e->geom.arc.r, 5, 1e-9);
  }
  // The bottom line now ends where the arc begins.
  bool bottom = false;
  for (const ContourLink* l = t->first; l; l = l->next) {
    const Element2D* e = l->element;
    if (e->type == kElemLine && std::fabs(e->start->y) < 1e-9 && std::fabs(e->end->y) < 1e-9)
      bottom = std::fabs(std::fmax(e->start->x, e->end->x) - 35) < 1e-6;
  }
  EXPECT_TRUE(bottom);
  Undo_undo();
  const auto back = contours();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], c);
}

TEST_F(ContourFillet, RadiusZeroAtAVertexLeavesTheShape) {
  contour_of({line(0, 0, 40, 0), line(40, 0, 40, 30)});
  fillet(38, 0, "0");
  const auto cs = contours();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(members(cs[0]), 2);
  EXPECT_EQ(count_of(cs[0], kElemArc), 0);
  const Contour2D* t = cs[0];
  EXPECT_NEAR(t->start->x, 0, 1e-9);
  EXPECT_NEAR(t->end->x, 40, 1e-9);
  EXPECT_NEAR(t->end->y, 30, 1e-9);
}

TEST_F(ContourFillet, ArcModeRadiusZeroJoinsTheLinesAtTheirCrossing) {
  // Two lines with a tangent quarter arc of radius 5 between them.
  Element2D* a = line(0, 0, 35, 0);
  Element2D* r = arc(35, 0, 35 + 5 * std::sin(M_PI / 4), 5 - 5 * std::cos(M_PI / 4), 40, 5, 35, 5, 5);
  Element2D* b = line(40, 5, 40, 30);
  contour_of({a, r, b});
  const double mx = r->geom.arc.inner_x, my = r->geom.arc.inner_y;
  fillet(mx, my, "0");
  const auto cs = contours();
  ASSERT_EQ(cs.size(), 1u);
  const Contour2D* t = cs[0];
  EXPECT_EQ(members(t), 2);
  EXPECT_EQ(count_of(t, kElemArc), 0);
  EXPECT_NEAR(t->first->element->end->x, 40, 1e-9);
  EXPECT_NEAR(t->first->element->end->y, 0, 1e-9);
  EXPECT_NEAR(t->start->x, 0, 1e-9) << "runs as before";
}

TEST_F(ContourFillet, ArcModeGivesTheArcAnotherRadius) {
  Element2D* a = line(0, 0, 35, 0);
  Element2D* r = arc(35, 0, 35 + 5 * std::sin(M_PI / 4), 5 - 5 * std::cos(M_PI / 4), 40, 5, 35, 5, 5);
  Element2D* b = line(40, 5, 40, 30);
  contour_of({a, r, b});
  fillet(r->geom.arc.inner_x, r->geom.arc.inner_y, "10");
  const auto cs = contours();
  ASSERT_EQ(cs.size(), 1u);
  const Contour2D* t = cs[0];
  ASSERT_EQ(members(t), 3);
  const Element2D* made = t->first->next->element;
  ASSERT_EQ(made->type, kElemArc);
  EXPECT_NEAR(made->geom.arc.r, 10, 1e-9);
  EXPECT_NEAR(made->geom.arc.cx, 30, 1e-6);
  EXPECT_NEAR(made->geom.arc.cy, 10, 1e-6);
  EXPECT_NEAR(t->first->element->end->x, 30, 1e-6);
}

TEST_F(ContourFillet, NoArcOfTheRadiusChangesNothing) {
  Contour2D* c = contour_of({line(0, 0, 4, 0), line(4, 0, 4, 3)});
  const int elements_before = [&] {
    int n = 0;
    for (Element2D* e = d_->first_element; e; e = e->next) n += e->level > 0;
    return n;
  }();
  // Radius 50 needs tangent points far beyond both short lines.
  fillet(3.5, 0, "50");
  const auto cs = contours();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0], c);
  int elements = 0;
  for (Element2D* e = d_->first_element; e; e = e->next) elements += e->level > 0;
  EXPECT_EQ(elements, elements_before) << "no copy left behind";
}

}  // namespace
