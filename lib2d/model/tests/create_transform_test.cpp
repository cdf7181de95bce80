// Creation of objects from coordinates, the current transform, copies
// through it and rounding.
#include "platform/fault_injection.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/transform2d.h"

namespace {

constexpr double kPi = 3.141592653589793;

class CreateTransform : public DetailTest {
 protected:
  // The current transform belongs to the session, not to a detail, so it is cleared here instead
  // of being left for whatever runs next.
  void TearDown() override {
    set_transform_none();
    DetailTest::TearDown();
  }
  // Follows the current detail's own chain of elements from its first one.
  static int count_elements() {
    int n = 0;
    for (Element2D* e = current_detail()->first_element; e; e = e->next) ++n;
    return n;
  }
};

// A gap of 0.005 is refused with the error at tolerance 0.01 and accepted at 1e-6. At 1.1e-6 a gap
// of 1e-7 is still refused, but silently.
TEST_F(CreateTransform, CoincidingLineEndsGiveError708OnlyAboveTheQuietTolerance) {
  struct Case {
    double tolerance, x2;
    bool made;
    bool error;
  } cases[] = {{0.01, 0.005, false, true}, {1e-6, 0.005, true, false}, {1.1e-6, 1e-7, false, false}};
  for (const Case& c : cases) {
    // Clears what the previous case showed, so that error_was_shown speaks only for this one.
    plat::ui::reset();
    set_Zor_epsilon_2d(c.tolerance);
    Element2D* e = create_line(0, 0, c.x2, 0);
    EXPECT_EQ(e != nullptr, c.made) << c.tolerance;
    EXPECT_EQ(error_was_shown(708), c.error) << c.tolerance;
  }
  // The no-draw form says nothing.
  plat::ui::reset();
  set_Zor_epsilon_2d(0.01);
  EXPECT_EQ(create_line_nodraw(0, 0, 0.005, 0), nullptr);
  EXPECT_EQ(ZorCreLin2D(0, 0, 0.005, 0), nullptr);
  EXPECT_FALSE(error_was_shown(708));
}

TEST_F(CreateTransform, ArcsOfCollinearPointsBecomeLines) {
  // The three points lie on the x axis, so a line from the first to the last is expected in place
  // of an arc, whatever centre and radius are passed.
  Element2D* e = create_arc(0, 0, 5, 0, 10, 0, 5, 100, 100);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, kElemLine);
  EXPECT_EQ(e->end->x, 10);
  // The radius is passed as -10 and is expected back as 10.
  Element2D* a = create_arc_nodraw(10, 0, 0, 10, -10, 0, 0, 0, -10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, kElemArc);
  EXPECT_EQ(a->geom.arc.r, 10);
  // The first two points are only 0.001 apart; this must give no element and show the error.
  EXPECT_EQ(create_arc(0, 0, 0.001, 0, 10, 0, 0, 0, 1), nullptr);
  EXPECT_TRUE(error_was_shown(708));
}

// Neighbouring nodes share a span of three steps in the polygon, so n points give (n - 1) / 3 + 1
// nodes: 7 give 3, and 10 give 4.
TEST_F(CreateTransform, SplinesFromControlPolygonsGetOneNodePerThreePoints) {
  struct Case {
    int n, nodes;
  } cases[] = {{7, 3}, {4, 2}, {10, 4}};
  for (const Case& c : cases) {
    double xs[10], ys[10];
    // Each x equals its index, so the checks below can tell which control point ended up where:
    // the first node's outgoing one is point 1 and the last node's incoming one is point n - 2.
    for (int i = 0; i < c.n; ++i) xs[i] = i, ys[i] = i % 2;
    Element2D* e = create_spline_nodraw(c.n, xs, ys);
    ASSERT_NE(e, nullptr);
    const SplineData2D& s = e->geom.spline;
    EXPECT_EQ(s.node_count, c.nodes);
    EXPECT_EQ(s.first_param, 0);
    // The parameter grows by one from node to node, so it ends at the node count less one.
    EXPECT_EQ(s.last_param, c.nodes - 1);
    int counted = 0;
    const SplineNode2D* last = nullptr;
    // Walks the list itself, so a node_count that disagrees with the linked nodes would be
    // noticed.
    for (const SplineNode2D* k = s.nodes; k; k = k->next, ++counted) last = k;
    EXPECT_EQ(counted, c.nodes);
    EXPECT_EQ(last->x, c.n - 1);
    EXPECT_EQ(s.nodes->out_x, 1);
    EXPECT_EQ(last->in_x, c.n - 2);
  }
  // The control points of a straight piece lie at its thirds: 1 and 2 between 0 and 3.
  Element2D* straight = create_straight_spline(0, 0, 3, 0);
  ASSERT_NE(straight, nullptr);
  EXPECT_DOUBLE_EQ(straight->geom.spline.nodes->out_x, 1);
  EXPECT_DOUBLE_EQ(straight->geom.spline.nodes->next->in_x, 2);
}

TEST_F(CreateTransform, ASplineThatCannotBeMadeLeavesNothingBehind) {
  const double xs[7] = {0, 1, 2, 3, 4, 5, 6}, ys[7] = {0, 1, 0, 1, 0, 1, 0};
  // The count of live blocks before the first attempt is the mark that every later count must
  // return to.
  const int64_t blocks = live_blocks2d();
  for (int n = 1; n < 8; ++n) {
    // Each round raises the count given to the injected failure, so another stage of the
    // construction is cut off, until a spline gets made.
    plat::fault::fail_after(plat::fault::Point::allocation, n - 1);
    Element2D* e = create_spline_nodraw(7, xs, ys);
    // Injection stops before the checks and the deletion, so that they run under normal
    // conditions.
    plat::fault::stop(plat::fault::Point::allocation);
    if (e) {
      // The finished spline is deleted too, which lets the last comparison hold on this path as
      // well.
      delete_element(e);
      break;
    }
    EXPECT_EQ(live_blocks2d(), blocks) << n;
  }
  EXPECT_EQ(live_blocks2d(), blocks);
}

TEST_F(CreateTransform, PointsFollowEachKindOfTransform) {
  // The setters are lambdas without captures, which convert to plain function pointers. Each runs
  // just before its point is transformed, because there is only one current transform. The second
  // rotation starts 1e-7 from the centre, below the smallest radius that is turned, so the point
  // must stay; a quarter turn would miss by far more than the 1e-12 allowed.
  struct Case {
    void (*set)();
    double x, y, ex, ey;
  } cases[] = {
      {[] { set_transform_rotate(0, 0, kPi / 2); }, 1, 0, 0, 1},
      {[] { set_transform_rotate(0, 0, kPi / 2); }, 1e-7, 0, 1e-7, 0},
      {[] { set_transform_mirror(0, 0, 1, 0); }, 1, 1, 1, -1},
      {[] { set_transform_move(2, 3); }, 1, 1, 3, 4},
      {[] { set_transform_scale(1, 1, 2); }, 2, 3, 3, 5},
      {[] { set_transform_stretch(0, 0, 1, 0, 3); }, 5, 2, 5, 6},
  };
  for (const Case& c : cases) {
    c.set();
    // transform_point works in place, so the case's own values are kept for the failure message.
    double x = c.x, y = c.y;
    transform_point(&x, &y);
    EXPECT_NEAR(x, c.ex, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.ey, 1e-12) << c.x << "," << c.y;
  }
}

// Mirroring in the x axis turns 30 degrees into -30, wrapped to 330. Layout 1 shows the flip as a
// negative height, and the slant changes sign.
TEST_F(CreateTransform, MirroringATextTurnsItsAngleAndSlant) {
  Text2D t{};
  t.layout = 1;
  t.angle = 30;
  t.slant = 15;
  t.height = 5;
  t.x = 2, t.y = 3;
  set_transform_mirror(0, 0, 1, 0);
  transform_text_block(&t);
  EXPECT_NEAR(t.angle, 330, 1e-9);
  EXPECT_EQ(t.slant, -15);
  EXPECT_EQ(t.height, -5);
  EXPECT_EQ(t.y, -3);
  // Half a turn more makes 330 + 180 = 510, which is brought back to 150.
  set_transform_rotate(0, 0, kPi);
  transform_text_block(&t);
  EXPECT_NEAR(t.angle, 150, 1e-9);
}

TEST_F(CreateTransform, RoundingGoesToTheNearestTenthOfTheStep) {
  struct Case {
    double x, step, expected;
  } cases[] = {{7.25, 10, 7}, {7.5, 10, 8}, {0.1234, 0.01, 0.123}, {-0.26, 1, -0.3}};
  for (const Case& c : cases) EXPECT_NEAR(round_to_step(c.x, c.step), c.expected, 1e-12) << c.x;
  // With tolerance 0.01 the unit is 0.001, so 45.5 degrees passes the rounding unchanged and its
  // half degree gives 30 minutes.
  set_Zor_epsilon_2d(0.01);
  EXPECT_NEAR(round_to_tolerance(0.1234), 0.123, 1e-12);
  double d, m, s;
  split_degrees(45.5, &d, &m, &s);
  EXPECT_EQ(d, 45);
  EXPECT_EQ(m, 30);
  // Above a tolerance of 1 only whole degrees are kept, so the minutes must be zero.
  set_Zor_epsilon_2d(2);
  split_degrees(45.5, &d, &m, &s);
  EXPECT_EQ(m, 0);
}

// A negative scale throws the centre to the other side but must leave the radius positive. A
// stretch does not keep a circle round, so the copy is a spline; it starts at (15, 0), on the
// stretch line, where points do not move.
TEST_F(CreateTransform, CopyingACircleMakesTheTransformedCircle) {
  Element2D* c = create_circle_nodraw(10, 0, 5);
  struct Case {
    void (*set)();
    double cx, cy, r;
    int type;
  } cases[] = {
      {[] { set_transform_move(1, 2); }, 11, 2, 5, kElemCircle},
      {[] { set_transform_scale(0, 0, 2); }, 20, 0, 10, kElemCircle},
      {[] { set_transform_scale(0, 0, -2); }, -20, 0, 10, kElemCircle},
      {[] { set_transform_mirror(0, 0, 0, 1); }, -10, 0, 5, kElemCircle},
      {[] { set_transform_stretch(0, 0, 1, 0, 2); }, 15, 0, 0, kElemSpline},
  };
  for (const Case& k : cases) {
    k.set();
    Element2D* copy = copy_element_transformed(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, k.type);
    EXPECT_NEAR(copy->start->x, k.cx, 1e-9);
    EXPECT_NEAR(copy->start->y, k.cy, 1e-9);
    // The spline case has no radius to compare; its zero in the table is only a filler.
    if (k.type == kElemCircle) {
      EXPECT_NEAR(copy->geom.radius, k.r, 1e-9);
    }
  }
  // The source and its five copies are all in the detail's chain.
  EXPECT_EQ(count_elements(), 6);
}

TEST_F(CreateTransform, CopiedArcsLinesAndSplinesGoThroughTheTransform) {
  Element2D* arc = create_arc_nodraw(10, 0, 0, 10, -10, 0, 0, 0, 10);
  // Doubling about the origin takes the radius from 10 to 20 and the arc's inner point from y = 10
  // to y = 20.
  set_transform_scale(0, 0, 2);
  Element2D* big = copy_element_transformed(arc);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->type, kElemArc);
  EXPECT_NEAR(big->geom.arc.r, 20, 1e-9);
  EXPECT_NEAR(big->geom.arc.inner_y, 20, 1e-9);
  set_transform_stretch(0, 0, 1, 0, 0.5);
  Element2D* oval = copy_element_transformed(arc);
  ASSERT_NE(oval, nullptr);
  EXPECT_EQ(oval->type, kElemSpline);
  // A spline made from an arc must keep the same rule between parameters and nodes as one made
  // from a polygon.
  EXPECT_EQ(oval->geom.spline.last_param, oval->geom.spline.node_count - 1);
  const double xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 1, 0};
  Element2D* s = create_spline_nodraw(4, xs, ys);
  set_transform_move(10, 0);
  Element2D* moved = copy_element_transformed(s);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->geom.spline.nodes->out_x, 11);
  EXPECT_EQ(moved->geom.spline.nodes->in_x, 0) << "the first node has no incoming control point";
  // The copy needs nodes of its own; shared ones would tie the two splines together.
  EXPECT_NE(moved->geom.spline.nodes, s->geom.spline.nodes);
}

TEST_F(CreateTransform, ScaledContourCopiesScaleTheirRectangleRecord) {
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, create_line_nodraw(0, 0, 4, 0)));
  ASSERT_TRUE(add_contour_element(c, create_line_nodraw(4, 0, 4, 2)));
  // The first two values are the sides, 4 by 2, matching the lines above; doubling must give 8 by
  // 4.
  const double d[7] = {4, 2, 0, 0, 0, 0, 0};
  attach_record(&c->record, new_primitive(3, 0, 0, d));
  set_transform_scale(0, 0, 2);
  Contour2D* copy = copy_contour(c);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->record, nullptr);
  EXPECT_EQ(copy->record->d[0], 8);
  EXPECT_EQ(copy->record->d[1], 4);
  EXPECT_EQ(contour_member_count(copy), 2);
  // A stretch has no counterpart in the record's values, so no record is copied.
  set_transform_stretch(0, 0, 1, 0, 2);
  EXPECT_EQ(copy_primitive_record(c->record), nullptr);
}

TEST_F(CreateTransform, ScaledAndMirroredDimensionCopiesTransformTheirGeometry) {
  const Point2D g[5] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {5, 5}};
  const int32_t style[3] = {0, 0, 0};
  Dimension2D* d = new_dimension(kDimAligned, g, style);
  d->text.string = dup_text2d("10", 2);
  d->text.height = 3;
  set_transform_scale(0, 0, 2);
  // Points and text go through the same transform: x goes from 10 to 20 and the text height from 3
  // to 6.
  Dimension2D* scaled = copy_dimension(d);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->pts[1].x, 20);
  EXPECT_EQ(scaled->text.height, 6);
  EXPECT_STREQ(scaled->text.string, "10");
  // Equal text at a different address shows that the string was duplicated.
  EXPECT_NE(scaled->text.string, d->text.string);
  set_transform_mirror(0, 0, 1, 0);
  Dimension2D* mirrored = copy_dimension(d);
  ASSERT_NE(mirrored, nullptr);
  // The copy is taken from the untouched source, so y is -5 and not -10.
  EXPECT_EQ(mirrored->pts[2].y, -5);
}

TEST_F(CreateTransform, TextCopiesOwnTheirStrings) {
  Text2D block{};
  block.layout = 1;
  block.string = dup_text2d("AB", 2);
  block.per_char = static_cast<signed char*>(alloc2d(3));
  block.height = block.width = 5;
  Text2D* t = new_text(&block);
  set_transform_move(5, 0);
  Text2D* copy = copy_text(t);
  ASSERT_NE(copy, nullptr);
  // Both the string and the per-character data must be separate blocks, since each text owns its
  // own.
  EXPECT_NE(copy->string, t->string);
  EXPECT_NE(copy->per_char, t->per_char);
  EXPECT_EQ(copy->x, 5);
}

}  // namespace

namespace {

TEST_F(CreateTransform, ColourKeepingContourCopiesRunAsTheSourceDoes) {
  Element2D* a = create_line_nodraw(0, 0, 10, 0);
  Element2D* b = create_line_nodraw(10, 0, 10, 10);
  Element2D* c = create_line_nodraw(10, 10, 0, 0);
  // Three different colours let the checks recognise each member's copy.
  a->colour = 3, b->colour = 4, c->colour = 5;
  Contour2D* src = new_contour();
  for (Element2D* e : {a, b, c}) ASSERT_TRUE(add_contour_element(src, e));
  src->level = 7;
  src->colour = 9;
  const double d[7] = {1, 2, 0, 0, 0, 0, 0};
  attach_record(&src->record, new_primitive(3, 0, 0, d));
  // A scale is set on purpose: the copy below must come out at the source's size, so the call
  // cannot be using it.
  set_transform_scale(0, 0, 5);
  Element2D* copy_of_c = nullptr;
  ObjectRef2D r = copy_contour_map_elements(src, b, c, &copy_of_c);
  // The call leaves a move as the current transform in place of the scale, so callers cannot count
  // on their own transform surviving it.
  EXPECT_EQ(get_transform_kind(), kTransformMove);
  auto* copy = static_cast<Contour2D*>(r.object);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->level, 7);
  EXPECT_EQ(copy->colour, 9);
  // The level and colour are carried over, but the attached record is not.
  EXPECT_EQ(copy->record, nullptr);
  EXPECT_EQ(contour_member_count(copy), 3);
  // The copy of b comes back as the sub-object, and the copy of c through the last argument.
  auto* mb = static_cast<Element2D*>(r.sub_object);
  ASSERT_NE(mb, nullptr);
  EXPECT_EQ(mb->colour, 4);
  EXPECT_EQ(mb->start->x, 10);
  ASSERT_NE(copy_of_c, nullptr);
  EXPECT_EQ(copy_of_c->colour, 5);
  // The same start point and first colour show that the copy runs in the source's direction from
  // the same member.
  EXPECT_EQ(copy->start->x, src->start->x);
  EXPECT_EQ(copy->start->y, src->start->y);
  EXPECT_EQ(static_cast<Element2D*>(copy->first->element)->colour,
            static_cast<Element2D*>(src->first->element)->colour);
  // A member of another contour is found in none.
  Element2D* other = create_line_nodraw(50, 50, 60, 60);
  // The contour is copied even so; only the sub-object stays null.
  ObjectRef2D none = copy_contour_find_element(src, other);
  EXPECT_NE(none.object, nullptr);
  EXPECT_EQ(none.sub_object, nullptr);
  EXPECT_NE(copy_contour_transformed(src), nullptr);
}

}  // namespace
