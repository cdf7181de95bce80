// Curves prepared for surface building: polylines rounded at their corners
// and splines re-parametrised into spans of equal length.
#include <gtest/gtest.h>

#include <vector>

#include "eval_fixture.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model_fixture.h"
#include "modelling/curve_as_spline.h"
#include "modelling/net_surface_command.h"

namespace zor::model::test {
namespace {

// Checks the control points that StripCollinear, ReparamSplineByLength and CurveAsSpline produce
// from small curves with known answers. Results are read as chains of cubic spans sharing their
// end points, so n spans have 3n + 1 points. The re-parametrisation switch and the tolerance are
// set through global calls, so SetUp fixes both before each test and a test that needs the switch
// off changes it itself.
class CurveAsSplineTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
    SetSplineReparamMode(1);
  }
  void TearDown() override {
    // The switch outlives the test object, so it is put back here even if a test returned early on
    // a failed assertion.
    SetSplineReparamMode(1);
    ModelTest::TearDown();
  }
};

std::vector<Point3d> points_of(Obj3D* e) {
  const CurveRecord* c = CurveOf(e);
  // An entity without a curve record gives an empty list, which then fails the size check in
  // expect_points.
  return c ? std::vector<Point3d>(c->points, c->points + c->count) : std::vector<Point3d>{};
}

void expect_points(const std::vector<Point3d>& got, const std::vector<Point3d>& want) {
  // Guards the indexing below. A failure leaves this helper but not the calling test, which
  // carries on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_LT(dist(got[i], want[i]), 1e-5) << "point " << i;
}

TEST_F(CurveAsSplineTest, PolylinesBecomeRoundedSplines) {
  // Inner control points of the straight run, at thirds of its length 0.95. The run stops 0.05
  // short of the vertex, equal to the tolerance set in SetUp. The rounding span's handles lie two
  // thirds of the way to the vertex: 0.95 + 2/3 * 0.05 = 0.98333.
  const double a = 1.0 / 3 * 0.95, b = 2.0 / 3 * 0.95;
  struct Case {
    const char* name;
    std::initializer_list<Point3d> polyline;
    std::vector<Point3d> spline;
  } cases[] = {
      {"a corner",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
       {{0, 0, 0},
        {a, 0, 0},
        {b, 0, 0},
        {0.95, 0, 0},
        {0.98333333, 0, 0},
        {1, 0.01666667, 0},
        {1, 0.05, 0},
        {1, 0.36666667, 0},
        {1, 0.68333333, 0},
        {1, 1, 0}}},
      {"two points", {{0, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"points on the straight run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"a repeated point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* poly = make_polyline(c.polyline);
    Obj3D* s = StripCollinear(poly);
    ASSERT_NE(s, nullptr);
    // The whole type word is compared, unmasked, so a stray flag bit fails too.
    EXPECT_EQ(s->type, uint32_t(kTypeSpline));
    expect_points(points_of(s), c.spline);
    EXPECT_EQ(CurveOf(poly)->count, int(c.polyline.size()));  // the polyline stays
  }
}

TEST_F(CurveAsSplineTest, AReversalStaysACornerAndNearlyStraightPointsAreRounded) {
  Obj3D* s = StripCollinear(make_polyline({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CurveOf(s)->count, 10);
  Obj3D* near = StripCollinear(make_polyline({{0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}}));
  ASSERT_NE(near, nullptr);
  // Ten points are three spans: a vertex 1e-9 off the line is still rounded, while the exactly
  // straight run in the test above collapses to one span.
  EXPECT_EQ(CurveOf(near)->count, 10);
  // Not a line or polyline: nothing.
  EXPECT_EQ(StripCollinear(make_spline(straight_points({0, 0, 0}, {1, 0, 0}))), nullptr);
}

TEST_F(CurveAsSplineTest, SplinesGetSpansOfEqualLength) {
  // The expected counts follow total length over shortest span: 100 / 1 gives 101 and 1000 / 1
  // stops at 256, while a ratio of 1 gives 16. The zero-length span does not count as the
  // shortest, or the last case would not stay at 16.
  struct Case {
    const char* name;
    std::vector<Point3d> spline;
    int spans;
  } cases[] = {
      {"one span", straight_points({0, 0, 0}, {8, 0, 0}), 16},
      {"shortest span a hundredth", {{0, 0, 0}, {33, 0, 0}, {66, 0, 0}, {99, 0, 0}, {99, 1 / 3.0, 0}, {99, 2 / 3.0, 0}, {99, 1, 0}}, 101},
      {"shortest span a thousandth",
       {{0, 0, 0}, {333, 0, 0}, {666, 0, 0}, {999, 0, 0}, {999, 1 / 3.0, 0}, {999, 2 / 3.0, 0}, {999, 1, 0}},
       256},
      {"a degenerate first span", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* s = ReparamSplineByLength(make_spline(c.spline));
    ASSERT_NE(s, nullptr);
    const CurveRecord* r = CurveOf(s);
    ASSERT_EQ(r->count, 3 * c.spans + 1);
    EXPECT_LT(dist(r->points[0], c.spline.front()), 1e-12);
    EXPECT_LT(dist(r->points[r->count - 1], c.spline.back()), 1e-12);
    const double total = curve_arc_length(r, c.spans);
    // Each difference is the length of span k. For the 8 long line in 16 spans that is 0.5, with
    // 0.008 allowed.
    for (int k = 1; k <= c.spans; ++k)
      EXPECT_NEAR(curve_arc_length(r, k) - curve_arc_length(r, k - 1), total / c.spans, total * 1e-3) << k;
  }
}

TEST_F(CurveAsSplineTest, SwitchOffOrAllDegenerateGivesAnExactCopy) {
  const std::vector<Point3d> wave = {{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 1}};
  SetSplineReparamMode(0);
  {
    SCOPED_TRACE("switch off");
    // With the switch on, this single span would come back as 16 spans, 49 points, so the size
    // check alone tells a copy from a re-parametrised curve.
    expect_points(points_of(ReparamSplineByLength(make_spline(wave))), wave);
    expect_points(points_of(CurveAsSpline(make_spline(wave))), wave);
  }
  SetSplineReparamMode(1);
  SCOPED_TRACE("a point");
  // Four coincident points have no length to divide, so the copy is expected although the switch
  // is on.
  const std::vector<Point3d> dot(4, Point3d{1, 1, 1});
  expect_points(points_of(ReparamSplineByLength(make_spline(dot))), dot);
}

TEST_F(CurveAsSplineTest, CurveAsSplineRoundsLongPolylinesAfterAMessage) {
  clear_errors();
  Obj3D* line = make_polyline({{0, 0, 0}, {3, 0, 0}});
  // Retagged by hand so that the same two points arrive as a line.
  line->type = kTypeLine;
  // Four points although the switch is on: the spline made from a line is not re-parametrised.
  expect_points(points_of(CurveAsSpline(line)), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(error_count(), 0);
  Obj3D* s = CurveAsSpline(make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CurveOf(s)->count, 10);
  EXPECT_EQ(last_error(), 318);
}

}  // namespace
}  // namespace zor::model::test
