// Polylines of a surface's parameter plane cut to its trimmed region.
#include "modelling/trim_polyline.h"

#include <gtest/gtest.h>

#include "../../model/tests/model_fixture.h"
#include "model/spline_surface.h"

namespace {

using zor::model::test::ModelTest;

// A flat sheet x = 10u, y = 10v over the unit square, trimmed by the square
// loop (0.2 .. 0.8)^2 when `trimmed`.
Obj3D* make_sheet(bool trimmed) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  const double knots[] = {0, 0, 1, 1};
  const double pts[] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0};
  const double w[] = {1, 1, 1, 1};
  s->h.spline.surface = zor::model::make_spline_surface(pts, w, knots, 1, 2, knots, 1, 2);
  s->h.spline.u_interval[1] = s->h.spline.v_interval[1] = 1;
  if (trimmed) {
    Obj3D* loop = zor::model::test::make_polyline({{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}, {0.2, 0.2, 0}});
    EntList_Prepend(&s->curves, loop);
  }
  return e;
}

class TrimPolyline : public ModelTest {};

TEST_F(TrimPolyline, LeavingAndReenteringGivesTwoPiecesLastFirst) {
  Obj3D* sheet = make_sheet(true);
  // From inside out across u = 0.8, up, and back in: breaks at 0.5 and 2.5.
  Obj3D* uv = zor::model::test::make_polyline({{0.5, 0.3, 0}, {1.1, 0.3, 0}, {1.1, 0.7, 0}, {0.5, 0.7, 0}});
  EntListNode* uv_pieces = nullptr;
  EntListNode* pieces = TrimPolylineBySurfaceEntity(sheet, uv, nullptr, &uv_pieces);
  ASSERT_EQ(EntList_Count(pieces), 2);
  ASSERT_EQ(EntList_Count(uv_pieces), 2);
  const CurveRecord* last = CurveOf(pieces->entity);
  const CurveRecord* first = CurveOf(pieces->next->entity);
  ASSERT_EQ(first->count, 2);
  EXPECT_NEAR(first->points[0].x, 5, 1e-12);
  EXPECT_NEAR(first->points[1].x, 8, 1e-12);  // interpolated exit point
  EXPECT_NEAR(first->points[1].y, 3, 1e-12);
  ASSERT_EQ(last->count, 2);
  EXPECT_NEAR(last->points[0].x, 8, 1e-12);
  EXPECT_NEAR(last->points[0].y, 7, 1e-12);
  EXPECT_NEAR(last->points[1].x, 5, 1e-12);
  EXPECT_EQ(pieces->entity->type, static_cast<uint32_t>(kTypePolyline));
  EXPECT_NEAR(CurveOf(uv_pieces->next->entity)->points[1].x, 0.8, 1e-12);
  EntList_Free(&pieces);
  EntList_Free(&uv_pieces);
}

TEST_F(TrimPolyline, UntrimmedSurfaceGivesTheWholePolylineOnTheSurface) {
  Obj3D* sheet = make_sheet(false);
  Obj3D* uv = zor::model::test::make_polyline({{0.1, 0.1, 0}, {0.9, 0.5, 0}});
  EntListNode* pieces = TrimPolylineBySurfaceEntity(sheet, uv, nullptr, nullptr);
  ASSERT_EQ(EntList_Count(pieces), 1);
  const CurveRecord* c = CurveOf(pieces->entity);
  ASSERT_EQ(c->count, 2);
  EXPECT_NEAR(c->points[1].x, 9, 1e-12);
  EXPECT_NEAR(c->points[1].y, 5, 1e-12);
  EntList_Free(&pieces);
  // A polyline wholly outside a trimmed surface gives nothing.
  Obj3D* trimmed = make_sheet(true);
  Obj3D* away = zor::model::test::make_polyline({{0.05, 0.05, 0}, {0.1, 0.1, 0}});
  EXPECT_EQ(TrimPolylineBySurfaceEntity(trimmed, away, nullptr, nullptr), nullptr);
}

}  // namespace
