/*
 * Checks the cutter profile and the step lengths derived from it, then the storage of the facet
 * grid and its query state. A StepLength needs Ini_Freza to accept a cutter before Ini_Step can
 * build the table that StepForSlope reads. The grid tests fill small structures by hand, so that
 * sizes, stamps and height bands can be compared with known numbers. Allocation failures are
 * switched on for a single call and off again straight after it.
 */
#include "mesh/step_length.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh_test_support.h"
#include "mesh/mesh_grid.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

TEST(StepLengthTest, CutterGeometryChecks) {
  // Taken from a default object, so the limit cases below follow the class if its limit changes.
  const double max_taper = StepLength().MaxTaper;
  struct Case {
    const char* name;
    double bulge, D, R, h, alpha, L;
    int result;
  };
  // The taper limit itself is still accepted, while 1e-9 more gives 213. Zero means the cutter was
  // taken.
  const Case cases[] = {
      {"flat mill", 0, 10, 0, 0, 0, 30, 0},
      {"ball", 0.5, 10, 5, 0, 0, 30, 0},
      {"bull-nose with a dome", 0.01, 10, 1, 0, 0, 30, 0},
      {"taper at the limit", 0, 100, 0, 0.1, max_taper - 0.02, 30, 0},
      {"taper beyond the limit", 0, 100, 0, 0.1, max_taper - 0.02 + 1e-9, 30, 213},
      {"negative taper", 0, 10, 0, 0, -1e-5, 30, 213},
      {"over-negative flat", 0, 10, 0, 20, 0.5, 30, 215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepLength s;
    EXPECT_EQ(s.Ini_Freza(c.bulge, c.D, c.R, c.h, c.alpha, c.L), c.result);
  }
}

TEST(StepLengthTest, ProfileHeights) {
  StepLength flat;
  ASSERT_EQ(flat.Ini_Freza(0, 10, 0, 0, 0, 30), 0);
  EXPECT_EQ(flat.FlatHalfWidth, 5);
  EXPECT_EQ(flat.TanTaper, -1);
  for (double x : {0.0, 2.5, 5.0}) EXPECT_EQ(flat.ProfileHeightAtRadius(x), 0.0) << x;
  // Beyond the radius the height is 1e30, so no comparison there can find the cutter lower; the
  // rim at 5 still belongs to the flat.
  EXPECT_EQ(flat.ProfileHeightAtRadius(5.01), 1e30);

  StepLength ball;
  ASSERT_EQ(ball.Ini_Freza(0.5, 10, 5, 0, 0, 30), 0);
  EXPECT_EQ(ball.FlatHalfWidth, 0);
  EXPECT_DOUBLE_EQ(ball.Diameter, 10);
  EXPECT_EQ(ball.CapRadius, 0);  // no dome on a ball
  // 5 - sqrt(25 - 9) = 1.
  EXPECT_NEAR(ball.ProfileHeightAtRadius(3), 1, 1e-12);
  double x = 0, z = 0;
  // The argument is the cosine of the slope angle: 0.8 gives x = 5 * 0.6 = 3 and z = 5 * (1 - 0.8)
  // = 1, the same point as above.
  ball.ProfilePointForSlope(0.8, &x, &z);
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(z, 1, 1e-12);

  StepLength domed;
  ASSERT_EQ(domed.Ini_Freza(0.01, 10, 1, 0, 0, 30), 0);
  EXPECT_GT(domed.CapRadius, 0);
  EXPECT_EQ(domed.ProfileHeightAtRadius(0), 0);  // the tip stays at 0
  EXPECT_GT(domed.ArcCentreZ, 1);                // the corner rose
}

TEST(StepLengthTest, StepTable) {
  // Forgets earlier messages, so the one looked for after the loop must come from these cases.
  plat::ui::reset();
  struct Case {
    const char* name;
    bool shaped;
    double R, L, a;
    int result;
  };
  const Case cases[] = {
      {"no cutter yet", false, 0, 30, 0.01, 3},
      {"tolerance 0", true, 0, 30, 0, 2},
      {"negative tolerance", true, 0, 30, -1, 2},
      {"no room above the corner", true, 5, 5, 0.01, 4},
      {"flat mill", true, 0, 30, 0.01, 0},
      {"ball", true, 5, 30, 0.01, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepLength s;
    if (c.shaped) {
      ASSERT_EQ(s.Ini_Freza(0, 10, c.R, 0, 0, c.L), 0);
    }
    EXPECT_EQ(s.Ini_Step(c.a), c.result);
    // A table exists exactly when the result is 0.
    EXPECT_EQ(s.StepTable != nullptr, c.result == 0);
  }
  EXPECT_TRUE(plat::ui::was_shown("StepLength::Ini_Freza()"));
  plat::ui::reset();

  // On a flat floor a flat mill may step its whole diameter; a ball leaves
  // the scallop of height a at 2 sqrt(2Ra - a^2).
  StepLength flat, ball;
  ASSERT_EQ(flat.Ini_Freza(0, 10, 0, 0, 0, 30), 0);
  ASSERT_EQ(ball.Ini_Freza(0, 10, 5, 0, 0, 30), 0);
  ASSERT_EQ(flat.Ini_Step(0.01), 0);
  ASSERT_EQ(ball.Ini_Step(0.01), 0);
  // Starts at -1 so that the expected dz of 0 has to be written by the call.
  double dz = -1, dxy = -1;
  EXPECT_EQ(ball.StepForSlope(1.0, &dz, &dxy), 0);
  EXPECT_EQ(dz, 0);
  EXPECT_DOUBLE_EQ(dxy, ball.StepTable[0]);
  // 2 * sqrt(0.1 - 0.0001), about 0.632, against 10 for the flat mill.
  EXPECT_NEAR(ball.StepTable[0], 2 * std::sqrt(2 * 5 * 0.01 - 0.0001), 1e-12);
  EXPECT_NEAR(flat.StepTable[0], 10, 1e-12);
  for (int i = 0; i < ball.SampleCount; ++i) ASSERT_TRUE(std::isfinite(ball.StepTable[i])) << i;

  test::FailNextAllocations(1);
  EXPECT_EQ(ball.Ini_Step(0.02), 1);
  test::FailNextAllocations(0);
  EXPECT_NE(ball.StepTable, nullptr);  // the earlier table stays usable
}

TEST(GridInfoTest, SizeOperations) {
  GridInfo g(3);
  g.MeshIndex[0] = 4;
  // Resizing to the same count keeps the contents, and so does growing. A grow that fails leaves
  // the array empty instead of at its old size, unlike the step table above.
  EXPECT_EQ(GridInfoResize(g, 3), 0);
  EXPECT_EQ(g.MeshIndex[0], 4);
  EXPECT_EQ(GridInfoGrow(g, 5), 0);
  EXPECT_EQ(g.Count, 5);
  EXPECT_EQ(g.MeshIndex[0], 4);
  test::FailNextAllocations(1);
  EXPECT_EQ(GridInfoGrow(g, 8), 1);
  test::FailNextAllocations(0);
  EXPECT_EQ(g.Count, 0);
  EXPECT_EQ(GridInfoResize(g, -1), 0);
  EXPECT_EQ(g.MeshIndex, nullptr);
}

}  // namespace
}  // namespace zor::mesh

namespace zor::mesh {
namespace {

TEST(MeshGridTest, UpkeepOfTheQueryState) {
  MeshGrid grid;
  grid.MeshCount = 1;
  grid.Columns = 2;
  grid.Rows = 3;
  // The outer array is plain malloc memory, but the columns need new[] so that the GridInfo
  // constructors run.
  grid.Cells = static_cast<GridInfo**>(std::malloc(2 * sizeof(GridInfo*)));
  grid.Cells[0] = new GridInfo[3];
  grid.Cells[1] = new GridInfo[3];
  GridInfoResize(grid.Cells[1][2], 4);
  // Two facets of 3 edges each.
  grid.FacetBase = {0, 2};
  // Facet f has its edges from EdgeBase[f] on, and the last entry is the total. The third edge of
  // facet 1 is therefore 3 + 2 = 5, the one stamped below.
  grid.EdgeBase = {0, 3, 6};
  MeshGridQuery& own = grid.Query;
  own.FacetStamp = {0, 17};
  own.EdgeStamp = {0, 0, 0, 0, 0, 17};
  own.QueryStamp = 17;

  // Number and stamps must go back together: with the number alone at 0, a later query reaching 17
  // would take the old stamps for its own.
  grid.ClearQueryStamps();
  EXPECT_EQ(own.QueryStamp, 0);
  EXPECT_EQ(own.FacetStamp[1], 0);
  EXPECT_EQ(own.EdgeStamp[5], 0);

  // A query of another thread is sized and cleared for the grid.
  MeshGridQuery other;
  // Stale values, which PrepareQuery has to replace; the arrays get their sizes from the totals, 2
  // facets and 6 edges.
  other.QueryStamp = 5;
  other.LastColumn = 1;
  ASSERT_EQ(grid.PrepareQuery(other), 0);
  EXPECT_EQ(other.FacetStamp, std::vector<int>(2, 0));
  EXPECT_EQ(other.EdgeStamp, std::vector<int>(6, 0));
  EXPECT_EQ(other.QueryStamp, 0);
  EXPECT_EQ(other.LastColumn, -1);

  grid.Allowance = 0.5;
  grid.Eps = 0.01;
  ASSERT_EQ(grid.OffsetCutter.Ini_Freza(0, 11, 2.5, 0, 0, 30), 0);
  grid.MeshGridSetLevelBand(10);
  // Level 10 less the allowance of 0.5 is 9.5, and the corner radius of 2.5 is added at the top
  // only: 12.2 down to 9.3.
  EXPECT_NEAR(own.ZTop, 9.5 + 0.2 + 2.5, 1e-12);
  EXPECT_NEAR(own.ZBottom, 9.5 - 0.2, 1e-12);
  // Writes the band into the query passed in, here 22.2 at the top.
  grid.SetLevelBand(other, 20);
  EXPECT_NEAR(other.ZTop, 19.5 + 0.2 + 2.5, 1e-12);

  grid.MeshGridClear();
  EXPECT_EQ(grid.Cells, nullptr);
  EXPECT_TRUE(own.FacetStamp.empty());
  EXPECT_TRUE(grid.EdgeBase.empty());
  EXPECT_EQ(grid.MeshCount, 0);
  EXPECT_EQ(grid.Allowance, 0);
}

}  // namespace
}  // namespace zor::mesh
