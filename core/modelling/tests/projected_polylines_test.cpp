// Curves mapped onto surfaces vertex by vertex: a line onto an untrimmed
// sheet, a trimmed sheet with a hole, wrong arguments, a closed curve, and
// every vertex checked against OpenCASCADE's nearest point.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "model/eval_services.h"
#include "model/point_projection.h"
#include "modelling/curve_on_surface.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class ProjectedPolylines : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    projection_state() = ProjectionState{};
    set_global_tolerance(0.01);
  }
  static std::vector<Point3d> points(Obj3D* polyline) {
    const CurveRecord* c = CurveOf(polyline);
    return {c->points, c->points + c->count};
  }
  static std::vector<Obj3D*> entities(EntListNode* list) {
    std::vector<Obj3D*> out;
    for (EntListNode* n = list; n; n = n->next) out.push_back(n->entity);
    return out;
  }
};

double bump(double x, double y) { return 2 * std::sin(x / 7) * std::cos(y / 9); }

TEST_F(ProjectedPolylines, LineOnUntrimmedSheetIsAListOfOnePolyline) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  Obj3D* line = make_polyline({{2, 5, 3}, {18, 15, 3}});
  EntListNode* list = giProjectCurveEntity(sheet, line);
  const std::vector<Obj3D*> result = entities(list);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(result[0]->type & kTypePolyline);
  const std::vector<Point3d> p = points(result[0]);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].x, 2, 1e-3);
  EXPECT_NEAR(p[0].y, 5, 1e-3);
  EXPECT_NEAR(p[1].x, 18, 1e-3);
  EXPECT_NEAR(p[1].y, 15, 1e-3);
  EXPECT_NEAR(p[1].z, 0, 1e-12);
  EntList_Free(&list);
}

TEST_F(ProjectedPolylines, SurfaceAndParameterPolylinesHaveEqualCounts) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  Obj3D* spline = make_spline(straight_points({1, 4, 2}, {19, 16, 2}, 3));
  Obj3D* uv = nullptr;
  Obj3D* xyz = giProjectCurves(SurfaceOf(sheet), spline, &uv);
  ASSERT_NE(xyz, nullptr);
  ASSERT_NE(uv, nullptr);
  const std::vector<Point3d> p = points(xyz), q = points(uv);
  ASSERT_EQ(p.size(), q.size());
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(q[i].x, p[i].x / 10, 1e-9);
    EXPECT_NEAR(q[i].y, p[i].y / 10, 1e-9);
    EXPECT_EQ(q[i].z, 0);
  }
}

TEST_F(ProjectedPolylines, TrimmedSheetCutsTheImageAtItsHole) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  add_loop(sheet, uv_square(0, 2, true));
  add_loop(sheet, uv_square(0.8, 1.2, false));  // x, y in [8, 12]
  Obj3D* line = make_polyline({{2, 10, 3}, {18, 10, 3}});
  EntListNode* list = giProjectCurveEntity(sheet, line);
  std::vector<Obj3D*> pieces = entities(list);
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<Point3d> a = points(pieces[0]), b = points(pieces[1]);
  if (a.front().x > b.front().x) std::swap(a, b);
  EXPECT_NEAR(a.front().x, 2, 1e-3);
  EXPECT_NEAR(a.back().x, 8, 1e-6);
  EXPECT_NEAR(b.front().x, 12, 1e-6);
  EXPECT_NEAR(b.back().x, 18, 1e-3);
  EntList_Free(&list);
}

TEST_F(ProjectedPolylines, CurveOverTheHoleOnlyGivesNothing) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  add_loop(sheet, uv_square(0, 2, true));
  add_loop(sheet, uv_square(0.5, 1.5, false));
  const int before = list_size(pending_list());
  EXPECT_EQ(giProjectCurveEntity(sheet, make_polyline({{7, 10, 3}, {13, 10, 3}})), nullptr);
  // The polyline made for the test is the one new pending entity.
  EXPECT_EQ(list_size(pending_list()), before + 1);
}

TEST_F(ProjectedPolylines, WrongKindsAreRefused) {
  Obj3D* sheet = make_flat_sheet(1, 1, 10, 10);
  Obj3D* line = make_polyline({{1, 1, 1}, {9, 9, 1}});
  EXPECT_EQ(giProjectCurveEntity(line, line), nullptr);
  EXPECT_EQ(giProjectCurveEntity(sheet, sheet), nullptr);
  EXPECT_EQ(giProjectCurveEntity(nullptr, line), nullptr);
}

TEST_F(ProjectedPolylines, ClosedCurveClosesExactlyAndStartsAfterItsJump) {
  Obj3D* sheet = make_flat_sheet(3, 2, 30, 20);
  // Two steps jump by more than 0.3 of the u range (0.9): (5, 5) to
  // (25, 5) and (25, 6) to (5, 6); the later one is where the parameter
  // polyline starts, without repeating a point and closed again.
  Obj3D* loop = make_polyline({{5, 5, 4}, {25, 5, 4}, {25, 6, 4}, {5, 6, 4}, {5, 5, 4}});
  Obj3D* uv = nullptr;
  Obj3D* xyz = giProjectCurves(SurfaceOf(sheet), loop, &uv);
  ASSERT_NE(xyz, nullptr);
  ASSERT_NE(uv, nullptr);
  const std::vector<Point3d> p = points(xyz), q = points(uv);
  ASSERT_EQ(p.size(), 5u);
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(p.front().x, p.back().x);
  EXPECT_EQ(p.front().y, p.back().y);
  EXPECT_NEAR(p[1].x, 25, 1e-3);  // the surface polyline keeps its order
  const double expected[][2] = {{0.5, 0.6}, {0.5, 0.5}, {2.5, 0.5}, {2.5, 0.6}, {0.5, 0.6}};
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_NEAR(q[i].x, expected[i][0], 1e-4) << i;
    EXPECT_NEAR(q[i].y, expected[i][1], 1e-4) << i;
  }
  EXPECT_EQ(q.front().x, q.back().x);
  EXPECT_EQ(q.front().y, q.back().y);
}

TEST_F(ProjectedPolylines, VerticesAreTheNearestPointsOfOpenCascade) {
  set_global_tolerance(1e-6);
  Obj3D* sheet = make_bezier_sheet(3, 2, 30, 20, bump);
  Obj3D* polyline =
      make_polyline({{2, 3, 3}, {6, 9, 1}, {10, 18, 1}, {15, 10, -2}, {20, 1, 2}, {24, 8, 0}, {28, 17, 4}});
  Obj3D* xyz = giProjectCurves(SurfaceOf(sheet), polyline, nullptr);
  ASSERT_NE(xyz, nullptr);
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet));
  const std::vector<Point3d> p = points(xyz), P = points(polyline);
  ASSERT_GE(p.size(), P.size());
  // Each vertex's image is among the surface points: the nearest of them is
  // as far from the vertex as the surface itself is.
  for (size_t i = 0; i < P.size(); ++i) {
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[i].x, P[i].y, P[i].z), ref);
    ASSERT_GT(proj.NbPoints(), 0);
    double ours = 1e300;
    for (const Point3d& k : p) ours = std::min(ours, std::hypot(k.x - P[i].x, k.y - P[i].y, k.z - P[i].z));
    EXPECT_NEAR(ours, proj.LowerDistance(), 1e-5) << i;
  }
}

}  // namespace
}  // namespace zor::model::test
