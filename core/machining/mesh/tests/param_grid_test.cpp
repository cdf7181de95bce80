// The parameter grid of a surface: the lines its cells lie between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "mesh/param_grid.h"
#include "model/eval_services.h"
#include "platform/ui_driver.h"
#include "surface_fixtures.h"

namespace zor::mesh {
namespace {

using test::Entity;

// Copies the raw array so that gtest can compare and print it as a whole.
std::vector<double> Lines(const double* lines, int count) { return std::vector<double>(lines, lines + count); }

// The Esc probe outlives a test, so TearDown clears it; otherwise the next walk would be
// interrupted too.
class ParamGridTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    model::set_esc_probe(nullptr);
    plat::ui::reset();
  }
};

// A sheet with next to no parameter width, or none at all, is no error: both calls return 0 and
// leave no lines and no facets.
TEST_F(ParamGridTest, NarrowRangeGivesNoLines) {
  for (double width : {1e-14, 0.0}) {
    Entity e(test::MakeNarrowSheet(width));
    SurfaceMesh m;
    EXPECT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 0);
    EXPECT_EQ(m.LineCountU, 0);
    EXPECT_EQ(m.LineCountV, 0);
    m.FacetNormalsOn = 7;
    EXPECT_EQ(m.BuildGridCells(1, 1), 0);
    EXPECT_EQ(m.FacetCount, 0);
    EXPECT_EQ(m.FacetNormalsOn, 7);  // untouched without a grid
  }
}

// Without a chord or length criterion every probe cell grows to its knot
// interval: the lines are exactly the knots kept as creases.
TEST_F(ParamGridTest, WithoutCriteriaTheLinesAreTheKeptKnots) {
  struct Case {
    const char* name;
    Obj3D* (*make)();
    std::vector<double> u, v;
  };
  const Case cases[] = {
      {"plane", [] { return test::MakeFoldedSheet(0.0); }, {0, 1}, {0, 1}},
      {"fold", [] { return test::MakeFoldedSheet(0.3); }, {0, 0.5, 1}, {0, 1}},
      {"jump below 0.01", [] { return test::MakeFoldedSheet(0.001); }, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity e(c.make());
    SurfaceMesh m;
    ASSERT_EQ(m.BuildParamGrid(e.get(), 0, 0, 0), 0);
    EXPECT_EQ(Lines(m.LinesU, m.LineCountU), c.u);
    EXPECT_EQ(Lines(m.LinesV, m.LineCountV), c.v);
    EXPECT_EQ(m.KnotIntervalsU, static_cast<int>(c.u.size()) - 1);
    EXPECT_EQ(m.KnotLineU[m.KnotIntervalsU], m.LineCountU - 1);
  }
}

// Lines added for the edge length must not shift the crease: knot 1 still maps through KnotLineU
// to a line at exactly 0.5.
TEST_F(ParamGridTest, FoldStaysALineUnderAChordAccuracy) {
  Entity e(test::MakeFoldedSheet(0.3));
  SurfaceMesh m;
  ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0.1), 0);
  ASSERT_EQ(m.KnotIntervalsU, 2);
  EXPECT_EQ(m.KnotsU[1], 0.5);
  EXPECT_EQ(m.LinesU[m.KnotLineU[1]], 0.5);
  EXPECT_GT(m.LineCountU, 3);  // edge length 0.1 asks for more lines
  for (int i = 0; i + 1 < m.LineCountU; ++i) EXPECT_LT(m.LinesU[i], m.LinesU[i + 1]);
}

// The crease is probed across the middle of the trimmed range, where the
// fold is deep; at the range's half width (v = 0.05) it has faded out.
TEST_F(ParamGridTest, CreaseIsProbedInsideTheTrimmedRange) {
  Entity e(test::MakeFadingFold(0.02));
  SurfaceMesh m;
  // KeepCreaseKnots is called without BuildParamGrid, so the surface, the range and the step it
  // works with are set by hand. The middle of the v range is 0.95.
  m.Surface = SurfaceOf(e.get());
  m.UvMin = Point2{0.2, 0.9};
  m.UvMax = Point2{0.9, 1.0};
  m.UvStep = 1e-4;
  DoubleArray knots;
  DoubleArrayGrow(knots, 4);
  knots[0] = 0, knots[1] = 0.3, knots[2] = 0.5, knots[3] = 1;
  // Index of the last knot, not a count. Dropping 0.3 closes the gap, so 0.5 moves to index 1 and
  // last falls to 2.
  int last = 3;
  m.KeepCreaseKnots(0, knots, &last);
  ASSERT_EQ(last, 2);  // 0.3 is no crease
  EXPECT_EQ(knots[1], 0.5);
}

TEST_F(ParamGridTest, CellsOfACylinderStayWithinTheChordAccuracy) {
  for (double b : {0.01, 0.001}) {
    SCOPED_TRACE(b);
    Entity e(test::MakeHalfCylinder(2.0));
    SurfaceMesh m;
    ASSERT_EQ(m.BuildParamGrid(e.get(), b, b, 0), 0);
    ASSERT_EQ(m.BuildGridCells(1, 0), 0);
    // Half a circle of radius 2 at sag b needs about pi / sqrt(8 b / 2) cells.
    const double expected = M_PI / std::sqrt(8 * b / 2.0);
    EXPECT_GT(m.LineCountV - 1, 0.8 * expected);
    double worst = 0, hist[4] = {};
    int facet = -1;
    // The report works on facets, so BuildGridCells has to run first. facet starts at -1 to show
    // that one was named.
    m.FacetDeviationReport(1, &worst, &facet, hist);
    EXPECT_LE(worst, 10.0);  // at most 1.1 b
    EXPECT_GE(facet, 0);
  }
}

TEST_F(ParamGridTest, EdgeLengthLimitsTheCells) {
  Entity e(test::MakeFoldedSheet(0.0));
  SurfaceMesh m;
  ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0, 0.1), 0);
  for (int i = 0; i + 1 < m.LineCountU; ++i) EXPECT_LE(m.LinesU[i + 1] - m.LinesU[i], 0.11);
  for (int j = 0; j + 1 < m.LineCountV; ++j) EXPECT_LE(m.LinesV[j + 1] - m.LinesV[j], 0.11);
  // The loops above would pass with no lines at all, so the count is checked as well.
  EXPECT_GE(m.LineCountU, 10);
}

TEST_F(ParamGridTest, RangeOfTheOuterTrimmingLoop) {
  Entity e(test::MakeFoldedSheet(0.0));
  // A closed rectangle in the parameter plane as x, y, z triples, its first corner repeated: u
  // from 0.2 to 0.7, v from 0.1 to 0.6. The grid must span this range and not the whole sheet.
  const double pts[] = {0.2, 0.1, 0, 0.7, 0.1, 0, 0.7, 0.6, 0, 0.2, 0.6, 0, 0.2, 0.1, 0};
  Obj3D* loop = Obj3D_PolylineFromPoints(pts, 5);
  EntList_Prepend(&SurfaceOf(e.get())->curves, loop);
  SurfaceMesh m;
  ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 0);
  EXPECT_EQ(m.LinesU[0], 0.2);
  EXPECT_EQ(m.LinesU[m.LineCountU - 1], 0.7);
  EXPECT_EQ(m.LinesV[0], 0.1);
  EXPECT_EQ(m.LinesV[m.LineCountV - 1], 0.6);
}

TEST_F(ParamGridTest, EscEndsTheWalk) {
  // The probe reports Esc from the first query, so the walk has to return -1 without leaving lines
  // behind.
  model::set_esc_probe([] { return 1; });
  Entity e(test::MakeHalfCylinder(2.0));
  SurfaceMesh m;
  EXPECT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), -1);
  EXPECT_EQ(m.LineCountU, 0);
}

TEST_F(ParamGridTest, DistributeLinesPutsEveryKnotOnALine) {
  DoubleArray knots(3), pos(4), step(4), lines;
  // The inner knot 0.45 lies between the samples 0.3 and 0.6, so it can't become a line merely by
  // being a sample position.
  knots[0] = 0, knots[1] = 0.45, knots[2] = 1;
  pos[0] = 0, pos[1] = 0.3, pos[2] = 0.6, pos[3] = 1;
  step[0] = 0.1, step[1] = 0.1, step[2] = 0.2, step[3] = 0.2;
  int n = 0;
  // Both counts are last indices: 2 for three knots, 3 for four samples.
  ASSERT_EQ(DistributeLines(2, knots, 3, pos, step, &n, lines), 0);
  std::vector<double> got(lines.data, lines.data + n);
  ASSERT_GE(n, 6);
  EXPECT_EQ(got.front(), 0.0);
  EXPECT_EQ(got.back(), 1.0);
  // An exact comparison: the knot itself must be among the lines, not a value close to it.
  EXPECT_NE(std::find(got.begin(), got.end(), 0.45), got.end());
  // Equal sample positions never divide by zero.
  pos[2] = pos[1];
  ASSERT_EQ(DistributeLines(2, knots, 3, pos, step, &n, lines), 0);
  // Strict growth also rules out NaN, for which the comparison is false.
  for (int i = 0; i + 1 < n; ++i) EXPECT_LT(lines[i], lines[i + 1]);
}

TEST_F(ParamGridTest, PointSegmentDistance) {
  struct Case {
    MeshPoint P;
    int interior;
    double t, d2;
  };
  const MeshPoint A{0, 0, 0}, B{2, 0, 0};
  // The second point projects to t = -0.5, is clamped to A and gives 1 + 1 = 2; the third projects
  // to t = 1.5, is clamped to B and gives 1 + 4 = 5. A clamped point is not interior.
  const Case cases[] = {{{1, 1, 0}, 1, 0.5, 1}, {{-1, 1, 0}, 0, 0, 2}, {{3, 0, 2}, 0, 1, 5}};
  for (const Case& c : cases) {
    int interior;
    double t, d2;
    PointSegmentDistance2(&interior, A, B, c.P, &t, &d2);
    EXPECT_EQ(interior, c.interior);
    EXPECT_DOUBLE_EQ(t, c.t);
    EXPECT_DOUBLE_EQ(d2, c.d2);
  }
}

}  // namespace
}  // namespace zor::mesh
