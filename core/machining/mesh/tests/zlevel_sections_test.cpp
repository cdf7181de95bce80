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

// In a shallow bowl the cutter height changes little from cell to cell:
// the lower companions lie cells away and the traced corners are
// straightened, a row carried round a node at times; every vertex still
// stands at the level.
TEST(ZlevelSections, RelaxedCornersOfAShallowBowlStayAtTheLevel) {
  const Triangles t = test::HeightGrid(15, 30, [](double x, double y) { return (x * x + y * y) / 2000; });
  EntMeshes& model = ModelOf(t, 0.02);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 4, 0, 0, 0, 40, 1), 0);
  for (double level : {0.025, 0.05, 0.08}) {
    int count = 0;
    ZLevelLine* lines = nullptr;
    ASSERT_EQ(z.ZLevelSections(level, &count, &lines), 0);
    // Round the hole, clockwise with the material outside, and round the
    // bowl's rim, where the cutter drops off.
    ASSERT_EQ(count, 2) << level;
    const ZLevelLine* hole = SignedArea(*lines) > 0 ? lines : lines->Next;
    ASSERT_GT(SignedArea(*hole), 0) << level;
    const ZLevelLine& l = *hole;
    for (int k = 0; k <= l.count; ++k) {
      bool found = false;
      const double h = test::ReferenceDropZ(t, {4, 0}, l.X[k], l.Y[k], &found);
      ASSERT_TRUE(found);
      EXPECT_NEAR(h, level, z.Tol + kAccuracy) << level;
    }
    delete lines;
  }
}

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

// Whether a line is kept is decided by the steps after row 0: a loop whose
// only significant step is the one from row 0 (the step that closes it
// over the short others) is dropped; one more significant step keeps it.
TEST_F(Relaxation, OnlyTheStepsAfterRowZeroDecideWhetherTheLineStays) {
  const int c = z.NX / 2;
  const double t = z.Tol;
  ASSERT_GT(t, 0);
  ASSERT_LT(5 * t, z.CellY);
  // Rows on one cell side, 0.9 t apart, row 1 4.5 t above row 0.
  auto loop = [&](double last_gap) {
    std::vector<Row> rows;
    const double y0 = z.YNodes[c] + 0.1 * z.CellY;
    const double ys[6] = {0, 4.5 * t, 3.6 * t, 2.7 * t, 1.8 * t, last_gap};
    for (double dy : ys) rows.push_back({c, c, 3, z.XNodes[c], y0 + dy, y0 + dy});
    return rows;
  };
  SetTrace(z, loop(0.9 * t));
  ASSERT_EQ(z.RelaxCorners(), 0);
  EXPECT_EQ(z.TraceCount, 0);
  // Row 5 3.6 t below row 4 and 1.8 t below row 0: two significant steps
  // after row 0.
  std::vector<Row> kept = loop(0);
  kept[5].y = kept[0].y - 1.8 * t;
  kept[5].lower = kept[5].y;
  SetTrace(z, kept);
  ASSERT_EQ(z.RelaxCorners(), 0);
  EXPECT_GT(z.TraceCount, 0);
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

// A clockwise loop that climbs a staircase on its left: row 1 crosses the
// left side of cell (c, c) below the top-left node and row 2 the top side
// to the right of it, cutting that node on the material's side; rows 0 and
// 3 cross bottom sides as row 2 does. The rest of the loop is convex.
class CornerMoves : public Relaxation {
 protected:
  // A point in cell units from the node (c, c); rows on the side lines.
  Row At(int di, int dj, int side, double u, double v, double lower) const {
    const int c = z.NX / 2;
    return {c + di, c + dj, side, z.XNodes[c] + u * z.CellX, z.YNodes[c] + v * z.CellY, lower};
  }
  double X(double u) const { return z.XNodes[z.NX / 2] + u * z.CellX; }
  double Y(double v) const { return z.YNodes[z.NX / 2] + v * z.CellY; }
  std::vector<Row> Loop(double qx, double lowerB, double lowerC) const {
    return {At(-1, 0, 0, -0.5, 0, X(-1)),      At(0, 0, 3, 0, 0.3, Y(lowerB)), At(0, 1, 0, 0.4, 1, X(lowerC)),
            At(0, 2, 0, qx, 2, X(qx)),         At(1, 2, 3, 1, 2.5, Y(2.5)),    At(4, 2, 3, 4, 2.5, Y(2.5)),
            At(4, -2, 2, 4.5, -1, X(4.5)),     At(-1, -2, 1, 0, -1.5, Y(-1.5))};
  }
};

TEST_F(CornerMoves, TheLineFromBeforeToAfterDecides) {
  const int c = z.NX / 2;
  struct Case {
    const char* what;
    double qx, lowerB, lowerC;
    // Rows 1 and 2 after the relaxation: cell, side, point (cell units).
    int i1, j1, side1;
    double u1, v1;
    int i2, j2, side2;
    double u2, v2;
  };
  // Row 0 at (-0.5, 0), row 3 at (qx, 2): the line between them meets
  // x = 0 at y = 1 / (qx + 0.5) and y = 1 at x = qx / 2 - 0.25.
  const Case cases[] = {
      // Beyond the node: row 1 is carried onto the top line in the cell to
      // the upper left, row 2 onto the left line; both on the straight line.
      {"carried around the node", 0.3, 1.5, -0.5, c - 1, c + 1, 0, -0.1, 1, c, c + 1, 3, 0, 1.25},
      // The same, held by the companions that come with the lines.
      {"carried, held by the companions", 0.3, 1.1, -0.05, c - 1, c + 1, 0, -0.05, 1, c, c + 1, 3, 0, 1.1},
      // Short of the node: each slides along its own line onto the line.
      {"slid along their lines", 0.7, 1.5, -0.5, c, c, 3, 0, 1 / 1.2, c, c + 1, 0, 0.1, 1},
      // Row 2's companion at its own crossing: no corner move; row 1
      // slides onto the line from row 0 to row 2 alone.
      {"plain move", 0.3, 1.5, 0.4, c, c, 3, 0, 0.5 / 0.9, c, c + 1, 0, 0.4, 1},
  };
  for (const Case& k : cases) {
    SetTrace(z, Loop(k.qx, k.lowerB, k.lowerC));
    ASSERT_EQ(z.RelaxCorners(), 0) << k.what;
    ASSERT_EQ(z.TraceCount, 9) << k.what;
    EXPECT_EQ(z.TraceI[1], k.i1) << k.what;
    EXPECT_EQ(z.TraceJ[1], k.j1) << k.what;
    EXPECT_EQ(z.TraceSide[1], k.side1) << k.what;
    EXPECT_NEAR(z.TraceX[1], X(k.u1), 1e-9) << k.what;
    EXPECT_NEAR(z.TraceY[1], Y(k.v1), 1e-9) << k.what;
    EXPECT_EQ(z.TraceI[2], k.i2) << k.what;
    EXPECT_EQ(z.TraceJ[2], k.j2) << k.what;
    EXPECT_EQ(z.TraceSide[2], k.side2) << k.what;
    EXPECT_NEAR(z.TraceX[2], X(k.u2), 1e-9) << k.what;
    EXPECT_NEAR(z.TraceY[2], Y(k.v2), 1e-9) << k.what;
    // A carried row takes the companion of the line it moved onto, and
    // every row's segment is found again on its new side.
    if (k.side1 == 0) {
      EXPECT_EQ(z.TraceLower[1], X(k.lowerC)) << k.what;
      EXPECT_EQ(z.TraceLower[2], Y(k.lowerB)) << k.what;
    }
    for (int r = 0; r < 8; ++r) EXPECT_GE(z.TraceIndex[r], 0) << k.what << " row " << r;
    EXPECT_EQ(z.TraceSide[8], z.TraceSide[0]);
    // The rows away from the staircase stay.
    const std::vector<Row> rows = Loop(k.qx, k.lowerB, k.lowerC);
    for (int r : {0, 3, 4, 5, 6, 7}) {
      EXPECT_EQ(z.TraceX[r], rows[static_cast<std::size_t>(r)].x) << k.what << " row " << r;
      EXPECT_EQ(z.TraceY[r], rows[static_cast<std::size_t>(r)].y) << k.what << " row " << r;
    }
  }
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
