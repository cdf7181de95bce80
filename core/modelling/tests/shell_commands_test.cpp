// Shell commands on selected entities: a shell of a selection in one
// undo step, a surface split by a curve across it, and surfaces and
// shells trimmed by a picked curve's image.
#include <gtest/gtest.h>

#include <vector>

#include "command_fixture.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/shell_commands.h"
#include "modelling/trim_loops.h"
#include "../../model/tests/projection_fixture.h"

namespace {

using modelling_test::CommandTest;
using zor::model::model_list;

class ShellCommands : public modelling_test::GroupSelectionTest {
 protected:
  static Obj3D* committed_sheet(double dx) {
    Obj3D* e = zor::model::test::make_flat_sheet(1, 1, 10, 10);
    BezierGridPart& g = SurfaceOf(e)->h.bezier;
    for (int i = 0; i < g.n * g.m; ++i) g.points[i].x += dx;
    zor::model::build_surface_display(e);
    Obj3D_Commit(e);
    return e;
  }
};

TEST_F(ShellCommands, SelectionBecomesOneShellInOneUndoStep) {
  Obj3D* a = committed_sheet(0);
  Obj3D* b = committed_sheet(10);
  selection = {a, b};
  const int steps = Undo_Current();
  EXPECT_EQ(ShellFromSelection(), 0);
  EXPECT_EQ(Undo_Current(), steps + 1);
  const std::vector<Obj3D*> shells = of_type(model_list(), kTypeShell);
  ASSERT_EQ(shells.size(), 1u);
  const ShellData* sh = ShellOf(shells[0]);
  ASSERT_EQ(sh->count, 2);
  EXPECT_EQ(sh->flags[0], 0);
  EXPECT_EQ(sh->flags[1], 0);
  EXPECT_TRUE(of_type(model_list(), kTypeSurface).empty());
  Undo_Undo();
  EXPECT_TRUE(of_type(model_list(), kTypeShell).empty());
  EXPECT_EQ(of_type(model_list(), kTypeSurface).size(), 2u);
}

TEST_F(ShellCommands, SplitKeepsOneSideEachOrNothing) {
  Obj3D* sheet = committed_sheet(0);
  const std::vector<Point3d> across = zor::model::test::straight_points({-2, 4, 3}, {12, 6, 3}, 1);
  Obj3D* curve = zor::model::test::make_spline(across);
  Obj3D* second = SplitSurfaceByCurve(sheet, curve);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(SurfaceOf(sheet)->curves, nullptr);
  ASSERT_NE(SurfaceOf(second)->curves, nullptr);
  // The two pieces keep opposite sides of the cut.
  EXPECT_NE(IsUVInsideTrim(0.5, 0.1, SurfaceOf(sheet)), IsUVInsideTrim(0.5, 0.1, SurfaceOf(second)));
  EXPECT_NE(IsUVInsideTrim(0.5, 0.9, SurfaceOf(sheet)), IsUVInsideTrim(0.5, 0.9, SurfaceOf(second)));
  Obj3D* other = committed_sheet(0);
  Obj3D* beside = zor::model::test::make_spline(zor::model::test::straight_points({20, 4, 3}, {30, 6, 3}, 1));
  EXPECT_EQ(SplitSurfaceByCurve(other, beside), nullptr);
  EXPECT_EQ(SurfaceOf(other)->curves, nullptr);
}

// A flat sheet of 1 x 2 patches at z 3 over [x0, x0 + 50] x [50, 150]
// (u along x over [0, 1], v along y over [0, 2]), shown; and the vertical
// line x = 75 from y 20 to 180 in the plane z 0, committed and shown.
class TrimByCurve : public CommandTest {
 protected:
  static Obj3D* sheet(double x0) {
    Obj3D* e = zor::model::test::make_flat_sheet(1, 2, 50, 100, 3);
    BezierGridPart& g = SurfaceOf(e)->h.bezier;
    for (int i = 0; i < g.n * g.m; ++i) g.points[i].x += x0, g.points[i].y += 50;
    zor::model::build_surface_display(e);
    Obj3D_UpdateExtent(e);
    return e;
  }
  static Obj3D* cutting_line(double y_end) {
    const double a[3] = {75, 20, 0}, b[3] = {75, y_end, 0};
    return shown(Obj3D_CreateLine(a, b));
  }
  // The entity at (50, 60) and the line at (75, 30) picked and accepted.
  static void pick_both() { click(50, 60), input(1), click(75, 30), input(1); }
  static int pending_surfaces() {
    return int(of_type(zor::model::pending_list(), kTypeSurface).size() +
               of_type(zor::model::pending_list(), kTypeShell).size());
  }
  // The sides of the cut x = 75 (u 0.5) that a surface keeps.
  static std::pair<bool, bool> sides(Obj3D* e) {
    const SurfaceData* s = SurfaceOf(e);
    return {IsUVInsideTrim(0.25, 1, s) == 1, IsUVInsideTrim(0.75, 1, s) == 1};
  }
};

TEST_F(TrimByCurve, SurfaceIsReplacedByItsTrimmedCopyOnTheSideChosen) {
  const struct {
    const char* name;
    int variant;
    std::vector<int> side_answers;
    int result;
    bool left, right;  // the sides kept; both when nothing is committed
  } cases[] = {
      {"nearest image, shown side", 1, {1}, 1, false, true},
      {"nearest image, opposite side", 1, {0, 1}, 1, true, false},
      {"view image, shown side", 0, {1}, 1, false, true},
      {"view image, opposite side", 0, {0, 1}, 1, true, false},
      {"side question cancelled", 1, {-1}, 0, true, true},
      {"view image, cancelled", 0, {0, -1}, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Undo_Free();
    ClearModel();
    Obj3D* original = shown(sheet(50));
    cutting_line(180);
    const int steps = Undo_Current();
    pick_both();
    for (int a : c.side_answers) input(a);
    EXPECT_EQ(TrimByCurveCommand(c.variant), c.result);
    EXPECT_EQ(plat::ui::pending(), 0u);
    const std::vector<Obj3D*> surfaces = of_type(model_list(), kTypeSurface);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(sides(surfaces[0]), std::make_pair(c.left, c.right));
    EXPECT_EQ(pending_surfaces(), 0) << "the copy is committed or freed";
    EXPECT_TRUE(of_type(zor::model::pending_list(), kTypePolyline).empty()) << "the images are freed";
    if (c.result == 0) {
      EXPECT_EQ(surfaces[0], original);
      EXPECT_EQ(Undo_Current(), steps) << "a failed cut leaves no undo step";
      continue;
    }
    EXPECT_NE(surfaces[0], original);
    EXPECT_EQ(Undo_Current(), steps + 1);
    Undo_Undo();
    const std::vector<Obj3D*> back = of_type(model_list(), kTypeSurface);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], original);
    EXPECT_EQ(SurfaceOf(original)->curves, nullptr);
  }
}

// A curve that misses the surface cuts nothing: 0, the model as it was.
TEST_F(TrimByCurve, CurveBesideTheSurfaceCommitsNothing) {
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    Undo_Free();
    ClearModel();
    Obj3D* original = shown(sheet(50));
    const double a[3] = {175, 20, 0}, b[3] = {175, 180, 0};
    shown(Obj3D_CreateLine(a, b));
    const int steps = Undo_Current();
    click(50, 60), input(1), click(175, 30), input(1);
    EXPECT_EQ(TrimByCurveCommand(variant), 0);
    EXPECT_EQ(of_type(model_list(), kTypeSurface), std::vector<Obj3D*>{original});
    EXPECT_EQ(SurfaceOf(original)->curves, nullptr);
    EXPECT_EQ(Undo_Current(), steps);
    EXPECT_EQ(pending_surfaces(), 0);
  }
}

// A shell whose second surface the curve does not reach: the first is cut,
// the second stays whole, and the shell is replaced in one step.
TEST_F(TrimByCurve, ShellKeepsTheSurfacesTheCurveMisses) {
  Obj3D* shell = zor::model::test::make_shell({sheet(50), sheet(100)});
  Obj3D_UpdateExtent(shell);
  shown(shell);
  cutting_line(180);
  const int steps = Undo_Current();
  pick_both();
  input(1);
  EXPECT_EQ(TrimByCurveCommand(1), 1);
  const std::vector<Obj3D*> shells = of_type(model_list(), kTypeShell);
  ASSERT_EQ(shells.size(), 1u);
  ASSERT_NE(shells[0], shell);
  const ShellData* sh = ShellOf(shells[0]);
  ASSERT_EQ(sh->count, 2);
  EXPECT_EQ(sides(sh->members[0]), std::make_pair(false, true));
  EXPECT_EQ(SurfaceOf(sh->members[1])->curves, nullptr);
  EXPECT_EQ(Undo_Current(), steps + 1);
  Undo_Undo();
  EXPECT_EQ(of_type(model_list(), kTypeShell), std::vector<Obj3D*>{shell});
  EXPECT_EQ(SurfaceOf(ShellOf(shell)->members[0])->curves, nullptr);
}

}  // namespace
