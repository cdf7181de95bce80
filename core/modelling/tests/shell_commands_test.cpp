// Shell commands on selected entities: a shell of a selection in one
// undo step, and a surface split by a curve across it.
#include <gtest/gtest.h>

#include <vector>

#include "command_fixture.h"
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

}  // namespace
