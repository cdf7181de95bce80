// Contour to spline, spline to lines and arcs, spline ranges.
#include <cmath>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/spline_conversion.h"
#include "lib2d/settings2d.h"
#include "platform/fault_injection.h"

namespace {

// Static helpers build a contour from elements and evaluate a spline, so the tests can compare
// geometry at a parameter and not just node counts.
class SplineConversionTest : public DetailTest {
 protected:
  static Contour2D* Contour(std::vector<Element2D*> members) {
    Contour2D* c = new_contour();
    for (Element2D* e : members) add_contour_element(c, e);
    return c;
  }
  // Walks the list itself, so that the stored node_count can be checked against the nodes that are
  // really linked.
  static int Nodes(const SplineData2D& s) {
    int n = 0;
    for (const SplineNode2D* p = s.nodes; p; p = p->next) ++n;
    return n;
  }
  // The spline's value at parameter t.
  static void Value(const SplineData2D& s, double t, double* x, double* y) {
    // Neighbouring segments share an end point, so n nodes give 3 * (n - 1) + 1 Bezier points and
    // the highest index read is 3n - 3.
    std::vector<double> xs(3 * s.node_count), ys(3 * s.node_count);
    GetSplineBezierPoints(s, xs.data(), ys.data(), 0);
    int k = static_cast<int>(std::floor(t));
    // The last parameter has no segment of its own. With four nodes t = 3 gives k = 3, which is
    // set back to 2, so u becomes 1, the end of the last segment. At least two nodes are needed.
    if (k >= s.node_count - 1) k = s.node_count - 2;
    const double u = t - k, d = 0;
    (void)d;
    // The derivative is an output the function asks for; only the value is used here.
    double dummy;
    *x = bezier_value_deriv(u, xs[3 * k], xs[3 * k + 1], xs[3 * k + 2], xs[3 * k + 3], &dummy);
    *y = bezier_value_deriv(u, ys[3 * k], ys[3 * k + 1], ys[3 * k + 2], ys[3 * k + 3], &dummy);
  }
};

TEST_F(SplineConversionTest, ContoursBecomeSplinesNodeForSegment) {
  // Three lines, the middle one stored backwards.
  Contour2D* lines = Contour({create_line_nodraw(0, 0, 10, 0), create_line_nodraw(10, 10, 10, 0),
                              create_line_nodraw(10, 10, 0, 10)});
  Element2D* s = zor2d::ContourToSpline(lines);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, kElemSpline);
  // Three segments need four nodes, and each segment takes one unit of the parameter, from 0 to 3.
  EXPECT_EQ(s->geom.spline.node_count, 4);
  EXPECT_EQ(Nodes(s->geom.spline), 4);
  EXPECT_EQ(s->geom.spline.first_param, 0);
  EXPECT_EQ(s->geom.spline.last_param, 3);
  double x, y;
  // Parameter 1.5 is the middle of the second segment, the one stored backwards, which runs from
  // (10, 0) up to (10, 10).
  Value(s->geom.spline, 1.5, &x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  Value(s->geom.spline, 3, &x, &y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 10, 1e-9);
  EXPECT_EQ(s->start->x, 0);
  EXPECT_EQ(s->end->y, 10);
  // A half circle of radius 5: six 30-degree segments.
  Contour2D* half = Contour({create_arc_nodraw(5, 0, 0, 5, -5, 0, 0, 0, 5)});
  Element2D* h = zor2d::ContourToSpline(half);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->geom.spline.node_count, 7);
  // Parameter 3 is the joint after three of the six segments, 90 degrees along the arc, so the
  // point is its top.
  Value(h->geom.spline, 3, &x, &y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  // Only a circle: a spline without nodes.
  Contour2D* marks = Contour({create_circle_nodraw(1, 1, 2)});
  Element2D* m = zor2d::ContourToSpline(marks);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->geom.spline.node_count, 0);
}

TEST_F(SplineConversionTest, ABackwardsSplineMemberIsLeftAsItWas) {
  const double xs[] = {10, 10, 0, 0}, ys[] = {0, 5, 5, 10};
  Element2D* spl = create_spline_nodraw(4, xs, ys);  // from (10, 0) to (0, 10)
  ASSERT_NE(spl, nullptr);
  Contour2D* c = Contour({create_line_nodraw(0, 0, 0, 10), spl});  // reaches it at (0, 10)
  // The head pointer and its x are both kept: relinking the list in place would change the first,
  // swapping values inside the nodes the second.
  const SplineNode2D* firstNode = spl->geom.spline.nodes;
  const double fx = firstNode->x;
  Element2D* s = zor2d::ContourToSpline(c);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(spl->geom.spline.nodes, firstNode);
  EXPECT_EQ(spl->geom.spline.nodes->x, fx);
  double x, y;
  // The result ends where the member starts, at (10, 0), which shows that it was followed in
  // reverse.
  Value(s->geom.spline, s->geom.spline.last_param, &x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
}

TEST_F(SplineConversionTest, RangeOfASplineAppendsItsSegmentsExactly) {
  const double xs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ys[] = {0, 2, 2, 0, -2, -2, 0, 2, 2, 0};
  // Ten Bezier points are 3 * 3 + 1, three segments between four nodes.
  Element2D* src = create_spline_nodraw(10, xs, ys);  // four nodes
  ASSERT_NE(src, nullptr);
  // The copy shares its node list with src and differs only in the parameter limits, so it must
  // not be freed separately.
  SplineData2D range = src->geom.spline;
  // From 0.5 to 2.25 the range covers half of the first segment, the whole second and a quarter of
  // the third: three segments, four nodes.
  range.first_param = 0.5;
  range.last_param = 2.25;
  SplineData2D target{};
  ASSERT_EQ(zor2d::AppendSplineRange(&target, range), 0);
  EXPECT_EQ(target.node_count, 4);
  EXPECT_EQ(target.last_param, 3);
  for (double t : {0.0, 0.5, 1.0, 1.7, 2.0, 3.0}) {
    // Each piece is stretched to one unit in the target, so t is mapped back to the source: 0.5
    // becomes 0.75, 1.7 stays, and 3 becomes 2.25.
    const double st = t < 1 ? 0.5 + t * 0.5 : (t < 2 ? t : 2 + (t - 2) * 0.25);
    double ax, ay, bx, by;
    Value(target, t, &ax, &ay);
    Value(src->geom.spline, st, &bx, &by);
    EXPECT_NEAR(ax, bx, 1e-12) << t;
    EXPECT_NEAR(ay, by, 1e-12) << t;
  }
  free_spline_nodes(target.nodes);
}

// Memory that runs out anywhere stops the conversion with no result and
// leaves nothing behind.
TEST_F(SplineConversionTest, OutOfMemoryGivesNoSplineAndLeavesNothing) {
  Contour2D* c = Contour({create_line_nodraw(0, 0, 10, 0), create_arc_nodraw(10, 0, 15, 5, 10, 10, 10, 5, 5)});
  // Counted once the contour exists, so the comparison covers just what the conversion allocates.
  const int64_t blocks = live_blocks2d();
  Element2D* made = nullptr;
  // The failure moves one allocation further each round until a conversion gets through. The limit
  // of 40 ends the loop if none does.
  for (int n = 1; n < 40 && !made; ++n) {
    plat::fault::fail_after(plat::fault::Point::allocation, n - 1);
    made = zor2d::ContourToSpline(c);
    // Switched off before the checks, so that their own allocations do not fail.
    plat::fault::stop(plat::fault::Point::allocation);
    if (!made) {
      EXPECT_EQ(live_blocks2d(), blocks) << n;
    }
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->geom.spline.node_count, 8);  // one line segment and six of the half circle
}

TEST_F(SplineConversionTest, SplinesBecomeLinesAndArcs) {
  Contour2D* half = Contour({create_arc_nodraw(5, 0, 0, 5, -5, 0, 0, 0, 5)});
  Element2D* s = zor2d::ContourToSpline(half);
  ASSERT_NE(s, nullptr);
  // Read before the conversion to show that the global tolerance is unchanged afterwards; it also
  // bounds the distance check below.
  const double tol = get_Zor_epsilon_2d();
  Contour2D* back = zor2d::SplineToArcContour(s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(get_Zor_epsilon_2d(), tol);
  ASSERT_GE(contour_member_count(back), 1);
  EXPECT_NEAR(back->start->x, 5, 1e-6);
  EXPECT_NEAR(back->end->x, -5, 1e-6);
  for (ContourLink* l = back->first; l; l = l->next) {
    EXPECT_NEAR(std::hypot(l->element->end->x, l->element->end->y), 5, tol);
  }
  // An element that is no spline gives null, whereas a spline with an empty parameter range gives
  // a contour without members.
  EXPECT_EQ(zor2d::SplineToArcContour(create_line_nodraw(0, 0, 1, 1)), nullptr);
  s->geom.spline.last_param = s->geom.spline.first_param;
  Contour2D* none = zor2d::SplineToArcContour(s);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(contour_member_count(none), 0);
}

// A conversion whose approximation fails leaves nothing in the drawing (a
// tolerance of 0 is refused by the approximation).
TEST_F(SplineConversionTest, AFailedConversionLeavesNoContour) {
  Contour2D* half = Contour({create_arc_nodraw(5, 0, 0, 5, -5, 0, 0, 0, 5)});
  Element2D* s = zor2d::ContourToSpline(half);
  ASSERT_NE(s, nullptr);
  // Taken after the input was built, so a contour left behind by the failed conversion would show
  // up as a new last one.
  Contour2D* before = last_contour();
  {
    // The block ends the scope object's life right after the one call that needs the zero
    // tolerance.
    ToleranceScope2D refused(0);
    EXPECT_EQ(zor2d::SplineToArcContour(s), nullptr);
  }
  EXPECT_EQ(last_contour(), before);
}

}  // namespace
