// Surfaces approximated by Bezier patches with their trimming curves, and
// net surfaces, checked against OpenCASCADE's point projection.
#include "modelling/surface_approximation.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "intersection_occt.h"
#include "kernel/vector3.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "modelling/net_surface.h"

namespace {

using intersection_test::SplineNet;

// The tests build spline sheets, have them approximated by a grid of Bezier patches, and measure
// the distance between the two surfaces by sampling one and projecting onto an OpenCASCADE copy of
// the other. Trimming loops are followed separately, as curves in parameter space and as points in
// space. The net surface test uses the same grid conversion and projection, starting from boundary
// curves instead of a sheet.
constexpr double kPi = 3.141592653589793;

// The base class sets up the model first, and the global tolerance is set after it so that each
// test starts from 0.01.
class SurfaceApproximation : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.01);
  }
};

// The kind-5 grid as an OpenCASCADE B-spline: cubic, joints of multiplicity 3.
Handle(Geom_BSplineSurface) occt_grid(int nu, int nv, const double* pts) {
  SplineNet n;
  n.du = n.dv = 3;
  n.nu = nu;
  n.nv = nv;
  // The grid is stored with v running fastest: point (a, b) begins at double 3 * (a * nv + b).
  for (int a = 0; a < nu; ++a)
    for (int b = 0; b < nv; ++b) n.add(pts[3 * (a * nv + b)], pts[3 * (a * nv + b) + 1], pts[3 * (a * nv + b) + 2]);
  // Builds a clamped cubic knot vector for 3 * spans + 1 points. For 7 points there are 2 spans
  // and the knots are 0 four times, 1 three times and 2 four times: 11 in all, the 7 points plus
  // degree plus one that a B-spline needs.
  auto knots = [](int count) {
    std::vector<double> k = {0, 0, 0, 0};
    const int spans = (count - 1) / 3;
    for (int i = 1; i < spans; ++i) k.insert(k.end(), {double(i), double(i), double(i)});
    for (int i = 0; i < 4; ++i) k.push_back(spans);
    return k;
  };
  n.ku = knots(nu);
  n.kv = knots(nv);
  return intersection_test::occt_surface(n);
}

// When the projection finds no foot point the distance becomes 1e9, so the tolerance check fails
// instead of passing for want of a result.
double occt_distance(const Handle(Geom_BSplineSurface) & g, const double p[3]) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), g);
  return proj.NbPoints() ? proj.LowerDistance() : 1e9;
}

// Largest distance of surface a's samples from surface b.
double one_way(const SurfaceData* a, const Handle(Geom_BSplineSurface) & b) {
  double worst = 0;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      double P[3];
      // Samples are spread over the surface's own parameter range, ends included, giving 13 x 13
      // points. Only the position is asked for; the other outputs are null.
      GeomQuery(a, a->u_range * i / 12, a->v_range * j / 12, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      worst = std::max(worst, occt_distance(b, P));
    }
  return worst;
}

// Reads the points as consecutive doubles from the first one, so the vector must not be empty.
Obj3D* loop(const std::vector<Point3d>& uv) {
  Obj3D* e = Obj3D_PolylineFromPoints(&uv[0].x, static_cast<int>(uv.size()));
  return e;
}

TEST_F(SurfaceApproximation, AnUntrimmedSurfaceComesBackWithinToleranceBothWays) {
  SplineNet net = intersection_test::wavy(2, 0.3, 1.2, 0.8, 0.3, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  const double tol = 0.001;
  Obj3D* fresh = zor::modelling::ApproximateSurfaceEntity(sheet, tol);
  ASSERT_NE(fresh, nullptr);
  const SurfaceData* s = SurfaceOf(fresh);
  EXPECT_EQ(s->kind, kSurfBezierGrid);
  EXPECT_EQ(s->curves, nullptr);
  EXPECT_FALSE(fresh->type & kTypeTrimmed);
  const auto original = intersection_test::occt_surface(net);
  const auto approx = occt_grid(s->h.bezier.n, s->h.bezier.m, &s->h.bezier.points[0].x);
  // One direction alone would not do: a result covering just part of the sheet would still lie
  // close to it, and only sampling the sheet against the result shows the gap.
  EXPECT_LT(one_way(s, original), tol);
  EXPECT_LT(one_way(SurfaceOf(sheet), approx), tol);
}

// Both calls have to give the same grid, point for point, although the requested tolerances differ
// by a factor of ten. The heights are compared exactly, since equal tolerances lead through the
// same arithmetic.
TEST_F(SurfaceApproximation, AToleranceBelowTheSmallestIsUsedAsIt) {
  SplineNet net = intersection_test::wavy(1, 0.2, 1.0, 0.5, 0.0, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  Obj3D* fine = zor::modelling::ApproximateSurfaceEntity(sheet, 0.00001);
  Obj3D* floor = zor::modelling::ApproximateSurfaceEntity(sheet, 0.0001);
  ASSERT_NE(fine, nullptr);
  ASSERT_NE(floor, nullptr);
  const BezierGridPart &a = SurfaceOf(fine)->h.bezier, &b = SurfaceOf(floor)->h.bezier;
  ASSERT_EQ(a.n, b.n);
  ASSERT_EQ(a.m, b.m);
  for (int i = 0; i < a.n * a.m; ++i) EXPECT_EQ(a.points[i].z, b.points[i].z);
}

TEST_F(SurfaceApproximation, TwoTrimmingLoopsGiveTwoClosedParameterCurves) {
  SplineNet net = intersection_test::wavy(2, 0.2, 1.0, 0.7, 0.1, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  std::vector<Point3d> outer = {{0.05, 0.05, 0}, {0.95, 0.05, 0}, {0.95, 0.95, 0}, {0.05, 0.95, 0}, {0.05, 0.05, 0}};
  std::vector<Point3d> hole;
  for (int i = 0; i <= 24; ++i)
    hole.push_back({0.5 + 0.2 * std::cos(2 * kPi * i / 24), 0.5 + 0.2 * std::sin(2 * kPi * i / 24), 0});
  // The sine of a full turn is not exactly zero in floating point, so the last point is
  // overwritten to close the loop exactly.
  hole.back() = hole.front();
  for (const auto& l : {outer, hole}) {
    Obj3D* c = loop(l);
    ASSERT_EQ(Obj3D_AttachToSurface(c, sheet), 1);
    Obj3D_Unlink(c);
  }
  // The flag is set by hand once both loops are attached; the result is then expected to carry it
  // as well.
  sheet->type |= kTypeTrimmed;
  Obj3D* fresh = zor::modelling::ApproximateSurfaceEntity(sheet, 0.001);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->type & kTypeTrimmed);
  const SurfaceData* s = SurfaceOf(fresh);
  ASSERT_EQ(EntList_Count(s->curves), 2);
  for (EntListNode* n = s->curves; n; n = n->next) {
    const CurveRecord* r = CurveOf(n->entity);
    // A closed curve repeats its first point, so four points are the fewest that enclose an area.
    // The ends are compared exactly because closure must not depend on a tolerance.
    ASSERT_GE(r->count, 4);
    EXPECT_EQ(r->points[0].x, r->points[r->count - 1].x);
    EXPECT_EQ(r->points[0].y, r->points[r->count - 1].y);
    EXPECT_TRUE(n->entity->type & kTypeOnSurface);
  }
}

// The curve is a straight parameter line of two points at v = 0.5, but the sheet is wavy beneath
// it. More than three points in space show that it was subdivided, and each of them keeps its
// parameter pair in the same position of the other vector.
TEST_F(SurfaceApproximation, ATrimmingCurveIsRefinedInSpace) {
  SplineNet net = intersection_test::wavy(2, 0.3, 2.0, 1.0, 0.0, 0);
  Obj3D* sheet = intersection_test::make_surface(net);
  CurveRecord* T = zor::model::new_curve_record(2);
  T->points[0] = {0.1, 0.5, 0};
  T->points[1] = {0.9, 0.5, 0};
  std::vector<Point3d> uv, xyz;
  ASSERT_TRUE(zor::modelling::TrimCurveToSpace(SurfaceOf(sheet), T, 0.001, uv, xyz));
  EXPECT_GT(xyz.size(), 3u);
  EXPECT_EQ(uv.size(), xyz.size());
  zor::model::free_curve_record(T);
}

TEST_F(SurfaceApproximation, NetCurvesLieOnTheirSurface) {
  // Four curves of a saddle z = 0.1 x y over [0, 3]^2 (each exact as a cubic).
  auto spline = [](std::vector<Vector3> pts) {
    std::vector<double> flat;
    for (const Vector3& p : pts) flat.insert(flat.end(), {p.x(), p.y(), p.z()});
    Obj3D* e = Obj3D_PolylineFromPoints(flat.data(), static_cast<int>(pts.size()));
    Obj3D_SetType(e, kTypeSpline);
    return e;
  };
  // Control points at even thirds make each cubic a straight line. On y = 3, for instance, z = 0.3
  // x gives the heights 0, 0.3, 0.6 and 0.9, and the curves of both directions meet at the four
  // corners.
  Obj3D* x0 = spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Obj3D* x1 = spline({{0, 3, 0}, {1, 3, 0.3}, {2, 3, 0.6}, {3, 3, 0.9}});
  Obj3D* y0 = spline({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
  Obj3D* y1 = spline({{3, 0, 0}, {3, 1, 0.3}, {3, 2, 0.6}, {3, 3, 0.9}});
  EntListNode *xs = nullptr, *ys = nullptr;
  EntList_Append(&xs, x0);
  EntList_Append(&xs, x1);
  EntList_Append(&ys, y0);
  EntList_Append(&ys, y1);
  int nu = 0, nv = 0;
  double* p = nullptr;
  ASSERT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), 1);
  const auto g = occt_grid(nu, nv, p);
  for (Obj3D* c : {x0, x1, y0, y1})
    for (int k = 0; k <= 10; ++k) {
      double P[3];
      curve_eval(CurveOf(c), k / 10.0, P);
      EXPECT_LT(occt_distance(g, P), 0.01);
    }
  // The grid returned by the net function is owned by the caller and is released with free, not
  // delete.
  std::free(p);
  EntList_Free(&xs);
  EntList_Free(&ys);
}

}  // namespace
