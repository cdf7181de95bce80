// Polylines and curves projected onto surfaces across seams and poles,
// checked against OpenCASCADE's point projection.
#include "modelling/curve_on_surface.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "bilinear_sheet.h"
#include "intersection_occt.h"
#include "kernel/point_projection_uv.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "modelling/polyline_projection.h"

namespace {

using namespace zor::modelling;
using intersection_test::SplineNet;

constexpr double kPi = 3.141592653589793;

class CurveOnSurface : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The same 0.01 serves as the allowed deviation in most comparisons with OpenCASCADE below.
    zor::model::set_global_tolerance(0.01);
  }
};

// A flat kind-5 grid of p x p patches over [0, 3p]^2.
struct FlatGrid {
  // Neighbouring patches share their border points, so p patches need 3p + 1 points each way: p =
  // 3 gives a 10 x 10 net. Control points are 1 apart, which makes a patch 3 wide, and the
  // parameters count patches, so u = x / 3.
  explicit FlatGrid(int p) {
    const int n = 3 * p + 1;
    pts.resize(n * n);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) pts[a * n + b] = {double(a), double(b), 0.0};
    s.kind = kSurfBezierGrid;
    s.u_range = s.v_range = p;
    s.h.bezier.n = s.h.bezier.m = n;
    // The surface only points into pts. Resizing pts afterwards, or copying the struct and letting
    // the first one go, would leave this pointer dangling.
    s.h.bezier.points = pts.data();
  }
  std::vector<Point3d> pts;
  SurfaceData s{};
};

Obj3D* polyline(const std::vector<Point3d>& p) {
  // Passing the address of the first x relies on Point3d being three doubles in a row without
  // padding. The vector must not be empty.
  return Obj3D_PolylineFromPoints(&p[0].x, static_cast<int>(p.size()));
}

double occt_distance(const Handle(Geom_BSplineSurface) & g, const Point3d& p) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), g);
  // OpenCASCADE finds perpendicular feet only and may find none, for instance beyond an edge. The
  // huge value then makes the comparison fail instead of passing unnoticed.
  return proj.NbPoints() ? proj.LowerDistance() : 1e9;
}

// Distance of q from the polyline's segments.
double distance_to_polyline(const CurveRecord* r, const Point3d& q) {
  double best = 1e9;
  for (int i = 0; i + 1 < r->count; ++i) {
    const Point3d &a = r->points[i], &b = r->points[i + 1];
    double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {q.x - a.x, q.y - a.y, q.z - a.z};
    double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Clamping keeps the foot point on the segment, so a point past an end is measured to that
    // end. A segment of zero length uses its first point, which avoids dividing by zero.
    double t = dd > 0 ? std::clamp((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd, 0.0, 1.0) : 0.0;
    double e[3] = {w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]};
    best = std::min(best, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
  }
  return best;
}

// The image lies where OpenCASCADE says the input's nearest surface points
// are, and its chords stay on the surface.
void expect_as_occt(const SplineNet& net, const std::vector<Point3d>& input, Obj3D* image, double tol) {
  // Two checks complete each other. Each input point must be as far from the image as from the
  // surface, which holds when the image passes through its nearest surface point. The chord
  // midpoints must then lie on the surface within tol, which catches an image with too few points
  // or one that cuts across a seam.
  Handle(Geom_BSplineSurface) g = intersection_test::occt_surface(net);
  const CurveRecord* r = CurveOf(image);
  ASSERT_NE(r, nullptr);
  for (const Point3d& p : input) EXPECT_NEAR(distance_to_polyline(r, p), occt_distance(g, p), tol);
  for (int i = 0; i + 1 < r->count; ++i) {
    const Point3d &a = r->points[i], &b = r->points[i + 1];
    EXPECT_LT(occt_distance(g, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}), tol)
        << i << " of " << r->count << ": " << a.x << " " << a.y << " " << a.z << " / " << b.x << " " << b.y << " " << b.z;
  }
}

TEST_F(CurveOnSurface, PolylineCases) {
  // Two points on a plane of linear parametrisation: exactly its ends.
  const double corners[12] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0};
  const double w[4] = {1, 1, 1, 1};
  Obj3D* plane = modelling_test::make_bilinear_sheet(corners, w);
  const SurfaceData* ps = SurfaceOf(plane);
  const Point3d two[2] = {{2, 3, 0}, {7, 6, 0}};
  double u, v;
  // The order matters: FindStartParam supplies a first guess, ProjectPointToSurfaceUV refines it
  // in place, and ProjectPolyline starts from the refined parameters of the first point.
  FindStartParam(ps, &two[0].x, &u, &v);
  ProjectPointToSurfaceUV(ps, &two[0].x, u, v, &u, &v);
  ProjectedPolyline out;
  ProjectPolyline(ps, two, 2, u, v, out);
  ASSERT_EQ(out.count(), 2);
  EXPECT_NEAR(out.points[0].x, 2, 1e-9);
  EXPECT_NEAR(out.points[1].y, 6, 1e-9);

  // Beyond the neighbouring smooth piece the jump is 2.0.
  FlatGrid grid(3);
  // With three patches, 0.5 lies in the first and 2.5 in the third. The pair 0.5 and 0.7 shares a
  // patch and gives its plain difference, 0.2.
  EXPECT_EQ(ParamJump(&grid.s, 0.5, 2.5, 0), 2.0);
  EXPECT_NEAR(ParamJump(&grid.s, 0.5, 0.7, 1), 0.2, 1e-12);

  // The step search: halving stops at 2^-22; 8 halvings end with 0.01.
  auto jumpy = [](double, double* ju, double* jv) { *ju = *jv = 0.5; };
  // The variable ended tells the three outcomes apart: 0 when the halvings are used up, 1 when the
  // step is already at its lower limit, 2 when the jumps are small enough. The probes return
  // constant jumps, so the outcome depends on the starting step alone.
  int ended = -1;
  EXPECT_EQ(ChooseWalkStep(0, 100, 1.0, jumpy, &ended), 0.01);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(ChooseWalkStep(0, 100, 2.384185791015625e-7, jumpy, &ended), 2.384185791015625e-7);
  EXPECT_EQ(ended, 1);
  auto calm = [](double, double* ju, double* jv) { *ju = *jv = 0.0; };
  // Without any jump the step may grow: 0.25 is doubled to 0.5.
  EXPECT_EQ(ChooseWalkStep(0, 100, 0.25, calm, &ended), 0.5);
  EXPECT_EQ(ended, 2);

  // Step limits of a surface of revolution of a 10-point spline.
  CurveRecord* c = zor::model::new_curve_record(10);
  SurfaceData rev{};
  rev.kind = kSurfRevolution;
  // The surface borrows the curve record, so the test frees it itself, after the last use of rev.
  rev.h.revolution.curve = c;
  double du, dv;
  SampleStepLimits(&rev, &du, &dv);
  EXPECT_DOUBLE_EQ(du, 0.3);
  EXPECT_EQ(dv, 0.25);
  zor::model::free_curve_record(c);

  // Collinear points within tolerance keep only their ends; two change nothing.
  ProjectedPolyline line;
  // The parameters must match the points on the 3-wide patches, u = x / 3 and v = y / 3. The last
  // point, x = 4, has u = 4/3 and so lies in the second patch: simplifying works across a patch
  // border.
  for (int i = 0; i <= 4; ++i) {
    line.points.push_back({double(i), 1.0, 0.0});
    line.u.push_back(i / 3.0);
    line.v.push_back(1 / 3.0);
  }
  SimplifyProjection(&grid.s, line, 0.001, 0.01);
  EXPECT_EQ(line.count(), 2);
  SimplifyProjection(&grid.s, line, 0.001, 0.01);
  EXPECT_EQ(line.count(), 2);
}

TEST_F(CurveOnSurface, InsideTheDomainOneRunOfEqualCounts) {
  SplineNet net = intersection_test::wavy(3, 0.3, 1.3, 0.9, 0.2, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  std::vector<Point3d> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({0.3 + 0.12 * i, 0.5 + 0.08 * i, 0.6});
  Obj3D* uv = nullptr;
  Obj3D* image = giProjectCurves(SurfaceOf(sheet), polyline(pts), &uv);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(uv, nullptr);
  // Image and parameter curve are built in parallel, so their counts must agree.
  EXPECT_EQ(CurveOf(image)->count, CurveOf(uv)->count);
  expect_as_occt(net, pts, image, 0.01);
}

TEST_F(CurveOnSurface, AClosedCurveRoundACylinderClosesAndItsUVCurveStartsAfterTheSeam) {
  SplineNet net = intersection_test::cylinder(5, 0, 10);
  Obj3D* cyl = intersection_test::make_surface(net);
  std::vector<Point3d> pts;
  // Starting a quarter turn away from the seam, once round.
  for (int i = 0; i <= 40; ++i) {
    // The loop has radius 5.2 and z swings between 3 and 5, so the input stays off the surface and
    // has to be really projected.
    const double a = kPi / 2 + 2 * kPi * i / 40;
    pts.push_back({5.2 * std::cos(a), 5.2 * std::sin(a), 4 + std::sin(3 * a)});
  }
  // Sine and cosine of the last angle differ from the first in rounding. Copying the first point
  // closes the input exactly, and the image is then required to close exactly too.
  pts.back() = pts.front();
  Obj3D* uv = nullptr;
  Obj3D* image = giProjectCurves(SurfaceOf(cyl), polyline(pts), &uv);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(uv, nullptr);
  // The points of the parameter curve hold u in x. On this cylinder u = 0 and u = 1 are the same
  // seam, so a crossing left inside the curve would show as a step of nearly 1, far above the 0.3
  // allowed.
  const CurveRecord *r = CurveOf(image), *p = CurveOf(uv);
  EXPECT_EQ(r->points[0].x, r->points[r->count - 1].x);
  EXPECT_EQ(r->points[0].z, r->points[r->count - 1].z);
  // Started after the jump: no seam jump remains inside the parameter curve.
  for (int i = 1; i < p->count; ++i) EXPECT_LT(std::fabs(p->points[i].x - p->points[i - 1].x), 0.3) << i;
  expect_as_occt(net, pts, image, 0.01);
}

TEST_F(CurveOnSurface, AStretchOverThePoleIsProjectedFromWhereItLeavesIt) {
  SplineNet net = intersection_test::hemisphere(5);
  Obj3D* dome = intersection_test::make_surface(net);
  std::vector<Point3d> pts;
  // Up one meridian, over the pole, down the opposite one.
  for (int i = 0; i <= 30; ++i) {
    // The angle runs from 18 to 162 degrees. With y held at 0.3 the path passes close beside the
    // axis rather than through it: at i = 15 the point is (0, 0.3, 5.1).
    const double a = kPi * (0.1 + 0.8 * i / 30.0);
    pts.push_back({5.1 * std::cos(a), 0.3, 5.1 * std::sin(a)});
  }
  Obj3D* uv = nullptr;
  Obj3D* image = giProjectCurves(SurfaceOf(dome), polyline(pts), &uv);
  ASSERT_NE(image, nullptr);
  // The tolerance is twice that of the other comparisons.
  expect_as_occt(net, pts, image, 0.02);
}

TEST_F(CurveOnSurface, ALineOnAnUntrimmedSurfaceGivesAListOfOne) {
  SplineNet net = intersection_test::wavy(2, 0.2, 1, 1, 0, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  const double a[3] = {0.2, 0.2, 0.5}, b[3] = {1.7, 1.5, 0.5};
  Obj3D* line = Obj3D_CreateLine(a, b);
  EntListNode* list = giProjectCurveEntity(sheet, line);
  EXPECT_EQ(EntList_Count(list), 1);
  // The caller owns the returned list and frees it.
  EntList_Free(&list);
}

TEST_F(CurveOnSurface, APointInTheInnerBandIsNeverOnABoundary) {
  SplineNet net = intersection_test::cylinder(5, 0, 10);
  Obj3D* cyl = intersection_test::make_surface(net);
  double ut = -1, vt = -1;
  // A parameter slightly inside the edge does not count as on the boundary, while exactly 0 does.
  // In that case ut receives the matching parameter on the other side of the seam, 1. Starting ut
  // at -1 shows that it was really written.
  EXPECT_EQ(OnBound(SurfaceOf(cyl), 1.1920928955078125e-5, 0.5, &ut, &vt), 0);
  EXPECT_EQ(OnBound(SurfaceOf(cyl), 0.0, 0.5, &ut, &vt), 1);
  EXPECT_NEAR(ut, 1.0, 1e-6);
}

}  // namespace
