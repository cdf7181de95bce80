// Vector operations, spline and entity evaluation, curves on surfaces and
// arc length.
#include <cmath>

#include "eval_fixture.h"

namespace zor::model::test {
namespace {

using CurveEvalTest = ModelTest;

TEST(Vec3Test, AngleNormalizeAndUnitOfEdgeVectors) {
  EXPECT_DOUBLE_EQ(vec3_angle({1, 0, 0}, {-1, 0, 0}), M_PI);
  EXPECT_DOUBLE_EQ(vec3_angle({1, 0, 0}, {2, 0, 0}), 0);
  // A zero vector has no direction, so its angle is given as 0 rather than a NaN.
  EXPECT_DOUBLE_EQ(vec3_angle({0, 0, 0}, {1, 2, 3}), 0);
  EXPECT_NEAR(vec3_angle({1, 0, 0}, {1, 1, 0}), M_PI / 4, 1e-15);
  // A length of 1e-8 counts as too short to scale by: vec3_normalize returns the length but leaves
  // the vector as it was, while vec3_unit gives 0.
  Point3d tiny{1e-8, 0, 0};
  EXPECT_DOUBLE_EQ(vec3_normalize(&tiny), 1e-8);
  EXPECT_DOUBLE_EQ(tiny.x, 1e-8);
  const Point3d u = vec3_unit(1e-8, 0, 0);
  EXPECT_EQ(u.x, 0);
  Point3d v{3, 4, 0};
  EXPECT_DOUBLE_EQ(vec3_normalize(&v), 5);
  EXPECT_DOUBLE_EQ(v.y, 0.8);
  const Point3d c = vec3_cross({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.z, 1);
}

TEST_F(CurveEvalTest, SevenPointSplineEndsAtItsLastPointAndSpanStartsAtTheThirdPoint) {
  std::vector<Point3d> pts;
  for (int i = 0; i < 7; ++i) pts.push_back({double(i), double(i * i), double(-i)});
  CurveRecord* c = record_of(pts);
  struct Case {
    double t;
    int point;
  };
  // Seven control points make two cubic spans that share point 3, so t runs from 0 to 2. t = 1
  // lands on index 3, and 5 is held to the end at index 6. The distances must be exactly 0, so
  // span ends may not pick up rounding.
  for (const Case& k : {Case{2.0, 6}, Case{5.0, 6}, Case{1.0, 3}, Case{0.0, 0}}) {
    SCOPED_TRACE(k.t);
    double p[3], d1[3], d2[3];
    curve_eval_raw(c, k.t, p);
    EXPECT_EQ(dist(p, pts[k.point]), 0);
    curve_eval_d2(c, k.t, p, d1, d2);
    EXPECT_EQ(dist(p, pts[k.point]), 0);
  }
  // The split returns a span number counted from 1 and the fraction within it. A joint belongs to
  // the span that starts there, so 1.0 gives span 2 at 0; 7.5 is held to the last span at 1.
  double f = -1;
  EXPECT_EQ(curve_param_split(1.0, 2, &f), 2);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(curve_param_split(7.5, 2, &f), 2);
  EXPECT_EQ(f, 1);
  free_curve_record(c);
}

TEST_F(CurveEvalTest, SplinesWithoutASpanAndShortChainsStayInsideTheirPoints) {
  // Two control points: no span; the first point, zero derivatives.
  CurveRecord* c = record_of({{4, 5, 6}, {7, 8, 9}});
  // The derivatives start at 1, so a zero shows that the call wrote it.
  double p[3], d1[3] = {1, 1, 1}, d2[3] = {1, 1, 1};
  curve_eval_d2(c, 0.5, p, d1, d2);
  EXPECT_EQ(dist(p, {4, 5, 6}), 0);
  EXPECT_EQ(dist(d1, {0, 0, 0}), 0);
  free_curve_record(c);
  // A chain of one node evaluates to that node.
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 1, 2, 3);
  Obj3D_EvalPoint(chain, 0.7, p, nullptr, nullptr);
  EXPECT_EQ(dist(p, {1, 2, 3}), 0);
}

TEST_F(CurveEvalTest, SpanDerivativesMatchFiniteDifferences) {
  CurveRecord* c = record_of({{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}, {5, -2, 2}, {7, 1, 0}, {8, 0, 0}});
  for (double t : {0.2, 0.7, 1.3, 1.9}) {
    double p[3], d1[3], d2[3], pa[3], pb[3], da[3], db[3];
    // Central differences check d1 against points and d2 against d1. The samples stay well away
    // from the joint at t = 1, where the second derivative may jump and a difference across it
    // would mean nothing.
    const double h = 1e-6;
    curve_eval_d2(c, t, p, d1, d2);
    curve_eval_d1(c, t - h, pa, da);
    curve_eval_d1(c, t + h, pb, db);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(d1[k], (pb[k] - pa[k]) / (2 * h), 1e-6);
      EXPECT_NEAR(d2[k], (db[k] - da[k]) / (2 * h), 1e-4);
    }
  }
  free_curve_record(c);
}

TEST_F(CurveEvalTest, EntityParameterCoversLinesPolylinesChainsAndSplines) {
  Obj3D* poly = make_polyline({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
  double p[3], d1[3], d2[3] = {9, 9, 9};
  // An entity takes 0 to 1 over its whole length in segments: 0.5 of two segments is the joint,
  // which counts as the start of the second. The derivative is by the segment's own parameter,
  // hence (0, 4, 0) and not twice that.
  Obj3D_EvalPoint(poly, 0.5, p, d1, d2);
  EXPECT_EQ(dist(p, {2, 0, 0}), 0);
  EXPECT_EQ(dist(d1, {0, 4, 0}), 0);
  EXPECT_EQ(dist(d2, {0, 0, 0}), 0);
  Obj3D_EvalPoint(poly, -1, p, nullptr, nullptr);
  EXPECT_EQ(dist(p, {0, 0, 0}), 0);
  Obj3D_EvalPoint(poly, 0.75, p, nullptr, nullptr);
  EXPECT_EQ(dist(p, {2, 2, 0}), 0);

  Obj3D* chain = Obj3D_CurveToChain(poly);
  Obj3D_EvalPoint(chain, 0.25, p, d1, nullptr);
  EXPECT_EQ(dist(p, {1, 0, 0}), 0);
  EXPECT_EQ(dist(d1, {2, 0, 0}), 0);
  Obj3D_EvalPoint(chain, 1, p, nullptr, nullptr);
  EXPECT_EQ(dist(p, {2, 4, 0}), 0);

  const double a[3] = {1, 1, 1}, b[3] = {3, 1, 1};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_EvalPoint(line, 0.25, p, nullptr, nullptr);
  EXPECT_EQ(dist(p, {1.5, 1, 1}), 0);

  Obj3D* spline = make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
  // 0.5 becomes t = 1, the start of the second span, where the derivative is 3 · (P4 − P3) = 3.
  Obj3D_EvalPoint(spline, 0.5, p, d1, nullptr);
  EXPECT_EQ(dist(p, {3, 0, 0}), 0);
  EXPECT_EQ(dist(d1, {3, 0, 0}), 0);  // by the span parameter

  clear_errors();
  Obj3D_EvalPoint(nullptr, 0.5, p, nullptr, nullptr);
  EXPECT_EQ(last_error(), 510);
  // A point entity has no curve to evaluate, so the output must keep its earlier values.
  double untouched[3] = {7, 7, 7};
  Obj3D* point = Obj3D_CreatePoint(1, 2, 3);
  Obj3D_EvalPoint(point, 0.5, untouched, nullptr, nullptr);
  EXPECT_EQ(untouched[0], 7);
}

TEST_F(CurveEvalTest, LineOnASurfaceIsMappedWithTheChainRule) {
  Obj3D* cyl = make_cylinder(2, 5);
  // On a surface the line's x and y are u and v. Halfway is (0.4, 0.2), and the steps du = 0.4, dv
  // = 0.2 give the factors below: 0.16 = du², 0.08 = du · dv, 0.04 = dv². A straight line adds no
  // second derivative of its own.
  const double a[3] = {0.2, 0.1, 0}, b[3] = {0.6, 0.3, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  ASSERT_TRUE(Obj3D_AttachToSurface(line, cyl));
  double p[3], d1[3], d2[3], own[3];
  Obj3D_EvalPoint(line, 0.5, p, d1, d2);
  const SurfacePoint q = query(SurfaceOf(cyl), 0.4, 0.2);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], q.P[k], 1e-12);
    EXPECT_NEAR(d1[k], q.Su[k] * 0.4 + q.Sv[k] * 0.2, 1e-12);
    EXPECT_NEAR(d2[k], q.Suu[k] * 0.16 + 2 * q.Suv[k] * 0.08 + q.Svv[k] * 0.04, 1e-12);
  }
  EXPECT_NEAR(std::hypot(p[0], p[1]), 2, 1e-12);
  // This call gives the curve's own point in u and v, not the mapped one.
  Obj3D_CurvePointAt(line, 0.5, own);
  EXPECT_EQ(dist(own, {0.4, 0.2, 0}), 0);
}

TEST_F(CurveEvalTest, StraightSpanLengthIsExactAndOutOfRangeGivesMinusOne) {
  CurveRecord* c = straight_record({0, 0, 0}, {3, 0, 0});
  struct Case {
    double t, length;
  };
  // A length of −1 marks a parameter outside 0 to 1, so it can't be confused with the true length
  // 0 at t = 0.
  for (const Case& k : {Case{1.0, 3.0}, Case{0.5, 1.5}, Case{0.0, 0.0}, Case{1.5, -1.0}, Case{-0.1, -1.0}}) {
    SCOPED_TRACE(k.t);
    EXPECT_NEAR(curve_arc_length(c, k.t), k.length, 1e-14);
  }
  free_curve_record(c);
}

TEST_F(CurveEvalTest, ArcLengthOfAQuarterCircleAndTheLengthWalkAgree) {
  // The usual cubic approximation of a quarter of the unit circle.
  const double kk = 0.5522847498;
  CurveRecord* c = record_of({{1, 0, 0}, {1, kk, 0}, {kk, 1, 0}, {0, 1, 0}});
  const double nc = curve_arc_length(c, 1.0);
  EXPECT_NEAR(nc, M_PI / 2, 1e-3);
  double x[4], y[4], z[4];
  for (int i = 0; i < 4; ++i) x[i] = c->points[i].x, y[i] = c->points[i].y, z[i] = c->points[i].z;
  // Despite its name, the function returns the length between the two parameters, here by a method
  // whose last argument is a tolerance.
  EXPECT_NEAR(bezier_advance_by_length(x, y, z, 0, 1, 1e-8), nc, 1e-5);
  EXPECT_NEAR(bezier_advance_by_length(x, y, z, 0, 0.5, 1e-8), curve_arc_length(c, 0.5), 1e-4);
  // A zero tolerance still ends.
  EXPECT_NEAR(bezier_advance_by_length(x, y, z, 0, 1, 0), nc, 1e-5);
  double speed = 0, rate = 0;
  bezier_speed(x, y, z, 0, &speed, &rate);
  // At t = 0 the speed is three times the distance between the first two control points.
  EXPECT_NEAR(speed, 3 * kk, 1e-12);
  free_curve_record(c);
}

TEST_F(CurveEvalTest, ParametersAtEqualLengthsAreEvenlySpaced) {
  // Two spans of unequal speed along the x axis: 0..1 then 1..4.
  const std::vector<Point3d> pts = {{0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 0, 0}, {1, 0, 0},
                                    {2, 0, 0},  {3, 0, 0},       {4, 0, 0}};
  std::vector<double> x, y, z;
  for (const Point3d& p : pts) x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
  double params[5];
  bezier_param_at_length(x.data(), y.data(), z.data(), 4.0, params, 5, 0, 2, 1e-6);
  // Five parameters over length 4 lie one unit apart. The first span has length 1, so length 1
  // falls on t = 1; the second covers 3 units per parameter, so each further unit adds 1/3.
  const double expected[5] = {0, 1, 1 + 1.0 / 3, 1 + 2.0 / 3, 2};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(params[i], expected[i], 1e-9) << i;
  // Fewer than three points: only the ends.
  double two[2];
  bezier_param_at_length(x.data(), y.data(), z.data(), 4.0, two, 2, 0.5, 1.5, 1e-6);
  EXPECT_EQ(two[0], 0.5);
  EXPECT_EQ(two[1], 1.5);
  // A length too large leaves no parameter past t1 and reads no further span.
  double many[6];
  // Six parameters over 40 ask for steps of 8, but the range 0 to 1 holds only length 1.
  bezier_param_at_length(x.data(), y.data(), z.data(), 40.0, many, 6, 0, 1, 1e-6);
  for (double t : many) EXPECT_LE(t, 1.0);
}

TEST_F(CurveEvalTest, ReverseKeepsTheSpanStructure) {
  CurveRecord* c = record_of({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 2, 0}, {6, 0, 0}});
  double before[3], after[3];
  curve_eval_raw(c, 0.3, before);
  curve_reverse(c);
  // With two spans, reversing maps t to 2 − t, so 0.3 is found again at 1.7.
  curve_eval_raw(c, 2 - 0.3, after);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(before[k], after[k], 1e-14);
  free_curve_record(c);
}

TEST(ThreePointSlopesTest, ParabolaSlopesAtEachSample) {
  // x = t^2 sampled at 0, 1, 3: slope 2t.
  const double p0[3] = {0, 0, 1}, p1[3] = {1, 1, 1}, p2[3] = {9, 3, 1};
  struct Case {
    int selector;
    double slope;
  };
  // Selector 255 takes the first sample, 0 the middle and 1 the last, giving 2 · 0, 2 · 1 and 2 ·
  // 3. The other coordinates are y = t and z = 1, so their slopes are 1 and 0 at each sample.
  for (const Case& c : {Case{0, 2}, Case{255, 0}, Case{1, 6}}) {
    double s[3];
    ThreePointSlopes(c.selector, 0, 1, 3, p0, p1, p2, s);
    EXPECT_NEAR(s[0], c.slope, 1e-14) << c.selector;
    EXPECT_NEAR(s[1], 1, 1e-14);
    EXPECT_NEAR(s[2], 0, 1e-14);
  }
  double s[3];
  // The first two parameters coincide, so their difference can't be divided by; what is left is (9
  // − 1) / (2 − 0) = 4.
  ThreePointSlopes(0, 0, 0, 2, p0, p1, p2, s);  // only the second difference
  EXPECT_NEAR(s[0], 4, 1e-14);
}

TEST(BezierSpanTest, PointAndDerivativesOfOneSpan) {
  const Point3d P[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  double p[3], d1[3], d2[3];
  // At 0 the derivatives are 3 · (P1 − P0) and 6 · (P0 − 2 · P1 + P2), which gives (3, 0, 0) and
  // (−6, 6, 0).
  bezier_point_d2(0, P, p, d1, d2);
  EXPECT_EQ(dist(d1, {3, 0, 0}), 0);
  EXPECT_EQ(dist(d2, {-6, 6, 0}), 0);
  bezier_point_d2(1, P, p, d1, d2);
  EXPECT_EQ(dist(p, {1, 1, 1}), 0);
  EXPECT_EQ(dist(d1, {0, 0, 3}), 0);
}

}  // namespace
}  // namespace zor::model::test
