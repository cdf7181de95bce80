// Surface intersection in parameter space and the trimming of fillet and
// base surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/eval_services.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/fillet_trim.h"
#include "platform/report_sink.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;
using fillet_test::points_of;

const double kO[] = {0, 0, 0}, kX[] = {10, 0, 0}, kY[] = {0, 10, 0}, kZ[] = {0, 0, 10};

class FilletTrim : public fillet_test::FilletEngineTest {
 protected:
  void SetUp() override {
    FilletEngineTest::SetUp();
    plat::take_reports();
  }
};

TEST_F(FilletTrim, IntersectionInTheFirstSurfacesParameters) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  const double o[] = {5, 0, -5};
  Obj3D* wall = plane_entity(o, kY, kZ);
  EntListNode* list = IntersectSurfacesUV(floor, wall);
  ASSERT_EQ(EntList_Count(list), 1);
  Obj3D* uv = list->entity;
  EXPECT_TRUE(uv->type & kTypePolyline);
  const auto pts = points_of(uv);
  ASSERT_GE(pts.size(), 2u);
  for (const Point3d& p : pts) {
    EXPECT_NEAR(p.x, 0.5, 1e-6);
    EXPECT_EQ(p.z, 0);
  }
  EXPECT_NEAR(std::fabs(pts.back().y - pts.front().y), 1, 1e-3);
  for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&list);
  // Surfaces that do not meet: nothing.
  const double far[] = {50, 0, -5};
  EXPECT_EQ(IntersectSurfacesUV(floor, plane_entity(far, kY, kZ)), nullptr);
}

TEST_F(FilletTrim, MissingOrNonSurfaceArgumentsAreReported) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  Obj3D* line = zor::model::test::make_polyline({{0, 0, 0}, {1, 1, 1}});
  struct Case {
    Obj3D *a, *b;
    const char* text;
  } cases[] = {{nullptr, floor, "zero ptr"}, {floor, nullptr, "zero ptr"}, {line, floor, "not a surface"},
               {floor, line, "not a surface"}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectSurfacesUV(c.a, c.b), nullptr);
    const auto reports = plat::take_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message_id, -19575);
    EXPECT_EQ(reports[0].text.rfind(std::string("Assertion: ") + c.text + "\n in file INTRSUV, line ", 0), 0u)
        << reports[0].text;
  }
}

TEST_F(FilletTrim, CuttingAPlaneBackAlongALine) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  // The strip through the line x = 5, z = 1 spreads down through the floor.
  const Point3d p[4] = {{5, 5, -1}, {5, 5, 1}, {5, 0, 1}, {5, 10, 1}};
  TrimSurfaceAlongLine(floor, p, 2);
  EXPECT_TRUE(floor->type & kTypeTrimmed);
  const SurfaceData* s = SurfaceOf(floor);
  EXPECT_NE(IsUVInsideTrim(0.25, 0.5, s), IsUVInsideTrim(0.75, 0.5, s));
  EXPECT_TRUE(plat::take_reports().empty());
}

TEST_F(FilletTrim, EscDuringTheCutLeavesTheSurfaceUntrimmed) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  const Point3d p[4] = {{5, 5, -1}, {5, 5, 1}, {5, 0, 1}, {5, 10, 1}};
  {
    fillet_test::EscAfter esc(0);
    TrimSurfaceAlongLine(floor, p, 2);
  }
  EXPECT_FALSE(floor->type & kTypeTrimmed);
  EXPECT_EQ(SurfaceOf(floor)->curves, nullptr);
}

TEST_F(FilletTrim, SideOfAParameterCurve) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  const SurfaceData* s = SurfaceOf(floor);
  // The polyline u = 0.5 upwards; A right of it (x = 7), B left.
  const Point3d up[] = {{0.5, 0, 0}, {0.5, 0.25, 0}, {0.5, 0.5, 0}, {0.5, 0.75, 0}, {0.5, 1, 0}};
  int side = 0;
  EXPECT_EQ(SideOfUVCurve(s, up, 5, {7, 5, 0}, {3, 5, 0}, &side), 1);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(SideOfUVCurve(s, up, 5, {3, 5, 0}, {7, 5, 0}, &side), 1);
  EXPECT_EQ(side, -1);
  // The nearest point is the polyline's last: no span after it.
  EXPECT_EQ(SideOfUVCurve(s, up, 5, {5, 10, 0}, {5, 8, 0}, &side), 0);
  // The points on both sides of the nearest one repeat, and so does the
  // one after: no span to measure against.
  const Point3d stuck[] = {{0.5, 0.5, 0}, {0.55, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 1, 0}};
  EXPECT_EQ(SideOfUVCurve(s, stuck, 5, {5.4, 5, 0}, {5.3, 5, 0}, &side), 0);
}

TEST_F(FilletTrim, OrientedImageOfAContactCurve) {
  Obj3D* floor = plane_entity(kO, kX, kY);
  Obj3D* curve = zor::model::test::make_polyline({{2, 0, 0}, {2, 10, 0}});
  // The side away from the second chain is the curve's right side: with
  // that chain at x = 0 the image runs up, at x = 4 down.
  for (double wall_x : {0.0, 4.0}) {
    Obj3D* k1 = Obj3D_CreateChain();
    Obj3D* k2 = Obj3D_CreateChain();
    for (int i = 0; i <= 10; ++i) {
      Obj3D_ChainAddPoint(k1, 2, i, 0);
      Obj3D_ChainAddPoint(k2, wall_x, i, 2);
    }
    Obj3D* uv = OrientedUVProjection(floor, curve, k1, k2, 0);
    ASSERT_NE(uv, nullptr);
    const auto pts = points_of(uv);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_NEAR(pts.front().x, 0.2, 1e-4);
    EXPECT_EQ(pts.back().y < pts.front().y, wall_x > 2) << wall_x;
    // The chains change places with the flag.
    Obj3D* swapped = OrientedUVProjection(floor, curve, k2, k1, 1);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(points_of(swapped).front().y, pts.front().y);
  }
  EXPECT_EQ(TrimSurfaceByCurveCopy(floor, nullptr), 0);
}

}  // namespace
