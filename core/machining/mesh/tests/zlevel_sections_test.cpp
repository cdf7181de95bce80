#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "drop_reference.h"
#include "mesh/zlevel.h"
#include "mesh_models.h"
#include "mesh_test_support.h"
#include "zlevel_line_points.h"
#include "model/eval_services.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::Triangles;

// The global model holding the triangles as a triangulation that the grid
// may take as it is.
EntMeshes& ModelOf(const Triangles& t, double chord) {
  EntMeshes& model = test::GlobalModelOf(t);
  model.Meshes[0]->ChordAccuracy = chord;
  model.Meshes[0]->TriangulationMode = 3;
  return model;
}

// A box [-a, a]^2 from z = 0 to z = h: its top and four walls.
Triangles Box(double a, double h) {
  using test::Quad;
  return test::Rectangle(-a, a, -a, a, h) + Quad({-a, -a, 0}, {a, -a, 0}, {a, -a, h}, {-a, -a, h}) +
         Quad({a, -a, 0}, {a, a, 0}, {a, a, h}, {a, -a, h}) + Quad({a, a, 0}, {-a, a, 0}, {-a, a, h}, {a, a, h}) +
         Quad({-a, a, 0}, {-a, -a, 0}, {-a, -a, h}, {-a, a, h});
}

int LineCount(const ZLevelLine* l) {
  int n = 0;
  for (; l; l = l->Next) ++n;
  return n;
}

std::vector<Point2> Dense(const ZLevelLine& l) { return test::DensePoints(l, 1e-4); }

double SignedArea(const ZLevelLine& l) { return test::SignedArea(Dense(l)); }

constexpr double kAccuracy = 0.05;

// ---- The grid.

TEST(ZlevelGrid, BadParametersTellTheUser) {
  EntMeshes& model = ModelOf(test::Hemisphere(20, 10, 24), 0.02);
  struct Case {
    double a, D, R, h, alpha;
    const char* text;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {1e-6, 10, 5, 0, 0, "Не верные параметры точности ! Calculate_Setka())", {2}},
      {0.05, 10, 8, 0, 0, "Не верные параметры фрезы ! Calculate_Setka())", {213, 215}},
      {0.05, 10, 0, 10, 2.0, "Не верные параметры фрезы ! Calculate_Setka())", {213, 215}},
  };
  for (const Case& c : cases) {
    plat::ui::reset();
    Zlevel z;
    const int rc = z.Calculate_Setka(nullptr, &model, c.a, 0, c.D, c.R, c.h, c.alpha, 40, 1);
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), rc), c.codes.end()) << c.text << " gave " << rc;
    EXPECT_TRUE(plat::ui::was_shown(c.text)) << c.text;
    EXPECT_EQ(z.NodeZ, nullptr);
    EXPECT_EQ(z.Meshes, nullptr);
  }
  plat::ui::reset();
}

TEST(ZlevelGrid, NodesSpanTheModelAndAFlatFloorNeedsNoSamples) {
  EntMeshes& model = ModelOf(test::Rectangle(-10, 10, -7, 7, 2), 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 0, 0, 0, 40, 1), 0);
  EXPECT_EQ(z.OwnsMeshes, 0);
  EXPECT_EQ(z.Meshes, &model);
  EXPECT_EQ(z.XNodes[z.NX], z.XMax);
  EXPECT_EQ(z.YNodes[z.NY], z.YMax);
  EXPECT_NEAR(z.XMin, -10 - 5 - z.LineTol, 1e-12);
  // Nodes wholly over the floor (the cutter resting on it) have no samples
  // between them.
  int inner = 0;
  for (int i = 0; i <= z.NX; ++i) {
    if (std::fabs(z.XNodes[i]) > 9) continue;
    for (int j = 0; j < z.NY; ++j) {
      if (std::fabs(z.YNodes[j]) > 6 || std::fabs(z.YNodes[j + 1]) > 6) continue;
      EXPECT_EQ(z.XLineFirst[i][j + 1], z.XLineFirst[i][j]) << i << " " << j;
      EXPECT_NEAR(z.NodeZ[i][j], 2.0, 1e-9);
      ++inner;
    }
  }
  EXPECT_GT(inner, 100);
}

TEST(ZlevelGrid, AMachiningTriangulationIsNotReused) {
  EntMeshes& model = ModelOf(test::Rectangle(-10, 10, -7, 7, 2), 0.02);
  model.Meshes[0]->TriangulationMode = 1;
  Zlevel z;
  // No entities to triangulate afresh: the grid's own model stays empty.
  EXPECT_NE(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 0, 0, 0, 40, 1), 0);
  EXPECT_EQ(z.Meshes, nullptr);
  EXPECT_EQ(model.MeshCount, 1);  // the caller's model is untouched
}

TEST(ZlevelGrid, EscLeavesTheObjectEmpty) {
  EntMeshes& model = ModelOf(test::Hemisphere(20, 10, 24), 0.02);
  model::set_esc_probe(+[] { return 1; });
  Zlevel z;
  EXPECT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 5, 0, 0, 40, 1), -1);
  model::set_esc_probe(nullptr);
  EXPECT_EQ(z.NodeZ, nullptr);
  EXPECT_EQ(z.XLineS, nullptr);
  EXPECT_EQ(z.Grid.Model, nullptr);  // the cutter grid names no model any more
}

// ---- Sections against the exact geometry.

TEST(ZlevelSections, BallOverAHemisphereFollowsItsCircle) {
  const double R = 20;
  const Triangles t = test::Hemisphere(R, 40, 160);
  EntMeshes& model = ModelOf(t, 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 5, 0, 0, 40, 1), 0);
  const double sag = R * (1 - std::cos(3.14159265358979 / 160));
  for (double level : {2.0, 9.0, 15.0}) {
    int count = 0;
    ZLevelLine* lines = nullptr;
    ASSERT_EQ(z.ZLevelSections(level, &count, &lines), 0);
    ASSERT_EQ(count, 1) << level;
    ASSERT_EQ(LineCount(lines), 1);
    const ZLevelLine& l = *lines;
    EXPECT_EQ(l.X[0], l.X[l.count]);
    EXPECT_EQ(l.Y[0], l.Y[l.count]);
    EXPECT_LT(SignedArea(l), 0) << "clockwise around the material";
    EXPECT_GT(l.count, 1);
    const double r = std::sqrt((R + 5) * (R + 5) - (level + 5) * (level + 5));
    const double tol = z.Tol + kAccuracy + 2 * sag;
    for (const Point2& p : Dense(l)) EXPECT_NEAR(std::hypot(p.u, p.v), r, tol) << level;
    bool arcs = false;
    for (int k = 0; k < l.count; ++k) arcs = arcs || l.Dir[k] != 0;
    EXPECT_TRUE(arcs);
    // Every vertex: the cutter the slow way stands at the level.
    for (int k = 0; k <= l.count; ++k) {
      bool found = false;
      const double h = test::ReferenceDropZ(t, {10, 5}, l.X[k], l.Y[k], &found);
      ASSERT_TRUE(found);
      EXPECT_NEAR(h, level, z.Tol + kAccuracy);
    }
    delete lines;
  }
}

TEST(ZlevelSections, FlatCutterGoesRoundABoxWithCornerArcs) {
  const Triangles t = Box(10, 5);
  EntMeshes& model = ModelOf(t, 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 0, 0, 0, 40, 1), 0);
  int count = 0;
  ZLevelLine* lines = nullptr;
  ASSERT_EQ(z.ZLevelSections(2.0, &count, &lines), 0);
  ASSERT_EQ(count, 1);
  const ZLevelLine& l = *lines;
  EXPECT_LT(SignedArea(l), 0);
  int arcs = 0;
  for (int k = 0; k < l.count; ++k) arcs += l.Dir[k] != 0;
  EXPECT_GE(arcs, 4);
  // Distance from the square [-10, 10]^2: the cutter's radius.
  for (const Point2& p : Dense(l)) {
    const double dx = std::fmax(std::fabs(p.u) - 10, 0), dy = std::fmax(std::fabs(p.v) - 10, 0);
    EXPECT_NEAR(std::hypot(dx, dy), 5.0, z.Tol + kAccuracy) << p.u << " " << p.v;
  }
  delete lines;
}

TEST(ZlevelSections, LevelsAboveAndTwoBumps) {
  const Triangles t = test::Hemisphere(8, 16, 48) + test::Shifted(test::Hemisphere(8, 16, 48), 40, 3);
  EntMeshes& model = ModelOf(t, 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 6, 3, 0, 0, 40, 1), 0);
  int count = 0;
  ZLevelLine* lines = nullptr;
  EXPECT_EQ(z.ZLevelSections(50.0, &count, &lines), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lines, nullptr);
  ASSERT_EQ(z.ZLevelSections(3.0, &count, &lines), 0);
  ASSERT_EQ(count, 2);
  // The bump whose seed the scan meets later (larger x) comes first.
  EXPECT_GT(lines->X[0], 20);
  EXPECT_LT(lines->Next->X[0], 20);
  delete lines;
  // The marks are undone: the same level again gives the same lines.
  count = 0;
  lines = nullptr;
  ASSERT_EQ(z.ZLevelSections(3.0, &count, &lines), 0);
  EXPECT_EQ(count, 2);
  delete lines;
}

TEST(ZlevelSections, OutOfMemoryFreesTheGrid) {
  EntMeshes& model = ModelOf(test::Hemisphere(8, 16, 48), 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 6, 3, 0, 0, 40, 1), 0);
  int count = 0;
  ZLevelLine* lines = nullptr;
  test::FailNextAllocations(1000);
  const int rc = z.ZLevelSections(3.0, &count, &lines);
  test::FailNextAllocations(0);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(lines, nullptr);
  EXPECT_EQ(z.NodeZ, nullptr);
}

// A grid of nodes set by hand (no extra samples) at height low, the first
// three nodes of x-line 0 at height high.
void HandGrid(Zlevel& z, int n, double low, double high) {
  z.NX = z.NY = n;
  DoubleArrayResize(z.XNodes, n + 1);
  DoubleArrayResize(z.YNodes, n + 1);
  auto rows = [n](auto**& r) {
    using T = std::remove_pointer_t<std::remove_pointer_t<std::remove_reference_t<decltype(r)>>>;
    r = static_cast<T**>(std::calloc(static_cast<std::size_t>(n + 1), sizeof(T*)));
    for (int i = 0; i <= n; ++i) r[i] = static_cast<T*>(std::calloc(static_cast<std::size_t>(n + 1), sizeof(T)));
  };
  rows(z.NodeZ);
  rows(z.XLineFirst);
  rows(z.YLineFirst);
  for (int i = 0; i <= n; ++i) {
    z.XNodes[i] = z.YNodes[i] = i;
    for (int j = 0; j <= n; ++j) z.NodeZ[i][j] = i == 0 && j <= 2 ? high : low;
  }
  z.Tol = 0.01;
}

TEST(ZlevelSections, SeedsOnTheFirstGridLinesAreNotUsed) {
  // Material on the grid's left line only: the drop on it would seed a
  // trace that leaves the grid.
  Zlevel z;
  HandGrid(z, 6, 0.0, 10.0);
  int count = 0;
  ZLevelLine* lines = nullptr;
  EXPECT_EQ(z.ZLevelSections(5.0, &count, &lines), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lines, nullptr);
  // A grid that was never computed is not cut at all.
  Zlevel empty;
  EXPECT_EQ(empty.ZLevelSections(5.0, &count, &lines), 0);
  EXPECT_EQ(count, 0);
}

TEST(ZlevelSections, ModeZeroMakesStraightLines) {
  EntMeshes& model = ModelOf(test::Hemisphere(8, 16, 48), 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 6, 3, 0, 0, 40, 0), 0);
  int count = 0;
  ZLevelLine* lines = nullptr;
  ASSERT_EQ(z.ZLevelSections(3.0, &count, &lines), 0);
  ASSERT_EQ(count, 1);
  for (int k = 0; k < lines->count; ++k) EXPECT_EQ(lines->Dir[k], 0);
  delete lines;
}

}  // namespace
}  // namespace zor::mesh

namespace zor::mesh {
namespace {

// ---- Corner relaxation on traced polygons set by hand over the grid of a
// floor: rows (cell, entry side, point, companion).
struct Row {
  int i, j, side;
  double x, y, lower;
};

void SetTrace(Zlevel& z, const std::vector<Row>& rows) {
  z.TraceCount = 0;
  const int n = static_cast<int>(rows.size()) + 1;
  IntArrayGrow(z.TraceI, n);
  IntArrayGrow(z.TraceJ, n);
  IntArrayGrow(z.TraceSide, n);
  IntArrayGrow(z.TraceIndex, n);
  DoubleArrayGrow(z.TraceX, n);
  DoubleArrayGrow(z.TraceY, n);
  DoubleArrayGrow(z.TraceLower, n);
  for (int k = 0; k < n; ++k) {
    const Row& r = rows[static_cast<std::size_t>(k % (n - 1))];
    z.TraceI[k] = r.i;
    z.TraceJ[k] = r.j;
    z.TraceSide[k] = r.side;
    z.TraceIndex[k] = 0;
    z.TraceX[k] = r.x;
    z.TraceY[k] = r.y;
    z.TraceLower[k] = r.lower;
  }
  z.TraceCount = n;
}

class Relaxation : public ::testing::Test {
 protected:
  void SetUp() override {
    EntMeshes& model = ModelOf(test::Rectangle(-10, 10, -10, 10, 0), 0.02);
    ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 0, 0, 0, 40, 1), 0);
  }
  // A row on the left side of cell (i, j) at height fraction f.
  Row Left(int i, int j, double f, double lower) const {
    return {i, j, 3, z.XNodes[i], z.YNodes[j] + f * z.CellY, lower};
  }
  Zlevel z;
};

TEST_F(Relaxation, ConvexPolygonIsUnchanged) {
  // A clockwise octagon of crossings on the cell sides around (x_c, y_c).
  const int c = z.NX / 2;
  std::vector<Row> rows;
  for (int k = 0; k < 8; ++k) {
    const double a = -2 * 3.14159265358979 * k / 8;
    const int i = c + static_cast<int>(std::lround(4 * std::cos(a)));
    const int j = c + static_cast<int>(std::lround(4 * std::sin(a)));
    rows.push_back(Left(i, j, 0.5, z.YNodes[j] + z.CellY));
  }
  SetTrace(z, rows);
  ASSERT_EQ(z.RelaxCorners(), 0);
  ASSERT_EQ(z.TraceCount, 9);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(z.TraceX[k], rows[static_cast<std::size_t>(k)].x);
    EXPECT_EQ(z.TraceY[k], rows[static_cast<std::size_t>(k)].y);
  }
}

TEST_F(Relaxation, ARowWhoseCompanionIsItsCrossingStays) {
  // A clockwise square with a notch: row 2 turns left (a concave corner).
  const int c = z.NX / 2;
  std::vector<Row> rows = {
      Left(c - 3, c + 3, 0.5, 0), Left(c + 2, c + 3, 0.5, 0), Left(c, c, 0.2, 0),
      Left(c + 4, c - 3, 0.5, 0), Left(c - 3, c - 3, 0.5, 0), Left(c - 4, c, 0.5, 0),
  };
  for (Row& r : rows) r.lower = r.y + z.CellY;  // free to move within the cell
  rows[2].lower = rows[2].y;                      // but the notch's own crossing is its companion
  SetTrace(z, rows);
  ASSERT_EQ(z.RelaxCorners(), 0);
  ASSERT_EQ(z.TraceCount, 7);
  EXPECT_EQ(z.TraceY[2], rows[2].y);
  EXPECT_EQ(z.TraceX[2], rows[2].x);
  // Without that limit the notch moves towards the low side.
  rows[2].lower = rows[2].y + z.CellY;
  SetTrace(z, rows);
  ASSERT_EQ(z.RelaxCorners(), 0);
  EXPECT_GT(z.TraceY[2], rows[2].y);
  EXPECT_LE(z.TraceY[2], z.YNodes[rows[2].j + 1]);
}

TEST_F(Relaxation, APolygonOfShortStepsIsDropped) {
  const int c = z.NX / 2;
  std::vector<Row> rows;
  for (int k = 0; k < 6; ++k) rows.push_back(Left(c, c, 0.5 + 1e-4 * (k % 2) * z.Tol / z.CellY, 0));
  SetTrace(z, rows);
  ASSERT_EQ(z.RelaxCorners(), 0);
  EXPECT_EQ(z.TraceCount, 0);
  // Fewer than 6 rows: left alone.
  rows.resize(4);
  SetTrace(z, rows);
  ASSERT_EQ(z.RelaxCorners(), 0);
  EXPECT_EQ(z.TraceCount, 5);
}

}  // namespace
}  // namespace zor::mesh
