// Splitting elements at a point, inside contours too, the part a corner
// keeps, and the rebuilding of a contour around a corner element.
#include <cmath>
#include <sstream>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/create2d.h"
#include "lib2d/element_split2d.h"
#include "view_fixture.h"

namespace {

// Builds small lines, arcs, splines and contours, splits them, and compares the resulting elements
// and contour links with the expected ones. A split reports through the state behind
// drafting_edits2d() as well as its return value, so a test that splits twice copies split_second
// before the next call replaces it. For splines that state is also an input, through spline_param.
// The corner tests work on the parts such splits leave, and the trim mode decides whether the
// cut-off ones are dropped. The fixture resets the drafting state before and after each test.
class ElementSplitTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    canvas(200, 200, -50, -50, 200, 200);
    reset_drafting_edits2d();
  }
  void TearDown() override {
    reset_drafting_edits2d();
    ViewTest::TearDown();
  }

  // Gives type and end points only, for example "1:0,0-4,0". An arc's inner point and a spline's
  // parameters are left out, so tests of those read geom directly.
  static std::string describe(const Element2D* e) {
    std::ostringstream s;
    s << e->type << ":" << e->start->x << "," << e->start->y << "-" << e->end->x << "," << e->end->y;
    return s.str();
  }
  // Every element and every contour's members in order.
  std::string state() const {
    // An element held by two contours appears once in the element list and once per contour.
    // Reference and contour counts are not in the text, so equal states do not prove equal counts.
    std::ostringstream s;
    for (const Element2D* e = d_->first_element; e; e = e->next) s << describe(e) << " ";
    for (const Contour2D* c = d_->first_contour; c; c = c->next) {
      s << "| ";
      for (const ContourLink* l = c->first; l; l = l->next) s << describe(l->element) << " ";
    }
    return s.str();
  }
  // Members must come in running order, each joining the one before. The check is EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  Contour2D* contour_of(std::initializer_list<Element2D*> members) {
    Contour2D* c = new_contour();
    for (Element2D* e : members) EXPECT_EQ(add_contour_element(c, e), 1);
    return c;
  }
};

TEST_F(ElementSplitTest, LineSplitsAndRefusesEndsAndExtensions) {
  Element2D* line = create_line(0, 0, 10, 0);
  // Result 0 means the point falls on an existing end, -1 that it lies outside the element, and 1
  // that a split was made.
  EXPECT_EQ(split_element_at_point(line, 0.005, 0), 0);  // within the 2D tolerance of the start
  EXPECT_EQ(split_element_at_point(line, 15, 0), -1);    // on the extension
  EXPECT_EQ(split_element_at_point(line, -3, 0), -1);
  EXPECT_EQ(drafting_edits2d().split_second, nullptr);
  Element2D* part = nullptr;
  // A point beside the line is taken as its foot.
  ASSERT_EQ(split_element_at_point_ex(line, 4, 0.5, &part), 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(describe(line), "1:0,0-4,0");
  EXPECT_EQ(describe(part), "1:4,0-10,0");
  // Pointers are compared here, not coordinates: both parts hold the same point object, hence its
  // reference count of 2.
  EXPECT_EQ(line->end, part->start);
  EXPECT_EQ(line->end->refcount, 2);
  EXPECT_EQ(drafting_edits2d().split_first, line);
  EXPECT_EQ(drafting_edits2d().split_second, part);
  // A second split at the same point of the shortened element changes nothing.
  EXPECT_EQ(split_element_at_point(line, 4, 0), 0);
  // The refused call has also cleared the part left by the successful split, so split_second is
  // valid only straight after a result of 1.
  EXPECT_EQ(drafting_edits2d().split_second, nullptr);
}

TEST_F(ElementSplitTest, ArcSplitsInsideItsSweepOnlyBothSenses) {
  // Upper half circle counter-clockwise, and the same clockwise.
  Element2D* ccw = create_arc(5, 0, 0, 5, -5, 0, 0, 0, 5);
  // The arguments are start, inner point, end, centre and radius. Swapping the ends around the
  // same inner point (0,5) reverses the sense.
  Element2D* cw = create_arc(-5, 0, 0, 5, 5, 0, 0, 0, 5);
  for (Element2D* a : {ccw, cw}) {
    // Both points are on the full circle (3² + 4² = 5²) but in its lower half, so only the sweep
    // can rule them out.
    EXPECT_EQ(split_element_at_point(a, 0, -5), -1);
    EXPECT_EQ(split_element_at_point(a, 3, -4), -1);
  }
  Element2D* part = nullptr;
  const double c = 5 / std::sqrt(2.0);
  ASSERT_EQ(split_element_at_point_ex(ccw, c, c, &part), 1);
  // Each part gets a new inner point at the middle of its own sweep. The cut at 45° leaves 0° to
  // 45° with its middle at 22.5° (pi/8), and 45° to 180° with its middle at 112.5° (5 pi/8).
  EXPECT_NEAR(ccw->geom.arc.inner_x, 5 * std::cos(M_PI / 8), 1e-9);
  EXPECT_NEAR(ccw->geom.arc.inner_y, 5 * std::sin(M_PI / 8), 1e-9);
  EXPECT_NEAR(part->geom.arc.inner_x, 5 * std::cos(5 * M_PI / 8), 1e-9);
  EXPECT_NEAR(part->geom.arc.inner_y, 5 * std::sin(5 * M_PI / 8), 1e-9);
  EXPECT_DOUBLE_EQ(part->geom.arc.r, 5);
  EXPECT_EQ(part->end->x, -5);
  ASSERT_EQ(split_element_at_point_ex(cw, -c, c, &part), 1);
  // Mirrored case: the cut is at 135°, so the first part runs from 180° to 135° with its middle at
  // 157.5°, and the second from 135° to 0° with its middle at 67.5°. The latter's cosine is that
  // of 112.5° with the sign changed.
  EXPECT_NEAR(cw->geom.arc.inner_x, -5 * std::cos(M_PI / 8), 1e-9);
  EXPECT_NEAR(part->geom.arc.inner_x, 5 * std::cos(5 * M_PI / 8) * -1, 1e-9);
}

TEST_F(ElementSplitTest, SplineSharesItsNodesAndRefusesItsEnds) {
  const double xs[] = {0, 3, 7, 10, 13, 17, 20}, ys[] = {0, 5, 5, 0, -5, -5, 0};
  Element2D* s = create_bezier_spline(7, xs, ys);
  ASSERT_NE(s, nullptr);
  // For a spline the parameter decides, so it must be set before each split: the same point (10,0)
  // is refused at either end parameter and accepted at 1.
  drafting_edits2d().spline_param = s->geom.spline.last_param;
  EXPECT_EQ(split_element_at_point(s, 10, 0), -1);
  drafting_edits2d().spline_param = s->geom.spline.first_param;
  EXPECT_EQ(split_element_at_point(s, 10, 0), -1);
  drafting_edits2d().spline_param = 1;
  Element2D* part = nullptr;
  ASSERT_EQ(split_element_at_point_ex(s, 10, 0, &part), 1);
  // Both parts use one node array and differ only in their parameter range, here up to 1 and from
  // 1 to 2. A change to the nodes through one part therefore shows in the other.
  EXPECT_EQ(part->geom.spline.nodes, s->geom.spline.nodes);
  EXPECT_EQ(part->geom.spline.node_count, s->geom.spline.node_count);
  EXPECT_DOUBLE_EQ(s->geom.spline.last_param, 1);
  EXPECT_DOUBLE_EQ(part->geom.spline.first_param, 1);
  EXPECT_DOUBLE_EQ(part->geom.spline.last_param, 2);
}

TEST_F(ElementSplitTest, ContourGetsThePartInItsRunningOrder) {
  Element2D* a = create_line(0, 0, 10, 0);
  Element2D* b = create_line(10, 0, 10, 10);
  Contour2D* fwd = contour_of({a, b});
  ASSERT_EQ(split_element_at_point(a, 4, 0), 1);
  Element2D* part_a = drafting_edits2d().split_second;
  EXPECT_EQ(fwd->first->element, a);
  EXPECT_EQ(fwd->first->next->element, part_a);
  EXPECT_EQ(fwd->last->element, b);
  EXPECT_EQ(part_a->contour_count, 1);
  // A contour that reaches the line (sense +x) at its end: m from (30,10)
  // down to (30,0), then the line back to (20,0).
  Element2D* m = create_line(30, 10, 30, 0);
  // Its end, not its start, meets m at (30,0), so the contour runs through this line backwards.
  Element2D* l = create_line(20, 0, 30, 0);
  Contour2D* against = contour_of({m, l});
  ASSERT_EQ(against->first->element, m);
  ASSERT_EQ(split_element_at_point(l, 24, 0), 1);
  Element2D* part_l = drafting_edits2d().split_second;  // runs (24,0) -> (30,0)
  // The new part touches m at (30,0) and so must come before l, which now covers (20,0) to (24,0).
  // Inserting it after l would break the chain.
  EXPECT_EQ(against->first->next->element, part_l);
  EXPECT_EQ(against->last->element, l);
}

TEST_F(ElementSplitTest, FailedAllocationChangesNothing) {
  Element2D* a = create_line(0, 0, 10, 0);
  Element2D* b = create_line(10, 0, 10, 10);
  contour_of({a, b});
  // Putting a into a second contour makes the split update two member lists, so a failure part-way
  // could leave one contour changed and the other not.
  contour_of({a});
  const std::string before = state();
  bool done = false;
  for (int n = 1; n < 20 && !done; ++n) {
    const int64_t blocks = live_blocks2d();
    // Lets n - 1 allocations pass and fails the next. The loop moves the failure one step further
    // each round until the split needs fewer than n allocations and succeeds.
    plat::fault::fail_after(plat::fault::Point::allocation, n - 1);
    const int r = split_element_at_point(a, 5, 0);
    plat::fault::stop(plat::fault::Point::allocation);
    if (r == 1) {
      done = true;
      break;
    }
    ASSERT_EQ(r, -1) << n;
    // Shows that the -1 came from the injected failure and not from a refusal of the point.
    ASSERT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
    ASSERT_EQ(state(), before) << n;
    ASSERT_EQ(live_blocks2d(), blocks) << n;
    ASSERT_EQ(drafting_edits2d().split_second, nullptr);
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(d_->first_contour->first->next->element, drafting_edits2d().split_second);
  EXPECT_EQ(d_->last_contour->first->next->element, drafting_edits2d().split_second);
  EXPECT_EQ(drafting_edits2d().split_second->contour_count, 2);
}

TEST_F(ElementSplitTest, DropPartTowardKeepsThePartThatContinuesTheCorner) {
  Element2D* a = create_line(10, 0, -10, 0);  // runs toward -x through the corner at 0
  ASSERT_EQ(split_element_at_point(a, 0, 0), 1);
  Element2D* second = drafting_edits2d().split_second;  // (0,0) -> (-10,0)
  // A corner arc leaving (0,0) upward and to the right continues the first part.
  Element2D* r = create_line(0, 0, 0, 5);
  set_trim_mode(2);
  EXPECT_EQ(drop_piece_toward(r, 0, 0), nullptr);
  EXPECT_EQ(d_->first_element->next, second);  // trim mode 2 drops nothing
  set_trim_mode(1);
  // r leaves (0,0) upward, the first part leaves it toward +x (reversed at its end): d1.d2 = 0 >= 0.
  Element2D* kept = drop_piece_toward(r, 0, 0);
  // This is the tie: r stands at right angles to both parts, and a product of 0 already drops the
  // first. The element that was split is then the one that goes, so callers must carry on with the
  // returned pointer.
  EXPECT_EQ(kept, second);
  // Here a serves only as an address to compare; it must not be read after the drop.
  for (const Element2D* e = d_->first_element; e; e = e->next) EXPECT_NE(e, a) << "the first part was dropped";
}

TEST_F(ElementSplitTest, JunctionDirection) {
  Element2D* a = create_line(0, 0, 10, 0);
  Element2D* b = create_line(10, 0, 10, 10);
  Element2D* c = create_line(20, 20, 30, 30);
  Element2D* d = create_line(0, 0, -10, 0);
  // -1 stands for no common end. Otherwise the directions leaving the common end decide: for a and
  // b they are (-1,0) and (0,1), with product 0.
  EXPECT_EQ(junction_direction(a, c), -1);
  EXPECT_EQ(junction_direction(a, b), 0);  // both leave (10,0) at right angles
  EXPECT_EQ(junction_direction(a, d), 1);  // they leave (0,0) in opposite directions
}

TEST_F(ElementSplitTest, RebuildPutsTheCornerBetweenTheKeptParts) {
  // An open chain (0,10) -> (0,0) -> (10,0) with its corner cut off by a
  // chamfer from (0,2) to (2,0).
  Element2D* a = create_line(0, 10, 0, 0);
  Element2D* b = create_line(0, 0, 10, 0);
  Contour2D* c = contour_of({a, b});
  ASSERT_EQ(split_element_at_point(a, 0, 2), 1);
  Element2D* cut_a = drafting_edits2d().split_second;  // (0,2) -> (0,0)
  ASSERT_EQ(split_element_at_point(b, 2, 0), 1);
  Element2D* kept_b = drafting_edits2d().split_second;  // (2,0) -> (10,0)
  Element2D* chamfer = create_line(0, 2, 2, 0);
  set_trim_mode(2);
  rebuild_contour_around(c, 1, a, 1, kept_b, chamfer);
  // The two splits made four members: a, cut_a, b and kept_b. Trim mode 2 leaves them all in place
  // and the chamfer out.
  EXPECT_EQ(contour_member_count(c), 4);
  set_trim_mode(1);
  rebuild_contour_around(c, 1, a, 1, kept_b, chamfer);
  // Trim mode 1 takes out cut_a and b, the pieces between the kept parts, and puts the chamfer
  // there: 4 - 2 + 1 = 3.
  ASSERT_EQ(contour_member_count(c), 3);
  EXPECT_EQ(c->first->element, a);
  EXPECT_EQ(c->first->next->element, chamfer);
  EXPECT_EQ(c->last->element, kept_b);
  for (const Element2D* e = d_->first_element; e; e = e->next) {
    EXPECT_NE(e, cut_a);
    EXPECT_NE(e, b);
  }
}

TEST_F(ElementSplitTest, EveryContourHoldingBothPartsIsRebuiltAsANewOne) {
  Element2D* a = create_line(0, 10, 0, 0);
  Element2D* b = create_line(0, 0, 10, 0);
  contour_of({a, b});
  ASSERT_EQ(split_element_at_point(a, 0, 2), 1);
  ASSERT_EQ(split_element_at_point(b, 2, 0), 1);
  Element2D* kept_b = drafting_edits2d().split_second;
  Element2D* chamfer = create_line(0, 2, 2, 0);
  rebuild_contours_around(1, a, 1, kept_b, chamfer);
  ASSERT_NE(d_->first_contour, nullptr);
  // First and last being the same contour means just one is left. The rebuilt contour is a new
  // object, so pointers to the old one must not be used after the call.
  EXPECT_EQ(d_->first_contour, d_->last_contour) << "the old contour went";
  EXPECT_EQ(contour_member_count(d_->first_contour), 3);
  EXPECT_EQ(d_->first_contour->first->next->element, chamfer);
}

TEST_F(ElementSplitTest, CornerAtBothContourEndsKeepsEveryMember) {
  Element2D* a = create_line(0, 0, 10, 0);
  Element2D* b = create_line(10, 0, 10, 10);
  Contour2D* c = contour_of({a, b});
  Element2D* closing = create_line(10, 10, 0, 0);
  // The closing line joins the outer ends (10,10) and (0,0), while a and b already meet at (10,0).
  // It therefore belongs after b, and nothing between a and b may be dropped.
  rebuild_contour_around(c, 1, a, 1, b, closing);
  ASSERT_EQ(contour_member_count(c), 3);
  EXPECT_EQ(c->first->element, a);
  EXPECT_EQ(c->first->next->element, b);
  EXPECT_EQ(c->last->element, closing);
}

}  // namespace
