// Planar sections: two pieces around a hole, a closed cut, the box test,
// a shell's pieces joined, the step growth, and the curves against
// OpenCASCADE's surface-plane intersection.
#include <gtest/gtest.h>

#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Plane.hxx>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/curve_tessellate.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/views.h"
#include "modelling/planar_section.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

using zor::modelling::SectionContext;

// Common start for the section tests: work view 0, where a line drawn in x and y cuts with the
// vertical plane through it, and a tolerance of 0.05 that single tests tighten when they need the
// traced points themselves.
class PlanarSection : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
    SetWorkView(0);
  }
  // Display and extent are built from the control points as they are now, so a test that moves
  // points must do so before calling this.
  static Obj3D* shown(Obj3D* e) {
    build_surface_display(e);
    Obj3D_UpdateExtent(e);
    return e;
  }
  static std::vector<Obj3D*> entities(EntListNode* list) {
    std::vector<Obj3D*> out;
    for (; list; list = list->next) out.push_back(list->entity);
    return out;
  }
  // The caller owns the list node and releases it with EntList_Free.
  static EntListNode* one(Obj3D* e) {
    EntListNode* list = nullptr;
    EntList_Prepend(&list, e);
    return list;
  }
  static Point3d end_point(Obj3D* e, double t) {
    Point3d p;
    Obj3D_EvalPoint(e, t, &p.x, nullptr, nullptr);
    return p;
  }
};

double bump(double x, double y) { return 2 * std::sin(x / 7) * std::cos(y / 9); }
// The height is 3 at (10, 10) and falls with the squared distance, so it reaches 1 where that
// square is 40, a ring of radius about 6.3 well inside the 20 x 20 sheet.
double dome(double x, double y) { return 3 - ((x - 10) * (x - 10) + (y - 10) * (y - 10)) / 20; }

TEST_F(PlanarSection, PlaneThroughAHoleGivesTwoCurves) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  add_loop(sheet, uv_square(0, 2, true));
  // Parameters 0 to 2 cover 20 units, so the hole from 0.8 to 1.2 spans 8 to 12 in x and y. The
  // plane y = 10 runs through its middle and leaves the pieces 0 to 8 and 12 to 20.
  add_loop(sheet, uv_square(0.8, 1.2, false));
  shown(sheet);
  Obj3D* line = make_polyline({{-5, 10, 0}, {25, 10, 0}});
  EntListNode* targets = one(sheet);
  EntListNode* curves = SectionEntities(line, targets);
  const std::vector<Obj3D*> c = entities(curves);
  ASSERT_EQ(c.size(), 2u);
  for (Obj3D* e : c) {
    const Point3d a = end_point(e, 0), b = end_point(e, 1);
    EXPECT_NEAR(a.y, 10, 1e-3);
    EXPECT_NEAR(b.y, 10, 1e-3);
    // Neither the direction of a curve nor the order of the two is fixed, so the ends are sorted
    // by x and either piece is accepted.
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    const bool left = std::fabs(lo) < 1e-3 && std::fabs(hi - 8) < 1e-2;
    const bool right = std::fabs(lo - 12) < 1e-2 && std::fabs(hi - 20) < 1e-3;
    EXPECT_TRUE(left || right) << lo << " " << hi;
  }
  // Sectioning must leave the global tolerance at the value that SetUp gave it.
  EXPECT_DOUBLE_EQ(global_tolerance(), 0.05);
  EntList_Free(&curves);
  EntList_Free(&targets);
}

TEST_F(PlanarSection, ClosedCutEndsOnItsStart) {
  SetWorkView(1);  // the plane z = 1 through a line in the XZ view
  // With a tolerance this small the result keeps many vertices, which lets the test check points
  // on the cut and not just its ends.
  set_global_tolerance(1e-5);
  Obj3D* sheet = shown(make_bezier_sheet(4, 4, 20, 20, dome));
  SectionContext cx;
  Obj3D* line = make_polyline({{0, 0, 1}, {20, 0, 1}});
  ASSERT_EQ(cx.set_plane(line), 1);
  ASSERT_EQ(cx.section_surface(sheet, 1), 1);
  // The result list passes to the caller, who frees it below.
  EntListNode* curves = cx.take_result();
  const std::vector<Obj3D*> c = entities(curves);
  ASSERT_EQ(c.size(), 1u);
  const CurveRecord* r = CurveOf(c[0]);
  ASSERT_GT(r->count, 10);
  // The comparison is exact on purpose: a closed cut has to repeat its first point as its last,
  // not merely come near it.
  EXPECT_EQ(r->points[0].x, r->points[r->count - 1].x);
  EXPECT_EQ(r->points[0].y, r->points[r->count - 1].y);
  for (int i = 0; i < r->count; ++i) EXPECT_NEAR(r->points[i].z, 1, 1e-4);
  EntList_Free(&curves);
}

TEST_F(PlanarSection, PlaneBesideTheBoxIsNotEvaluated) {
  Obj3D* sheet = shown(make_flat_sheet(2, 2, 20, 20));
  SectionContext cx;
  cx.set_plane(make_polyline({{-5, 30, 0}, {25, 30, 0}}));
  // The counter is read after set_plane, so the difference belongs to section_surface alone. The
  // plane y = 30 misses the sheet, which ends at y = 20.
  const int before = cx.evaluations();
  // Finding no crossing still counts as success: the call returns 1 and the result list is null.
  EXPECT_EQ(cx.section_surface(sheet, 1), 1);
  EXPECT_EQ(cx.evaluations(), before);
  EXPECT_EQ(cx.take_result(), nullptr);
}

TEST_F(PlanarSection, ShellPiecesThatMeetBecomeOneCurve) {
  Obj3D* a = make_flat_sheet(1, 1, 10, 10);
  Obj3D* b = make_flat_sheet(1, 1, 10, 10);
  BezierGridPart& g = SurfaceOf(b)->h.bezier;
  // Moving the second sheet by 10 makes the two share the edge x = 10. This has to come before
  // shown(), or the display and extent would describe the old place.
  for (int i = 0; i < g.n * g.m; ++i) g.points[i].x += 10;
  shown(a), shown(b);
  Obj3D* shell = make_shell({a, b});
  Obj3D_UpdateExtent(shell);
  EntListNode* targets = one(shell);
  // The line climbs from y = 4 to y = 6 and passes the shared edge at (10, 5), inside both sheets.
  // Each sheet gives one piece, and the joined curve must reach from x = 0 to x = 20.
  EntListNode* curves = SectionEntities(make_polyline({{-5, 4, 0}, {25, 6, 0}}), targets);
  const std::vector<Obj3D*> c = entities(curves);
  ASSERT_EQ(c.size(), 1u);
  const Point3d p = end_point(c[0], 0), q = end_point(c[0], 1);
  EXPECT_NEAR(std::min(p.x, q.x), 0, 1e-3);
  EXPECT_NEAR(std::max(p.x, q.x), 20, 1e-3);
  EntList_Free(&curves);
  EntList_Free(&targets);
}

TEST_F(PlanarSection, StepsAtMostDouble) {
  set_global_tolerance(1e-5);  // polylines through the traced points
  Obj3D* sheet = shown(make_bezier_sheet(3, 2, 30, 20, bump));
  EntListNode* targets = one(sheet);
  EntListNode* curves = SectionEntities(make_polyline({{0, 1, 0}, {30, 19, 0}}), targets);
  ASSERT_EQ(entities(curves).size(), 1u);
  const CurveRecord* r = CurveOf(curves->entity);
  ASSERT_GT(r->count, 3);
  // Starting at 2 means the first step, from point 0 to point 1, is never used as the base of a
  // comparison.
  for (int i = 2; i + 1 < r->count; ++i) {
    const double before = std::hypot(r->points[i].x - r->points[i - 1].x, r->points[i].y - r->points[i - 1].y);
    const double after = std::hypot(r->points[i + 1].x - r->points[i].x, r->points[i + 1].y - r->points[i].y);
    // Lengths are taken in x and y only while the surface also rises and falls, so the limit is
    // 2.2 and not exactly 2.
    EXPECT_LE(after, 2.2 * before) << i;
  }
  EntList_Free(&curves);
  EntList_Free(&targets);
}

TEST_F(PlanarSection, CurvesAgreeWithOpenCascade) {
  Obj3D* sheet = shown(make_bezier_sheet(3, 2, 30, 20, bump));
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet));
  struct Case {
    Point3d a, b;
  } cases[] = {{{0, 1, 0}, {30, 19, 0}}, {{15, -5, 0}, {15, 25, 0}}, {{-5, 3, 0}, {35, 8, 0}}};
  for (const Case& k : cases) {
    EntListNode* targets = one(sheet);
    EntListNode* curves = SectionEntities(make_polyline({k.a, k.b}), targets);
    const std::vector<Obj3D*> ours = entities(curves);
    // The normal is the line's direction turned by 90 degrees in the xy plane, with no z part, so
    // the reference plane stands upright on the line. For the cut at x = 15 it is (-30, 0, 0)
    // before gp_Dir scales it to unit length.
    const gp_Dir normal(-(k.b.y - k.a.y), k.b.x - k.a.x, 0);
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(k.a.x, k.a.y, 0), normal);
    GeomAPI_IntSS theirs(ref, plane, 1e-7);
    ASSERT_TRUE(theirs.IsDone());
    EXPECT_EQ(int(ours.size()), theirs.NbLines());
    for (Obj3D* e : ours) {
      // The curve is flattened to 1e-4, far below the 0.05 allowed, so the flattening hardly adds
      // to the measured distances.
      Obj3D* poly = Obj3D_ToPolylineTol(e, 1e-4);
      const CurveRecord* r = CurveOf(poly);
      for (int i = 0; i < r->count; ++i) {
        // Which reference line belongs to this curve is not known, so the nearest of them counts.
        // If no line offers a projection, the start value stays and the check fails.
        double best = 1e9;
        for (int l = 1; l <= theirs.NbLines(); ++l) {
          GeomAPI_ProjectPointOnCurve on(gp_Pnt(r->points[i].x, r->points[i].y, r->points[i].z), theirs.Line(l));
          if (on.NbPoints() > 0) best = std::min(best, on.LowerDistance());
        }
        EXPECT_LT(best, 0.05);
      }
      // And the reference's points lie on our curve.
      const Handle(Geom_Curve) c = theirs.Line(1);
      for (int i = 0; i <= 10; ++i) {
        const double t = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / 10;
        const gp_Pnt p = c->Value(t);
        const double q[3] = {p.X(), p.Y(), p.Z()};
        if (ours.size() == 1) { EXPECT_LT(SectionContext::distance_to_polyline(q, poly), 0.05); }
      }
    }
    EntList_Free(&curves);
    EntList_Free(&targets);
  }
}

}  // namespace
}  // namespace zor::model::test
