/*
 * Checks the tables that relate length along a pass to its parameter: interpolation in one table,
 * and the lowest parameter reached over all tables after moving on by an offset. Fill writes the
 * tables into the global machining state, where LowestProfileHeight reads them. FreeProfileTables
 * then has to empty that state, and the fixture resets it round each test.
 */
#include "mesh/pass_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zor::mesh {
namespace {

class PassTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMeshMachining(); }
  void TearDown() override { ResetMeshMachining(); }

  // One table per pass, as the strategy's workers fill them.
  static void Fill(const std::vector<std::vector<std::pair<double, double>>>& passes) {
    // The arrays belong to the global state from here on; the test itself never frees them.
    PassParamTables& t = MeshMachining().PassTables;
    t.TableCount = static_cast<int>(passes.size());
    t.TableSizes = static_cast<int*>(std::malloc(sizeof(int) * passes.size()));
    t.TableLength = static_cast<double**>(std::malloc(sizeof(double*) * passes.size()));
    t.TableParam = static_cast<double**>(std::malloc(sizeof(double*) * passes.size()));
    for (std::size_t i = 0; i < passes.size(); ++i) {
      const auto& p = passes[i];
      t.TableSizes[i] = static_cast<int>(p.size());
      // The extra element keeps the allocation non-empty even for a pass without entries.
      t.TableLength[i] = static_cast<double*>(std::malloc(sizeof(double) * (p.size() + 1)));
      t.TableParam[i] = static_cast<double*>(std::malloc(sizeof(double) * (p.size() + 1)));
      for (std::size_t k = 0; k < p.size(); ++k) {
        t.TableLength[i][k] = p[k].first;
        t.TableParam[i][k] = p[k].second;
      }
    }
  }
};

TEST_F(PassTablesTest, InterpolationAndExtrapolation) {
  const double xs[4] = {0, 1, 3, 3};
  const double ys[4] = {0, 10, 30, 50};
  struct Case {
    double x, y;
  };
  // x = -1 lies before the table and continues the first segment, slope 10, to -10; x = 2 lies
  // halfway between (1, 10) and (3, 30).
  for (const Case& c : {Case{0.5, 5}, Case{-1, -10}, Case{2, 20}, Case{1, 10}}) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(InterpolateTable(3, xs, ys, c.x), c.y);
  }
  // A count of 3 hides the fourth entry, so the slope is (30 - 10) / (3 - 1) = 10 and x = 4 gives
  // 40.
  EXPECT_DOUBLE_EQ(InterpolateTable(3, xs, ys, 4), 40);  // along the last segment
  // Two equal abscissae: the segment's first ordinate.
  EXPECT_DOUBLE_EQ(InterpolateTable(4, xs, ys, 5), 30);
}

TEST_F(PassTablesTest, LowestParameterAfterAnOffset) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<double, double>>> passes;
    double t, offset;
    int result;
    double lowest;
  };
  // In the first case t = 0.5 is length 5, plus 2 is 7, so 0.7. A second pass of length 20 gives
  // (10 + 2) / 20 = 0.6, the lower one. Results may exceed 1, but without one below 10 the call
  // returns 0 and writes 10.
  const Case cases[] = {
      {"one pass of length 10", {{{0, 0}, {10, 1}}}, 0.5, 2, 1, 0.7},
      {"the lower of two passes", {{{0, 0}, {10, 1}}, {{0, 0}, {20, 1}}}, 0.5, 2, 1, 0.6},
      {"beyond the last entry", {{{0, 0}, {10, 1}}}, 0.9, 5, 1, 1.4},
      {"no tables", {}, 0.5, 2, 0, 10.0},
      {"only a table of one entry", {{{0, 0}}}, 0.5, 2, 0, 10.0},
      {"a pass without usable points: beyond 1 at once", {{{0, 0}, {1.1920928955078125e-7, 1}}}, 0,
       5 * 1.1920928955078125e-7, 1, 5},
      {"... and past the sentinel", {{{0, 0}, {1.1920928955078125e-7, 1}}}, 0, 1, 0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMeshMachining();
    Fill(c.passes);
    // Starts at a value that no case expects, so the call has to write its result even when it
    // returns 0.
    double out = -1;
    EXPECT_EQ(LowestProfileHeight(c.t, &out, c.offset), c.result);
    EXPECT_NEAR(out, c.lowest, 1e-9 * c.lowest);
    EXPECT_EQ(FreeProfileTables(), 1);
    EXPECT_EQ(MeshMachining().PassTables.TableCount, 0);
    EXPECT_EQ(MeshMachining().PassTables.TableLength, nullptr);
  }
}

}  // namespace
}  // namespace zor::mesh
