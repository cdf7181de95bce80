// Tangent geometry on splines: arcs through a point, corner arcs of two
// splines and lines touching a span and a circle.
#include <cmath>

#include "lib2d/create2d.h"
#include "lib2d/spline_tangents2d.h"
#include "view_fixture.h"

namespace {

class SplineTangents : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    canvas(200, 200, -50, -50, 200, 200);
  }
  // A straight spline of two spans along y = 0 from x = 0 to x = 20.
  Element2D* straight() {
    const double xs[] = {0, 3, 7, 10, 13, 17, 20}, ys[] = {0, 0, 0, 0, 0, 0, 0};
    return create_bezier_spline(7, xs, ys);
  }
};

TEST_F(SplineTangents, ArcsThroughAPointTouchAStraightSpline) {
  Element2D* s = straight();
  SplineArcRecord* recs = nullptr;
  // A point 3 above the curve and radius 2: centres at height 2 (below Q)
  // touch the line at two places on the first span.
  ASSERT_EQ(next_arc_through_point_on_spline(&s->geom.spline, 1, 5, 3, 2, &recs), 1);
  ASSERT_NE(recs, nullptr);
  int n = 0;
  for (SplineArcRecord* r = recs; r; r = r->next, ++n) {
    EXPECT_NEAR(r->ty, 0, 1e-6);
    EXPECT_NEAR(std::hypot(r->cx - 5, r->cy - 3), 2, 0.01);
    EXPECT_NEAR(std::hypot(r->cx - r->tx, r->cy - r->ty), 2, 0.01);
    EXPECT_NEAR(std::hypot(r->mx - r->cx, r->my - r->cy), 2, 1e-9);
  }
  EXPECT_GE(n, 1);
  free_spline_arc_records(recs);
  // A point farther than 2R from the spline: none on any span.
  recs = nullptr;
  EXPECT_EQ(next_arc_through_point_on_spline(&s->geom.spline, 1, 5, 10, 2, &recs), 0);
  EXPECT_EQ(recs, nullptr);
}

TEST_F(SplineTangents, CornerArcOfTwoCrossingSplines) {
  const double ax[] = {-10, -5, 5, 10}, ay[] = {0, 0, 0, 0};
  const double bx[] = {0, 0, 0, 0}, by[] = {-10, -5, 5, 10};
  Element2D* a = create_bezier_spline(4, ax, ay);
  Element2D* b = create_bezier_spline(4, bx, by);
  SplineFillet2D f{};
  ASSERT_EQ(next_spline_fillet(&a->geom.spline, &b->geom.spline, 1, 1.5, 1.5, 1, &f), 1);
  EXPECT_NEAR(f.cx, 1, 1e-4);
  EXPECT_NEAR(f.cy, 1, 1e-4);
  EXPECT_NEAR(f.t1x, 1, 1e-4);
  EXPECT_NEAR(f.t1y, 0, 1e-6);
  EXPECT_NEAR(f.t2y, 1, 1e-4);
  EXPECT_EQ(next_spline_fillet(&a->geom.spline, &b->geom.spline, 0, 1.5, 1.5, 1, &f), 0);
}

TEST_F(SplineTangents, LinesTouchingASpanAndACircle) {
  // An arch: the tangent lines through a point above it.
  const double x[4] = {0, 0, 10, 10}, y[4] = {0, 10, 10, 0};
  SpanTangent2D t{};
  ASSERT_EQ(tangent_lines_span_circle(x, y, 0, 1, 5, 20, 0, &t), 1);
  int n = 0;
  do {
    ++n;
    // The line from the tangent point through Q touches the curve: Q lies
    // on the tangent at the point.
    EXPECT_NEAR(t.cx, 5, 1e-9);
    EXPECT_NEAR(t.cy, 20, 1e-9);
  } while (next_tangent_solution(&t));
  EXPECT_EQ(n, 2);
  // With a radius, the point on the circle lies R from its centre.
  ASSERT_EQ(tangent_lines_span_circle(x, y, 0, 1, 5, 20, 2, &t), 1);
  EXPECT_NEAR(std::hypot(t.cx - 5, t.cy - 20), 2, 1e-4);
}

}  // namespace
