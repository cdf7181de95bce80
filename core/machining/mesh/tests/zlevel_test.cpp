/*
 * Checks the Z-level grid on surfaces simple enough to work out by hand: a flat node grid filled
 * in directly, or one rectangle run through the real grid build. The level and slope tables are
 * then read back from the same object, so the nodes must be in place before either table is asked
 * for. Two cases have no assertions on the result of a delete and exercise only the release of
 * memory.
 */
#include "mesh/zlevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "mesh_models.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

// A grid of (nx + 1) x (ny + 1) nodes over [0, 10]^2 at height h.
void FlatGrid(Zlevel& z, int nx, int ny, double h) {
  // Both counts must be at least 1: they are cell counts and divide the node coordinates below.
  z.NX = nx;
  z.NY = ny;
  DoubleArrayResize(z.XNodes, nx + 1);
  DoubleArrayResize(z.YNodes, ny + 1);
  for (int i = 0; i <= nx; ++i) z.XNodes[i] = 10.0 * i / nx;
  for (int j = 0; j <= ny; ++j) z.YNodes[j] = 10.0 * j / ny;
  z.NodeZ = static_cast<double**>(std::calloc(nx + 1, sizeof(double*)));
  for (int i = 0; i <= nx; ++i) {
    z.NodeZ[i] = static_cast<double*>(std::calloc(ny + 1, sizeof(double)));
    for (int j = 0; j <= ny; ++j) z.NodeZ[i][j] = h;
  }
}

TEST(Zlevel, NeverComputedFreesOnlyItsContainers) {
  auto* z = new Zlevel();
  EXPECT_EQ(z->Meshes, nullptr);
  EXPECT_EQ(z->NodeZ, nullptr);
  delete z;  // nothing but empty containers to free
  Zlevel w;
  w.Clear_Setka();
  w.Clear_Setka();
  EXPECT_EQ(w.Mode, 0);
}

TEST(Zlevel, LevelTableOnAFlatGrid) {
  Zlevel z;
  FlatGrid(z, 6, 6, 5.0);
  z.ZMin = 0.0;
  z.ZMax = 5.0;
  ASSERT_EQ(z.Grid.Cutter.Ini_Freza(0.001, 10, 0, 0, 0, 40), 0);
  DoubleArray levels;
  int count = 0;
  ASSERT_EQ(z.Z_Level_Tab(0.3, 2.0, &levels, &count), 0);
  // The flat step (no vertical step on a level floor) is clamped to 0.3;
  // below the floor's range the largest step; last exactly ZMin.
  const double expected[] = {5.0, 4.7, 2.7, 0.7, 0.0};
  // Traced: 5.0 - 0.3 = 4.7, then steps of 2.0 give 2.7 and 0.7; the next would be -1.3, so ZMin
  // ends the table.
  ASSERT_EQ(count, 5);
  for (int k = 0; k < count; ++k) EXPECT_NEAR(levels[k], expected[k], 1e-12) << k;
  // Compared exactly, because the tolerance above would let a rounding remainder through.
  EXPECT_EQ(levels[count - 1], 0.0);
  z.Clear_Setka();
  EXPECT_EQ(z.NodeZ, nullptr);
}

TEST(Zlevel, LevelTableWithoutAGridTellsTheUser) {
  plat::ui::reset();
  Zlevel z;
  DoubleArray levels;
  // Starts nonzero so that the 0 checked below proves the call wrote it; the return value is 0
  // with or without a grid.
  int count = 7;
  EXPECT_EQ(z.Z_Level_Tab(0.1, 1.0, &levels, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(plat::ui::was_shown("Отсутствует сетка поверхности фрезы (Zlevel::Z_Level_Tab())"));
  EXPECT_EQ(z.Z_Level_Tab(), 0);
  plat::ui::reset();
}

TEST(Zlevel, SlopeTablesOfAFlatGridAreLevel) {
  Zlevel z;
  FlatGrid(z, 4, 4, 2.0);
  ASSERT_EQ(z.Z_Level_Tab(), 0);
  EXPECT_FLOAT_EQ(z.NodeF1[2][2], 1.0f);
  EXPECT_FLOAT_EQ(z.NodeF2[2][2], 1.0f);
  EXPECT_FLOAT_EQ(z.NodeF1[0][2], 0.0f);  // border nodes get none
}

TEST(Zlevel, SnapLeavesAPointWithoutContact) {
  // The model is shared by the whole process, so it is emptied before and after.
  ResetMeshMachining();
  test::AddTriangleMesh(test::Rectangle(0, 10, 0, 10, 3));
  EntMeshes& model = MeshMachining().Model;
  model.BoxMin = {0, 0, 3};
  model.BoxMax = {10, 10, 3};
  Zlevel z;
  ASSERT_EQ(z.Grid.MeshGridBuild(&model, 0.01, 0, 2, 0, 0, 0, 10, 1), 0);
  PointArray pts;
  PointArrayResize(pts, 2);
  pts[0] = {5, 5, -7};
  // Outside the 10 x 10 rectangle; the odd height -7 shows whether a point was moved, even to 0.
  pts[1] = {50, 50, -7};
  z.SnapPointsToGrid(2, &pts);
  EXPECT_NEAR(pts[0].z, 3, 1e-12);
  EXPECT_EQ(pts[1].z, -7);
  ResetMeshMachining();
}

TEST(ZLevelLine, DeletingTheHeadFreesTheChain) {
  auto* head = new ZLevelLine();
  head->Next = new ZLevelLine();
  // Only the second line owns an array, so freeing it depends on the head's delete reaching Next.
  head->Next->X = static_cast<double*>(std::malloc(3 * sizeof(double)));
  delete head;
  auto* seg = new ZLevelSegments();
  seg->R = static_cast<double*>(std::malloc(sizeof(double)));
  delete seg;
}

}  // namespace
}  // namespace zor::mesh
