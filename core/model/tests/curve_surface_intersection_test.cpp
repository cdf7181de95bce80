// Curve-surface hits: a touch gives one point, hits closer than the merge
// radius count once, and crossings of a wavy sheet match OpenCASCADE's.
#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <cmath>
#include <functional>
#include <vector>

#include "model/curve_surface_intersection.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class CurveSurfaceHits : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
  }
};

std::vector<Point3d> points_of(EntListNode* list) {
  std::vector<Point3d> out;
  for (; list; list = list->next) out.push_back(PointOf(list->entity)->point);
  return out;
}

TEST_F(CurveSurfaceHits, CountsOnAFlatSheet) {
  struct Case {
    const char* name;
    std::function<Obj3D*()> curve;
    double tolerance;
    std::vector<double> xs;  // where the hits lie along x (y 1, z 0)
  } cases[] = {
      {"a touch", [] { return make_spline({{0, 1, 1}, {1, 1, -1.0 / 3}, {2, 1, -1.0 / 3}, {3, 1, 1}}); }, 0.05, {1.5}},
      {"hits 0.6 apart", [] { return make_polyline({{0.9, 1, 1}, {1.5, 1, -1}, {2.1, 1, 1}}); }, 0.05, {1.5}},
      {"hits 0.8 apart", [] { return make_polyline({{0.7, 1, 1}, {1.5, 1, -1}, {2.3, 1, 1}}); }, 0.05, {1.1, 1.9}},
      {"hits 0.6 apart at a finer tolerance", [] { return make_polyline({{0.9, 1, 1}, {1.5, 1, -1}, {2.1, 1, 1}}); },
       0.01, {1.2, 1.8}},
      {"a line through", [] { return make_polyline({{2, 1, 3}, {2.5, 1, -3}}); }, 0.05, {2.25}},
      {"a line beside", [] { return make_polyline({{2, 1, 3}, {2, 1, 1}}); }, 0.05, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_model();
    set_global_tolerance(c.tolerance);
    Obj3D* sheet = make_flat_sheet(2, 1, 4, 2, 0);
    EntListNode* list = IntersectCurveSurface(sheet, c.curve());
    const std::vector<Point3d> hits = points_of(list);
    ASSERT_EQ(hits.size(), c.xs.size());
    for (double x : c.xs) {
      double nearest = 1e30;
      for (const Point3d& h : hits) nearest = std::min(nearest, std::hypot(h.x - x, h.y - 1, h.z));
      // A merged pair is reported at either of its hits.
      EXPECT_LT(nearest, c.xs.size() == 1 && hits.size() == 1 ? 0.31 : 0.01) << x;
    }
    EntList_Free(&list);
  }
}

double wave(double x, double y) { return std::sin(x) * std::cos(y / 2); }

TEST_F(CurveSurfaceHits, WavySheetMatchesOpenCascade) {
  Obj3D* sheet = make_bezier_sheet(6, 4, 9, 6, wave);
  // Curves that cross the sheet steeply: where a curve runs within 0.01
  // of the sheet without crossing, that counts as a hit here and not there.
  const std::vector<Point3d> curves[] = {
      {{0, 3, 1.5}, {3, 2, -1.5}, {6, 4, 1.5}, {9, 3, -1.5}},
      {{1, 0.5, -2}, {2, 2, 3}, {6, 4, -3}, {8, 5.5, 2}},
  };
  for (const auto& pts : curves) {
    Obj3D* curve = make_spline(pts);
    Handle(Geom_BSplineCurve) rc = occt_curve(CurveOf(curve));
    Handle(Geom_BSplineSurface) rs = occt_surface(SurfaceOf(sheet));
    GeomAPI_IntCS ref(rc, rs);
    ASSERT_TRUE(ref.IsDone());
    EntListNode* list = IntersectCurveSurface(sheet, curve);
    const std::vector<Point3d> hits = points_of(list);
    EXPECT_EQ(static_cast<int>(hits.size()), ref.NbPoints());
    for (int i = 1; i <= ref.NbPoints(); ++i) {
      const gp_Pnt p = ref.Point(i);
      double nearest = 1e30;
      for (const Point3d& h : hits) nearest = std::min(nearest, std::hypot(h.x - p.X(), h.y - p.Y(), h.z - p.Z()));
      EXPECT_LT(nearest, 0.01);
    }
    EntList_Free(&list);
  }
}

}  // namespace
}  // namespace zor::model::test
