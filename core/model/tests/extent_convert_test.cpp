// Entity and scene extents, and the conversions between curve forms.
#include <cmath>

#include "eval_fixture.h"
#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"

namespace zor::model::test {
namespace {

using ExtentTest = ModelTest;
using ConvertTest = ModelTest;

void show(Obj3D* e) {
  Obj3D_Commit(e);
  Obj3D_SetFlags(e, kStateVisible);
}

TEST_F(ExtentTest, EmptySceneGivesTheHundredBox) {
  double lo[3], hi[3];
  ComputeSceneExtents(lo, hi, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lo[k], 0);
    EXPECT_EQ(hi[k], 100);
  }
}

TEST_F(ExtentTest, SplineBoxIsThatOfCurvePointsNotOfControlPoints) {
  // One span from (0,0,0) to (3,0,0) with control points at height 3: the
  // curve rises to 2.25 in the middle.
  Obj3D* s = make_spline({{0, 0, 0}, {1, 3, 0}, {2, 3, 0}, {3, 0, 0}});
  double lo[3], hi[3];
  ASSERT_TRUE(Obj3D_GetExtent(s, lo, hi, 0));
  EXPECT_NEAR(hi[1], 2.25, 1e-12);  // t = 0.5 is among the 11 samples
  EXPECT_EQ(lo[0], 0);
  EXPECT_EQ(hi[0], 3);
}

TEST_F(ExtentTest, SceneWidensOverShownEntitiesAndRotatesIntoTheView) {
  Obj3D* a = Obj3D_CreatePoint(-1, 2, 3);
  Obj3D* b = make_polyline({{4, -5, 0}, {1, 1, 1}});
  Obj3D* hidden = Obj3D_CreatePoint(100, 100, 100);
  show(a);
  show(b);
  Obj3D_Commit(hidden);
  double lo[3], hi[3];
  ComputeSceneExtents(lo, hi, 0);
  EXPECT_EQ(dist(lo, {-1, -5, 0}), 0);
  EXPECT_EQ(dist(hi, {4, 2, 3}), 0);
  // In the view each point is rotated first: the box holds the rotated
  // points of the entities.
  double rlo[3], rhi[3];
  ComputeSceneExtents(rlo, rhi, 1);
  const double q[3] = {4, -5, 0};
  double p[3];
  view_rotate_point(q, p);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(rlo[k], p[k] + 1e-12);
    EXPECT_GE(rhi[k], p[k] - 1e-12);
  }
}

TEST_F(ExtentTest, CurvesOnSurfacesAreMeasuredInModelSpace) {
  Obj3D* cyl = make_cylinder(2, 4);
  Obj3D_UpdateExtent(cyl);  // no display points: unchanged
  const double a[3] = {0, 0, 0}, b[3] = {1, 0.5, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_AttachToSurface(line, cyl);
  Obj3D_UpdateExtent(line);
  EXPECT_NEAR(line->ext_max[2], 4, 1e-12);
  EXPECT_NEAR(line->ext_min[0], -2, 1e-12);  // half way round
  // Without a carrier there is no box.
  CurveOf(line)->carrier = nullptr;
  double lo[3] = {9, 9, 9}, hi[3] = {9, 9, 9};
  EXPECT_EQ(Obj3D_GetExtent(line, lo, hi, 0), 0);
  EXPECT_EQ(lo[0], 9);
  CurveOf(line)->carrier = cyl;
}

TEST_F(ExtentTest, ShellBoxCoversItsMembers) {
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D* s1 = make_surface(kSurfRuled);
  Obj3D* s2 = make_surface(kSurfRuled);
  SurfaceOf(s2)->display[5] = Point3d{-3, 7, 1};
  Obj3D_ShellAddSurface(shell, s1, 0);
  Obj3D_ShellAddSurface(shell, s2, 0);
  double lo[3], hi[3];
  ASSERT_TRUE(Obj3D_GetExtent(shell, lo, hi, 0));
  EXPECT_EQ(dist(lo, {-3, 1, 1}), 0);
  EXPECT_EQ(dist(hi, {1, 7, 1}), 0);
}

TEST_F(ConvertTest, PolylineToSplineReproducesThePolyline) {
  Obj3D* poly = make_polyline({{0, 0, 0}, {3, 0, 0}, {3, 6, 0}});
  Obj3D* s = Obj3D_PolylineToSpline(poly);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, kTypeSpline);
  ASSERT_EQ(CurveOf(s)->count, 7);
  const Point3d expected[7] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}, {3, 4, 0}, {3, 6, 0}};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(dist(CurveOf(s)->points[i], expected[i]), 0, 1e-14) << i;
  EXPECT_EQ(Obj3D_PolylineToSpline(make_polyline({{1, 1, 1}})), nullptr);
  EXPECT_EQ(CurveOf(poly)->count, 3);  // the source is untouched
}

TEST_F(ConvertTest, SplineToPolylineSamplesEachSpan) {
  std::vector<Point3d> pts;
  for (int i = 0; i <= 120; ++i) pts.push_back({double(i), std::sin(i * 0.1), 0});
  Obj3D* s = make_spline(pts);  // 40 spans
  param_set_int("Sys/Main/nPoints", 32);
  Obj3D* p = Obj3D_SplineToPolyline(s);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, kTypePolyline);
  ASSERT_EQ(CurveOf(p)->count, 121);
  EXPECT_EQ(dist(CurveOf(p)->points[120], pts[120]), 0);
  double mid[3];
  curve_eval_raw(CurveOf(s), 1.0 / 3, mid);
  EXPECT_NEAR(dist(CurveOf(p)->points[1], P3(mid)), 0, 1e-12);
  // A short spline with the display count gets (32 - 1) / k points per span.
  Obj3D* one = make_spline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
  EXPECT_EQ(CurveOf(Obj3D_SplineToPolyline(one))->count, 32);
}

TEST_F(ConvertTest, SurfaceCurveTo3DMapsLinesAndSplinesAndRefusesOthers) {
  Obj3D* cyl = make_cylinder(2, 4);
  // Smooth at its inner knot (the neighbours of the knot on one line).
  Obj3D* spline = make_spline({{0, 0, 0}, {0.1, 0.1, 0}, {0.2, 0.2, 0}, {0.3, 0.3, 0}, {0.4, 0.4, 0},
                               {0.6, 0.45, 0}, {0.9, 0.5, 0}});
  EXPECT_EQ(Obj3D_SurfaceCurveTo3D(spline), nullptr);  // not on a surface
  Obj3D_AttachToSurface(spline, cyl);
  Obj3D* mapped = Obj3D_SurfaceCurveTo3D(spline);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->type, kTypeSpline);
  ASSERT_EQ(CurveOf(mapped)->count, 7);
  for (double t : {0.0, 0.5, 1.0}) {
    double on[3], off[3];
    Obj3D_EvalPoint(spline, t, on, nullptr, nullptr);
    Obj3D_EvalPoint(mapped, t, off, nullptr, nullptr);
    EXPECT_NEAR(dist(on, P3(off)), 0, 1e-12) << t;
  }
  // Knots and tangents agree; between them the spans stay near the
  // cylinder the curve lies on.
  for (double t : {0.1, 0.25, 0.4, 0.6, 0.9}) {
    double off[3];
    Obj3D_EvalPoint(mapped, t, off, nullptr, nullptr);
    EXPECT_NEAR(std::hypot(off[0], off[1]), 2, 0.07) << t;  // 108 degree spans
  }
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 0.1, 0.1, 0);
  Obj3D_ChainAddPoint(chain, 0.2, 0.1, 0);
  Obj3D_AttachToSurface(chain, cyl);
  EXPECT_EQ(Obj3D_SurfaceCurveTo3D(chain), nullptr);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0.5, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_AttachToSurface(line, cyl);
  Obj3D* l3 = Obj3D_SurfaceCurveTo3D(line);
  ASSERT_NE(l3, nullptr);
  EXPECT_EQ(l3->type, kTypeLine);
  EXPECT_NEAR(dist(CurveOf(l3)->points[1], {-2, 0, 4}), 0, 1e-12);
}

TEST_F(ConvertTest, SmoothCurvePassesThroughThePointsAndKeepsCorners) {
  set_global_tolerance(0.01);
  param_set_double("Sys/Main/TolAngle", 0.785398);
  // Points on a circle arc, then a sharp corner, then a straight run.
  std::vector<Point3d> pts;
  for (int i = 0; i <= 8; ++i) pts.push_back({10 * std::cos(i * 0.1), 10 * std::sin(i * 0.1), 0});
  const Point3d corner = pts.back();
  pts.push_back(corner + Point3d{-1, -3, 0});
  pts.push_back(corner + Point3d{-2, -6, 0});
  pts.push_back(pts.back());  // a repeated point is skipped
  Obj3D* poly = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pts.data()), int(pts.size()));
  Obj3D* s = Obj3D_SmoothCurve(poly);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, kTypeSpline);
  const CurveRecord* c = CurveOf(s);
  ASSERT_EQ((c->count - 1) % 3, 0);
  // Every knot is one of the points, the first and the last among them.
  EXPECT_EQ(dist(c->points[0], pts[0]), 0);
  EXPECT_EQ(dist(c->points[c->count - 1], pts.back()), 0);
  bool corner_is_knot = false;
  for (int i = 0; i < c->count; i += 3) {
    double best = 1e9;
    for (const Point3d& p : pts) best = std::min(best, dist(c->points[i], p));
    EXPECT_EQ(best, 0) << i;
    if (dist(c->points[i], corner) == 0) corner_is_knot = true;
  }
  EXPECT_TRUE(corner_is_knot);
  // The arc part stays close to the circle.
  for (double t = 0; t <= 1; t += 0.01) {
    double p[3];
    Obj3D_EvalPoint(s, t, p, nullptr, nullptr);
    if (p[1] > 0 && std::hypot(p[0], p[1]) > 9.9 && p[0] > corner.x + 1e-9) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 10, 2e-3) << t;
    }
  }
  EXPECT_EQ(Obj3D_TessellateCurve(make_polyline({{1, 1, 1}, {1, 1, 1}})), nullptr);
  clear_errors();
  EXPECT_EQ(Obj3D_SmoothCurve(Obj3D_CreatePoint(0, 0, 0)), nullptr);
  EXPECT_EQ(last_error(), 302);
}

TEST_F(ConvertTest, SmoothSplineOfASplineGoesThroughItsKnots) {
  Obj3D* src = make_spline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0}});
  Obj3D* s = Obj3D_SmoothCurve(src);
  ASSERT_NE(s, nullptr);
  const CurveRecord* c = CurveOf(s);
  EXPECT_EQ(dist(c->points[0], {0, 0, 0}), 0);
  EXPECT_EQ(dist(c->points[c->count - 1], {6, 0, 0}), 0);
}

TEST(ChainTangentTest, ParabolaDerivativesOfEachMode) {
  // Points of x -> (x, x^2) at x = 0, 1, 3; chords taken as the x steps
  // give the parabola's derivative by x.
  PointNode n[3] = {};
  n[0].point = {0, 0, 0};
  n[1].point = {1, 1, 0};
  n[2].point = {3, 9, 0};
  n[0].next = &n[1];
  n[1].next = &n[2];
  n[1].prev = &n[0];
  n[2].prev = &n[1];
  struct Case {
    const PointNode* node;
    int mode;
    Point3d d;
  };
  for (const Case& c : {Case{&n[0], 0, {1, 0, 0}}, Case{&n[1], 1, {1, 2, 0}}, Case{&n[2], 2, {1, 6, 0}}}) {
    const Point3d d = ChainTangent(c.node, c.mode, 1, 2);
    EXPECT_NEAR(dist(d, c.d), 0, 1e-14) << c.mode;
  }
  EXPECT_EQ(dist(ChainTangent(&n[2], 0, 1, 2), {0, 0, 0}), 0);  // no neighbours forward
}

}  // namespace
}  // namespace zor::model::test
