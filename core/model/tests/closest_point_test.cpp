// Closest points on splines: polynomial roots, the nearest point of a
// spline, the closest approach of two splines, curve length and the
// parameter at a length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/curve_intersect.h"
#include "model/curve_length.h"
#include "model/eval_services.h"
#include "model/poly_roots.h"
#include "model/spline_nearest.h"
#include "platform/fault_injection.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class ClosestPoints : public ModelTest {};

// The coefficients (highest first) of the product of (x - r) over roots.
std::vector<double> poly_with_roots(const std::vector<double>& roots, double lead = 1) {
  std::vector<double> c{lead};
  for (double r : roots) {
    c.push_back(0);
    for (size_t i = c.size() - 1; i > 0; --i) c[i] -= r * c[i - 1];
  }
  return c;
}

TEST_F(ClosestPoints, PolyRootsInInterval) {
  const struct {
    std::vector<double> roots;
    double a, b;
    std::vector<double> expected;
  } cases[] = {
      {{0.1, 0.3, 0.5, 0.7, 2}, 0, 1, {0.1, 0.3, 0.5, 0.7}},  // the Sturm sequence, ascending
      {{0, 0.25, 0.6, 1.5}, 0, 1, {0, 0.25, 0.6}},             // a root at a comes first
      {{-0.5, 0.4}, 0, 1, {0.4}},                              // quadratic
      {{0.75}, 0, 1, {0.75}},                                  // linear
      {{2, 3, 4}, 0, 1, {}},                                   // none in the interval
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roots.size());
    std::vector<double> coef = poly_with_roots(c.roots, 3);
    double roots[8] = {};
    const int n = PolyRootsInInterval(coef.data(), static_cast<int>(coef.size()) - 1, c.a, c.b, roots);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(roots[i], c.expected[i], 1e-9);
  }
  // Leading coefficients of at most 1e-10 are dropped: 1e-11 x^3 + x - 0.5.
  double c[] = {1e-11, 0, 1, -0.5};
  double roots[3];
  ASSERT_EQ(PolyRootsInInterval(c, 3, 0, 1, roots), 1);
  EXPECT_DOUBLE_EQ(roots[0], 0.5);
}

TEST_F(ClosestPoints, PolyRootsWithoutMemoryFindNone) {
  std::vector<double> coef = poly_with_roots({0.2, 0.4, 0.6});
  double roots[3];
  const plat::fault::Injection fail(plat::fault::Point::allocation, 0);
  EXPECT_EQ(PolyRootsInInterval(coef.data(), 3, 0, 1, roots), 0);
  EXPECT_GE(fail.injected(), 1);
}

// A two-span spline: a straight span (0,0,0)-(3,0,0), then one up to (3,3,0).
CurveRecord* corner() {
  return spline_record({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}});
}

TEST_F(ClosestPoints, NearestPointOnSpline) {
  CurveRecord* c = corner();
  const struct {
    Point3d p;
    double t0, t1, d2, t;
  } cases[] = {
      {{1.5, 1, 0}, 0, 0, 1, 0.5},     // t0 = t1: the whole curve
      {{1.5, 1, 0}, 2, 0, 1, 0.5},     // either way round
      {{3.5, 2.5, 0}, 0, 2, 0.25, 1 + 2.5 / 3},
      {{3.5, 2.5, 0}, 0, 1.0, 0.5 * 0.5 + 2.5 * 2.5, 1.0},  // te = 1.0 searches span 0 only
      {{-1, 0.5, 0}, 0.5, 2, 2.5 * 2.5 + 0.25, 0.5},        // the range end
      {{2, 0, 0}, 0, 2, 0, 2.0 / 3},                        // on the curve
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.p.x + k.p.y);
    double d2 = -1, t = -1;
    NearestPointOnSpline(&k.p.x, c, k.t0, k.t1, &d2, &t);
    EXPECT_NEAR(d2, k.d2, 1e-12);
    EXPECT_NEAR(t, k.t, 1e-9);
  }
}

TEST_F(ClosestPoints, ARangeEndingOnASpanBorderSearchesTheSpanBeforeIt) {
  // Three spans along x; the point lies over the third. te = 2.0 searches
  // span 1 up to its end, not an empty span 2.
  CurveRecord* c = line_record({0, 0, 0}, {9, 0, 0}, 3);
  const Point3d p{7.5, 1, 0};
  double d2 = 0, t = 0;
  NearestPointOnSpline(&p.x, c, 0, 2.0, &d2, &t);
  EXPECT_DOUBLE_EQ(t, 2.0);
  EXPECT_NEAR(d2, 1.5 * 1.5 + 1, 1e-12);
  NearestPointOnSpline(&p.x, c, 0, 3.0, &d2, &t);
  EXPECT_NEAR(t, 2.5, 1e-12);
}

TEST_F(ClosestPoints, TheEarlierOfEquallyNearCandidatesWins) {
  // Below a symmetric arch both ends of the span lie sqrt(2) away (the top
  // is a root of the derivative, but farther): the range start, tried
  // first, stays.
  CurveRecord* c = spline_record({{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  const Point3d p{0, -1, 0};
  double d2 = 0, t = -1;
  NearestPointOnSpline(&p.x, c, 0, 1, &d2, &t);
  EXPECT_DOUBLE_EQ(t, 0.0);
  EXPECT_DOUBLE_EQ(d2, 2.0);
}

TEST_F(ClosestPoints, AFoldedCurveAnswersWithItsEarliestNearestSpan) {
  // Five straight spans folding back and forth: along y = 0, up, back
  // along y = 2, up, along y = 4. Spans far from the point are passed over
  // by their boxes; of two equally near spans the earlier one still wins.
  CurveRecord* c = spline_record({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0.5, 0}, {3, 1.5, 0},
                                  {3, 2, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 2.5, 0}, {0, 3.5, 0},
                                  {0, 4, 0}, {1, 4, 0}, {2, 4, 0}, {3, 4, 0}});
  const struct {
    Point3d p;
    double d2, t;
  } cases[] = {
      {{1.5, 1, 0}, 1, 0.5},      // spans 0 and 2 alike
      {{1.5, 3, 0}, 1, 2.5},      // spans 2 and 4 alike
      {{1.5, 4.5, 0}, 0.25, 4.5},  // only the last span
      {{0, 3, 0}, 0, 3.5},        // on the curve
      {{3.5, 1, 0}, 0.25, 1.5},   // beside the first fold
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.t);
    double d2 = -1, t = -1;
    NearestPointOnSpline(&k.p.x, c, 0, 0, &d2, &t);
    EXPECT_NEAR(d2, k.d2, 1e-12);
    EXPECT_NEAR(t, k.t, 1e-9);
  }
}

TEST_F(ClosestPoints, SamplingTakesItsSamplesAsTheWindowAsks) {
  std::vector<double> t(64);
  double step = 0;
  ASSERT_EQ(spline_sample_params(2, 3, t.data(), &step), 4);
  EXPECT_DOUBLE_EQ(t[0], 2.03);
  EXPECT_DOUBLE_EQ(t[1], 2.3);
  EXPECT_DOUBLE_EQ(t[2], 2.6);
  EXPECT_DOUBLE_EQ(t[3], 2.9 - 0.03);
  ASSERT_EQ(spline_sample_params(0, 20, t.data(), &step), 50);
  EXPECT_DOUBLE_EQ(step, 0.4);
  EXPECT_DOUBLE_EQ(t[10] - t[9], 0.4);
  ASSERT_EQ(spline_sample_params(1, 1, t.data(), &step), 1);
  EXPECT_DOUBLE_EQ(t[0], 1.0);
}

TEST_F(ClosestPoints, NearestPointOnSplineBySampling) {
  CurveRecord* c = corner();
  const struct {
    Point3d p;
    double w0, w1, d2, t, t_tol;
  } cases[] = {
      {{1.5, 1, 0}, 0, 2, 1, 0.5, 1e-5},
      {{1.5, 1, 0}, 2, 0, 1, 0.5, 1e-5},              // high to low
      {{-1, 0.5, 0}, 0, 2, 1.25, 0, 0},               // settles on the lower end
      {{3.5, 4, 0}, 0, 5, 0.25 + 1, 2, 0},            // clipped to [0, 2], the upper end
      {{0.09, 0, 0}, 0, 2, 0, 0.03, 1e-15},           // on the curve at a sample
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.p.x + k.p.y);
    double d2 = -1, t = -1;
    EXPECT_EQ(NearestPointOnSplineBySampling(&k.p.x, c, k.w0, k.w1, &d2, &t), 1);
    EXPECT_NEAR(d2, k.d2, 1e-8);
    EXPECT_NEAR(t, k.t, k.t_tol);
  }
}

TEST_F(ClosestPoints, SamplingWithoutMemoryAnswersWithAFailure) {
  CurveRecord* c = corner();
  const Point3d p{1.5, 1, 0};
  double d2 = 0, t = -1;
  const plat::fault::Injection fail(plat::fault::Point::allocation, 0);
  EXPECT_EQ(NearestPointOnSplineBySampling(&p.x, c, 2, 0.5, &d2, &t), 0);
  EXPECT_GE(fail.injected(), 1);
  EXPECT_EQ(d2, std::numeric_limits<double>::max());
  EXPECT_EQ(t, 0.5);
}

TEST_F(ClosestPoints, CurvesCrossingAtASamplePair) {
  // A along x with 2 spans over [0, 3]: t = 0.4 at x = 0.6. B along y with
  // 2 spans crossing A there at s = 1.2.
  CurveRecord* a = line_record({0, 0, 0}, {3, 0, 0}, 2);
  CurveRecord* b = line_record({0.6, -1.2, 0}, {0.6, 0.8, 0}, 2);
  for (const auto& r : std::vector<std::vector<double>>{{0, 2, 0, 2}, {2, 0, 2, 0}}) {
    double d = -1, ta = -1, tb = -1;
    ASSERT_EQ(IntersectCurves(a, r[0], r[1], b, r[2], r[3], &d, &ta, &tb), 1);
    EXPECT_LT(d, 1e-15);
    EXPECT_DOUBLE_EQ(ta, 0.4);
    EXPECT_DOUBLE_EQ(tb, 1.2);
  }
  // Disjoint: the closest pair and its distance.
  CurveRecord* c = line_record({0.9, 0.5, 1}, {0.9, 2.5, 1}, 1);
  double d = 0, ta = 0, tb = 0;
  IntersectCurves(a, 0, 2, c, 0, 1, &d, &ta, &tb);
  EXPECT_NEAR(d, std::hypot(0.5, 1.0), 1e-9);
  EXPECT_NEAR(ta, 0.6, 1e-7);
  EXPECT_NEAR(tb, 0.0, 1e-9);
}

TEST_F(ClosestPoints, CurvesCrossingBetweenSamplesAreRefined) {
  CurveRecord* a = spline_record({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}});
  CurveRecord* b = spline_record({{0, -1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0.3, 0}});
  double d = -1, ta = -1, tb = -1;
  ASSERT_EQ(IntersectCurves(a, 0, 1, b, 0, 1, &d, &ta, &tb), 1);
  Point3d p, q;
  curve_eval(a, ta, &p.x);
  curve_eval(b, tb, &q.x);
  EXPECT_NEAR(dist(p, q), d, 1e-12);
  EXPECT_LT(d, 1e-4);
}

// A along x over [0, 3] (one span), B along y at x = 1.2 + gap_x, z = gap_z:
// the grid pair (0.4, 0.4) lies sqrt(gap_x^2 + gap_z^2) apart, the true
// closest pair gap_z apart at t = (1.2 + gap_x) / 3.
void near_miss(double gap_x, double gap_z, double* d, double* ta) {
  CurveRecord* a = line_record({0, 0, 0}, {3, 0, 0});
  CurveRecord* b = line_record({1.2 + gap_x, -0.4, gap_z}, {1.2 + gap_x, 0.6, gap_z});
  double tb = 0;
  IntersectCurves(a, 0, 1, b, 0, 1, d, ta, &tb);
}

TEST_F(ClosestPoints, TheHitDistanceFollowsTheToleranceRaisedForTheCall) {
  double d = 0, ta = 0;
  // Tolerance 1e-7 reads 1e-5 inside: the grid pair 7.8e-6 apart is a hit.
  set_global_tolerance(1e-7);
  near_miss(6e-6, 5e-6, &d, &ta);
  EXPECT_DOUBLE_EQ(ta, 0.4);
  EXPECT_NEAR(d, std::hypot(6e-6, 5e-6), 1e-15);
  EXPECT_EQ(global_tolerance(), 1e-7);
  // With the default 0.05 the hit distance is 1e-4, not 0.05.
  set_global_tolerance(0.05);
  near_miss(9e-5, 1e-5, &d, &ta);
  EXPECT_DOUBLE_EQ(ta, 0.4);
  near_miss(1.1e-4, 1e-5, &d, &ta);
  EXPECT_NEAR(ta, (1.2 + 1.1e-4) / 3, 1e-9);
  EXPECT_NEAR(d, 1e-5, 1e-12);
}

TEST_F(ClosestPoints, IntersectionWithoutMemoryAnswersWithAFailure) {
  CurveRecord* a = line_record({0, 0, 0}, {3, 0, 0}, 2);
  CurveRecord* b = line_record({0.6, -1.2, 0}, {0.6, 0.8, 0}, 2);
  const double before = global_tolerance();
  set_global_tolerance(1e-7);
  for (long successes : {0L, 1L, 2L}) {
    double d = 0, ta = -1, tb = -1;
    const plat::fault::Injection fail(plat::fault::Point::allocation, successes);
    EXPECT_EQ(IntersectCurves(a, 2, 0.5, b, 1.5, 0.25, &d, &ta, &tb), 0);
    EXPECT_EQ(fail.injected(), 1);
    EXPECT_EQ(d, std::numeric_limits<double>::max());
    EXPECT_EQ(ta, 0.5);
    EXPECT_EQ(tb, 0.25);
    EXPECT_EQ(global_tolerance(), 1e-7);
  }
  set_global_tolerance(before);
}

TEST_F(ClosestPoints, CurveLengthAndParameterAtLength) {
  Obj3D* span = make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_NEAR(CurveLength(span), 3, 1e-14);
  const CurveRecord* c = CurveOf(span);
  const struct {
    double length, t;
  } cases[] = {{0, 0}, {1.5, 0.5}, {3, 1}, {3.0000001, -1}, {-0.5, -1}};
  for (const auto& k : cases) EXPECT_NEAR(CurveParamAtLength(k.length, c), k.t, 1e-7) << k.length;
  // Two spans: a length on the boundary is the end of the first span.
  Obj3D* two = make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}});
  EXPECT_NEAR(CurveLength(two), 6, 1e-13);
  EXPECT_DOUBLE_EQ(CurveParamAtLength(3, CurveOf(two)), 1.0);
  EXPECT_DOUBLE_EQ(CurveParamAtLength(6, CurveOf(two)), 2.0);
  EXPECT_NEAR(CurveParamAtLength(4.5, CurveOf(two)), 1.5, 1e-7);
}

TEST_F(ClosestPoints, CurveLengthOfLinesChainsAndOtherEntities) {
  EXPECT_DOUBLE_EQ(CurveLength(make_polyline({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}})), 7);
  EXPECT_DOUBLE_EQ(CurveLength(make_polyline({{1, 1, 1}})), 0);
  Obj3D* chain = Obj3D_CreateChain();
  EXPECT_DOUBLE_EQ(CurveLength(chain), 0);
  Obj3D_ChainAddPoint(chain, 0, 0, 0);
  Obj3D_ChainAddPoint(chain, 0, 2, 0);
  EXPECT_DOUBLE_EQ(CurveLength(chain), 2);
  clear_errors();
  EXPECT_DOUBLE_EQ(CurveLength(Obj3D_CreatePoint(1, 2, 3)), 0);
  EXPECT_EQ(last_error(), 302);
}

}  // namespace
}  // namespace zor::model::test
