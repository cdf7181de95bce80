// Points equally spaced along curves, and the point asked for the APT
// program library.
#include "modelling/curve_equal_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "model/curve_eval.h"
#include "model/vec3.h"

namespace {

using namespace zor::model;
using modelling_test::CommandTest;
using zor::model::test::make_polyline;
using zor::model::test::make_spline;

class CurveEqualPointsTest : public CommandTest {};

TEST_F(CurveEqualPointsTest, Params) {
  struct Case {
    const char* name;
    Obj3D* (*make)();
    int n;
    // The polyline case has chords 1 and 3, so five points lie 1 apart. Length 1 falls on the
    // vertex, parameter 0.5, and length 2 is a third of the way along the second chord, 0.5 + 0.5
    // / 3. Each chord takes half of the parameter range although their lengths differ.
    std::vector<double> expected;  // empty: equal arc lengths checked
  } cases[] = {
      {"n = 2 on a polyline", [] { return make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}); }, 2, {0, 1}},
      {"a polyline by its chords", [] { return make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}); }, 5,
       {0, 0.5, 0.5 + 0.5 / 3, 0.5 + 1.0 / 3, 1}},
      {"n = 2 on a spline", [] { return make_spline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}); }, 2, {0, 1}},
      {"one Bezier span", [] { return make_spline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}); }, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = c.make();
    std::vector<double> t(c.n);
    ASSERT_EQ(CurveEqualParams(e, c.n, t.data()), 1);
    if (!c.expected.empty()) {
      for (int i = 0; i < c.n; ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-12);
      continue;
    }
    const CurveRecord* r = CurveOf(e);
    // The length up to parameter 1 is the whole curve. Point i should then lie at i * L / (n - 1),
    // which for n = 6 means steps of a fifth of L.
    const double L = curve_arc_length(r, 1);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_GE(t[i], 0);
      EXPECT_LE(t[i], 1);
      // The length walk steps with the fixed tolerance 0.02: within 3%.
      EXPECT_NEAR(curve_arc_length(r, t[i]), i * L / (c.n - 1), 0.03 * L);
      if (i > 0) {
        EXPECT_GT(t[i], t[i - 1]);
      }
    }
  }
}

// The total length is 8, so three points lie 4 apart and the middle one falls exactly on the
// corner (4, 0, 0). A null curve must give 0.
TEST_F(CurveEqualPointsTest, Points) {
  Obj3D* e = make_polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  double x[3], y[3], z[3];
  ASSERT_EQ(CurveEqualPoints(e, 3, x, y, z), 1);
  EXPECT_NEAR(x[1], 4, 1e-12);
  EXPECT_NEAR(y[1], 0, 1e-12);
  EXPECT_NEAR(y[2], 4, 1e-12);
  EXPECT_EQ(CurveEqualPoints(nullptr, 3, x, y, z), 0);
}

// The point is asked again when the person answers No; Esc gives Esc.
TEST_F(CurveEqualPointsTest, KnotIsConfirmed) {
  // Clicks and answers are queued before the call, which takes them in order: (10, 20) is refused
  // by 0, then (30, 40) is accepted by 1. An answer too few or too many would shift what the next
  // call reads.
  click(10, 20), input(0), click(30, 40), input(1);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(zor_get_knot_3d(144, &x, &y, &z), 1);
  EXPECT_DOUBLE_EQ(x, 30);
  EXPECT_DOUBLE_EQ(y, 40);
  input(-1);
  EXPECT_EQ(zor_get_knot_3d(144, &x, &y, &z), -1);
}

}  // namespace
