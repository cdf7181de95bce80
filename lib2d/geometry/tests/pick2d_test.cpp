/*
 * Checks picking by position, the extents of what is visible, and the plane geometry beneath them.
 * A pick sets the locator, searches with flags that choose the kinds of element, and leaves the
 * nearest point and its distance in a shared pick state. The fixture resets that state before and
 * after each of its tests, so that masks and results don't carry over.
 */
#include <cmath>

#include "detail_fixture.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick2d.h"

namespace {

class Pick2D : public DetailTest {
 protected:
  // The base must run first, since it provides the detail d_ used here; TearDown goes the other
  // way round.
  void SetUp() override {
    DetailTest::SetUp();
    reset_pick_state2d();
    d_->window[2] = 100;
  }
  void TearDown() override {
    reset_pick_state2d();
    DetailTest::TearDown();
  }
  Element2D* pick_at(double x, double y, int flags) {
    set_locator2d(x, y);
    return find_element_near(flags);
  }
};

TEST_F(Pick2D, FlagsChooseMembersFreeLinesOrAll) {
  Element2D* free_line = line(0, 0, 10, 0);
  Element2D* member = line(0, 5, 10, 5);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  member->contour_colour = c->colour = 3;
  struct Case {
    double y;
    int flags;
    Element2D* expected;
  };
  const Case cases[] = {
      {0.1, 16, member},      // members only, however near the free line is
      {4.9, 2, free_line},    // free lines only
      {4.9, 2 | 32, member},  // every line
      {0.1, 2 | 32, free_line},
      {4.9, 4, nullptr},      // no arcs here
  };
  for (const Case& k : cases) EXPECT_EQ(pick_at(5, k.y, k.flags), k.expected) << k.flags << " at " << k.y;
}

TEST_F(Pick2D, AnElementOfAHiddenContourCannotBePicked) {
  Element2D* member = line(0, 5, 10, 5);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  // Hidden is stored as the bitwise complement of the colour: ~3 is -4, and a second complement
  // gives 3 back.
  c->colour = member->contour_colour = ~3;
  EXPECT_EQ(pick_at(5, 5, 2 | 16 | 32), nullptr);
}

TEST_F(Pick2D, HiddenColoursAndLevelsAreNotPicked) {
  Element2D* l = line(0, 0, 10, 0);
  l->colour = 2;
  // Clears bit 2 in a mask with one bit per colour, which hides colour 2; -1 below sets the bits
  // again.
  set_pick_color_mask(~(1 << 2) & 0xFFFF);
  EXPECT_EQ(pick_at(5, 0, 2), nullptr);
  set_pick_color_mask(-1);
  EXPECT_EQ(pick_at(5, 0, 2), l);
  l->level = -l->level;  // deleted
  EXPECT_EQ(pick_at(5, 0, 2), nullptr);
}

TEST_F(Pick2D, TheLocatorOnACirclesCentrePicksItAtItsCentre) {
  Element2D* c = circle(3, 4, 0.5);
  EXPECT_EQ(pick_at(3, 4, 1), c);
  double x, y, t;
  get_nearest_point(&x, &y, &t);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST_F(Pick2D, AnArcIsMeasuredFromItsNearerEndOutsideItsSweep) {
  // Upper half circle of radius 10 about the origin.
  Element2D* a = arc(10, 0, 0, 10, -10, 0, 0, 0, 10);
  // The point lies below the half circle's sweep. The full circle would be about 0.51 away, but
  // the arc's end (10, 0) is the nearest real point, at hypot(1, 3), about 3.16.
  EXPECT_EQ(pick_at(9, -3, 4), a);
  double x, y, t;
  get_nearest_point(&x, &y, &t);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  EXPECT_NEAR(pick_state2d().nearest, std::hypot(1, 3), 1e-12);
}

TEST_F(Pick2D, EqualDistancesKeepTheEarlierElement) {
  Element2D* first = line(0, 1, 10, 1);
  line(0, -1, 10, -1);
  // Both lines are 1 away, so a later element has to be strictly nearer to replace the one found.
  EXPECT_EQ(pick_at(5, 0, 2), first);
}

TEST_F(Pick2D, ExtentsOfVisibleObjectsOnly) {
  double x, y, w, h;
  EXPECT_EQ(minmax_element(&x, &y, &w, &h), 0);
  Element2D* hidden = line(-50, -50, 50, 50);
  hidden->colour = ~hidden->colour;
  EXPECT_EQ(minmax_element(&x, &y, &w, &h), 0);
  arc(10, 0, 0, 10, -10, 0, 0, 0, 10);
  ASSERT_EQ(minmax_element(&x, &y, &w, &h), 1);
  // The result is the lower left corner and the size. The hidden line would have moved the corner
  // to (-50, -50).
  EXPECT_EQ(x, -10);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
}

TEST(PlaneGeometry, DegenerateInputsGiveTheDocumentedFallbacks) {
  double x = 0, y = 0;
  pl(1, 2, 1, 2, 5, 5, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  double cx = 7, cy = 7, r = 7;
  int dir = 0, collinear = 0;
  // Three collinear points have no circle, so the flag is set and the centre keeps its old value.
  dug(0, 0, 1, 1, 2, 2, &cx, &cy, &r, &dir, &collinear);
  EXPECT_EQ(collinear, 1);
  EXPECT_EQ(cx, 7);
  DetailPoint a{0, 0, 0, 0, nullptr, nullptr}, down{0, 0, 0, -1, nullptr, nullptr};
  EXPECT_DOUBLE_EQ(point_angle(&a, &down), -1.5707963267948966);
  EXPECT_DOUBLE_EQ(point_angle(&a, &a), -1.5707963267948966);
  // -1 means that the foot of the perpendicular is not inside the segment, here because the
  // segment has no length and next because x = 11 is beyond 10.
  EXPECT_EQ(dist_point_segment_inner(5, 1, Segment2D{0, 0, 0, 0}), -1);
  EXPECT_EQ(dist_point_segment_inner(11, 1, Segment2D{0, 0, 10, 0}), -1);
  EXPECT_DOUBLE_EQ(dist_point_segment_inner(4, 3, Segment2D{0, 0, 10, 0}), 3);
  // Without a foot inside, this one measures to the nearer end: from (13, 4) to (10, 0) is 5.
  EXPECT_DOUBLE_EQ(dist_point_segment(13, 4, Segment2D{0, 0, 10, 0}), 5);
}

}  // namespace

#include "core_point_fixture.h"

namespace {

TEST_F(Pick2D, CoreEntitiesCountInTheDetailsPlaneWhenShown) {
  ASSERT_NE(shown_core_point_above(d_, 30, 40, 5), nullptr);
  Box2D box;
  settings2d().show3d = 0;
  EXPECT_EQ(core_entities_extents(&box), 0);
  settings2d().show3d = 1;
  ASSERT_EQ(core_entities_extents(&box), 1);
  EXPECT_EQ(box.xmin, 30);
  EXPECT_EQ(box.ymax, 40);
  // show3d is still 1 here, so the mode alone takes the core entities out.
  zor::shell::set_mode(2);  // the pure 2D mode has no core entities
  Box2D none;
  EXPECT_EQ(core_entities_extents(&none), 0);
  ClearModel();
}

}  // namespace
