// Parameter lines followed within the tolerance (checked against
// OpenCASCADE's projection onto the same sheet) and the curves of trimming
// loops, split at corners of at least the angle tolerance.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/surface_boundary_curves.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

// Curves are made on a rippled Bezier sheet, either between two parameter points or along the
// sheet's trimming loops, and the results are examined as splines. Lines are sampled and projected
// onto an OpenCASCADE copy of the sheet, while loop curves are counted in the model's entity list.
// Both depend on the global tolerances, which the fixture sets after the base setup. The angle
// tolerance is 45 degrees in radians, so the right angles of a square split a loop and gentle
// turns do not.
class SurfaceBoundary : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
    param_set_double("Sys/Main/TolAngle", 0.785398);
  }
};

double ripple(double x, double y) { return 1.5 * std::sin(x / 1.5) * std::cos(y / 2); }

Point3d surface_at(Obj3D* e, double u, double v) {
  Point3d p;
  GeomQuery(SurfaceOf(e), u, v, &p.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return p;
}

TEST_F(SurfaceBoundary, UvLineFollowsTheSurface) {
  struct Case {
    const char* name;
    double us, vs, ue, ve, tolerance;
  } cases[] = {
      {"along u", 0, 1, 4, 1, 0.05},
      {"along v backwards", 2.5, 3, 2.5, 0, 0.05},
      {"diagonal", 0, 0, 4, 3, 0.05},
      {"diagonal, fine tolerance", 0, 3, 4, 0, 0.001},
      {"short", 1, 1, 1.001, 1, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tolerance is set before the line is made, because SurfaceUVLine takes no tolerance
    // argument.
    set_global_tolerance(c.tolerance);
    Obj3D* sheet = make_bezier_sheet(4, 3, 12, 9, ripple);
    Obj3D* line = SurfaceUVLine(sheet, c.us, c.vs, c.ue, c.ve);
    ASSERT_NE(line, nullptr);
    // The kind is held in the low 16 bits of the type, so flags above them are masked off before
    // comparing.
    EXPECT_EQ(line->type & 0xffff, kTypeSpline);
    Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet));
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
      double q[3];
      Obj3D_EvalPoint(line, i / 100.0, q, nullptr, nullptr);
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(q[0], q[1], q[2]), ref);
      ASSERT_GT(proj.NbPoints(), 0);
      worst = std::max(worst, proj.LowerDistance());
    }
    EXPECT_LT(worst, c.tolerance);
    double a[3], b[3];
    Obj3D_EvalPoint(line, 0, a, nullptr, nullptr);
    Obj3D_EvalPoint(line, 1, b, nullptr, nullptr);
    // The ends have to meet the surface points almost exactly, while the inside of the line may
    // stray up to the tolerance.
    EXPECT_LT(dist(a, surface_at(sheet, c.us, c.vs)), 1e-9);
    EXPECT_LT(dist(b, surface_at(sheet, c.ue, c.ve)), 1e-9);
  }
}

// Ends that differ by 1e-8 in v count as equal and give null, as does a null sheet.
TEST_F(SurfaceBoundary, EqualEndsGiveNoLine) {
  Obj3D* sheet = make_flat_sheet(2, 2, 4, 4);
  EXPECT_EQ(SurfaceUVLine(sheet, 1, 1, 1, 1 + 1e-8), nullptr);
  EXPECT_EQ(SurfaceUVLine(nullptr, 0, 0, 1, 1), nullptr);
}

// Walks the model's list, so only entities that were added to it are counted.
int committed_splines() {
  int n = 0;
  for (Obj3D* e = model_list().head; e; e = e->next) n += (e->type & 0xffff) == kTypeSpline;
  return n;
}

TEST_F(SurfaceBoundary, LoopCurvesSplitAtCorners) {
  // A loop of 24 points round a circle turns by 15 degrees at each point.
  std::vector<Point3d> round;
  // The negative angle runs the loop clockwise. The two radii differ, so the turns vary around 15
  // degrees but stay far below the 45 that would split the curve.
  for (int i = 0; i <= 24; ++i) {
    const double a = -2 * M_PI * i / 24;
    round.push_back({2 + 1.5 * std::cos(a), 1.5 + 1.2 * std::sin(a), 0});
  }
  struct Case {
    const char* name;
    std::vector<std::vector<Point3d>> loops;
    int curves;
  } cases[] = {
      {"square: a curve per side", {uv_square(0.5, 2.5, true)}, 4},
      {"round: one curve", {round}, 1},
      {"square with a square hole", {uv_square(0.2, 2.8, true), uv_square(1, 2, false)}, 8},
      {"a loop of one point", {{{1, 1, 0}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty model; otherwise splines of the case before would be counted
    // again.
    reset_model();
    Obj3D* sheet = make_bezier_sheet(4, 3, 12, 9, ripple);
    for (const auto& loop : c.loops) add_loop(sheet, loop);
    Undo_NewStep();
    // Success is also expected for the loop of one point, which yields no curve. The undo step
    // opened before the call is then closed by the drop of empty steps. The square with a hole
    // gives four sides for each loop, eight curves.
    EXPECT_EQ(TrimLoopCurves(sheet), 1);
    Undo_DropEmptyStep();
    EXPECT_EQ(committed_splines(), c.curves);
  }
}

}  // namespace
}  // namespace zor::model::test
