// Borders of the smooth pieces of model surfaces, kind by kind.
#include "modelling/nextdisc.h"

#include <gtest/gtest.h>

#include "kernel/nurbsurf.h"
#include "model/spline_surface.h"

namespace {

// The borders sit at whole numbers plus the end of the range. A query that falls on a border looks
// past it: from 2.0 the next is 3.0 and the previous 1.0, while 2.5 steps back to 2.0.
TEST(Discontinuities, IntegerRule) {
  SurfaceData s{};
  s.kind = kSurfBezierGrid;
  s.u_range = 3;
  s.v_range = 2.5;
  EXPECT_EQ(NextDiscontinuityU(&s, 2.0), 3.0);
  EXPECT_EQ(NextDiscontinuityV(&s, 2.0), 2.5);  // capped at the range end
  EXPECT_EQ(PrevDiscontinuityU(&s, 2.0), 1.0);
  EXPECT_EQ(PrevDiscontinuityU(&s, 2.5), 2.0);
  EXPECT_EQ(PrevDiscontinuityV(&s, 0.5), 0.0);
}

TEST(Discontinuities, RuledAndRevolutionSpans) {
  CurveRecord a{}, b{};
  a.count = 7;   // two spans
  b.count = 10;  // three spans
  SurfaceData s{};
  s.kind = kSurfRuled;
  s.u_range = 1;
  s.v_range = 1;
  s.h.ruled.first = &a;
  s.h.ruled.second = &b;
  // The joints of both curves count: 1/2 from the first, 1/3 and 2/3 from the second. The query at
  // 0.4 lies between 1/3 and 1/2, so each direction takes its answer from a different curve.
  EXPECT_DOUBLE_EQ(NextDiscontinuityU(&s, 0.4), 0.5);
  EXPECT_DOUBLE_EQ(PrevDiscontinuityU(&s, 0.4), 1.0 / 3.0);
  EXPECT_EQ(NextDiscontinuityV(&s, 0.4), 1.0);

  SurfaceData r{};
  r.kind = kSurfRevolution;
  r.u_range = 1;
  r.v_range = 1;
  r.h.revolution.curve = &a;
  EXPECT_DOUBLE_EQ(NextDiscontinuityU(&r, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(NextDiscontinuityU(&r, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(PrevDiscontinuityU(&r, 0.5), 0.0);
}

TEST(Discontinuities, NurbsKnotsMappedOntoTheUnitRange) {
  const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  double pts[5 * 5 * 3] = {};
  double w[25];
  for (double& x : w) x = 1;
  SurfaceData s{};
  s.kind = kSurfSpline;
  s.u_range = s.v_range = 1;
  s.h.spline.surface = zor::model::make_spline_surface(pts, w, knots, 3, 5, knots, 3, 5);
  ASSERT_TRUE(s.h.spline.surface);
  // The lower ends stay 0 from the initializer, so the knots run over 0 to 2 and the inner knot 1
  // lands on 0.5 of the unit range.
  s.h.spline.u_interval[1] = s.h.spline.v_interval[1] = 2;
  EXPECT_DOUBLE_EQ(NextDiscontinuityU(&s, 0.1), 0.5);
  EXPECT_DOUBLE_EQ(NextDiscontinuityU(&s, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(PrevDiscontinuityV(&s, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(PrevDiscontinuityV(&s, 0.75), 0.5);
  double u = 1.0, v = 0.5;
  // Both values are converted in place, here divided by the interval length 2, and the second call
  // undoes it.
  NurbsParamToUnit(&s, &u, &v);
  EXPECT_EQ(u, 0.5);
  EXPECT_EQ(v, 0.25);
  NurbsParamFromUnit(&s, &u, &v);
  EXPECT_EQ(u, 1.0);
  zor::model::delete_spline_surface(s.h.spline.surface);
}

}  // namespace
