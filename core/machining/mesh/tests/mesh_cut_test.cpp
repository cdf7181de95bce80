// Cutting cell meshes by trimming loops: what goes, what stays, what is
// split, and that every facet keeps its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/param_grid.h"
#include "mesh_test_support.h"
#include "model/eval_services.h"
#include "platform/ui_driver.h"
#include "surface_fixtures.h"

namespace zor::mesh {
namespace {

using test::Entity;

// A closed loop through the points given (the first repeated at the end).
void SetLoop(SampledCurve& loop, const std::vector<Point2>& pts) {
  // One slot more than the points, for the closing repeat: four points give n = 5, and index 4 % 4
  // takes pts[0] again. The modulo needs at least one point.
  const int n = static_cast<int>(pts.size()) + 1;
  // The arrays must all have n entries, though only Params gets values here.
  Point2ArrayResize(loop.Params, n);
  PointArrayResize(loop.Points, n);
  for (IntArray& a : loop.Attributes) IntArrayResize(a, n);
  for (int i = 0; i < n; ++i) loop.Params[i] = pts[static_cast<std::size_t>(i % (n - 1))];
  loop.PointCount = n;
}

// Both orders start at (u0, v0); the clockwise one goes up the v side first.
std::vector<Point2> Rect(double u0, double v0, double u1, double v1, bool ccw = true) {
  if (ccw) return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
}

// Lists n points without repeating the first, as SetLoop closes the loop. The clockwise circle
// steps through negative angles, and both ways begin at (cu + r, cv).
std::vector<Point2> Circle(double cu, double cv, double r, int n, bool ccw) {
  std::vector<Point2> pts;
  for (int i = 0; i < n; ++i) {
    const double a = (ccw ? 2 : -2) * M_PI * i / n;
    pts.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
  }
  return pts;
}

// Holds one surface and the mesh gridded from it. A test calls Grid first and then Cut once for
// each loop; the cuts add up on the same mesh.
class MeshCutTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  // The Esc probe and the allocation counter are set outside the fixture, so they are put back
  // here. This also runs when an ASSERT left the test early, which keeps them from reaching the
  // next test.
  void TearDown() override {
    model::set_esc_probe(nullptr);
    test::FailNextAllocations(0);
    plat::ui::reset();
  }

  // The flat sheet x = u, y = v gridded with cells of about `cell`.
  void Grid(double cell, Obj3D* surface = nullptr, int vertexNormals = 0, double merge = 0.01) {
    entity_.reset(surface ? surface : test::MakeFoldedSheet(0.0));
    // A failing ASSERT here returns only from Grid; the calling test goes on with whatever mesh
    // there is.
    ASSERT_EQ(mesh_.BuildParamGrid(entity_.get(), merge, 0.01, cell), 0);
    ASSERT_EQ(mesh_.BuildGridCells(1, vertexNormals), 0);
  }

  // Gives -2 when the preparation turns the loop down, otherwise the result of the cut itself. The
  // loop is local and ends with the call, so tests look at the prepared one through LastLoop.
  int Cut(const std::vector<Point2>& pts) {
    SampledCurve loop;
    SetLoop(loop, pts);
    const int prepared = mesh_.PrepareTrimLoop(&loop);
    if (prepared == -2) return -2;
    return mesh_.CutMeshByLoop(loop);
  }

  void ExpectLinksHold() {
    // Both stay -1 in the message unless the search fills in where the fault is.
    int f = -1, e = -1;
    EXPECT_EQ(mesh_.FindFacetLinkFault(&f, &e), 0) << "facet " << f << " edge " << e;
    // The last entry of PatchFacetStart is the end of the last patch, so it has to equal the
    // number of facets after every cut.
    EXPECT_EQ(mesh_.PatchFacetStart[mesh_.PatchFacetStart.count - 1], mesh_.FacetCount);
  }

  // The loop as the last cut used it (after its preparation).
  const SampledCurve& LastLoop() const { return *mesh_.Loops[mesh_.LoopCount - 1]; }

  void ExpectBorderKeepsEveryCell(bool ccw);

  // The crossing of two grid lines. Tests place their loops by it, because the lines come out of
  // BuildParamGrid and need not lie at multiples of the cell size.
  Point2 Line(int i, int j) const { return Point2{mesh_.LinesU[i], mesh_.LinesV[j]}; }

  Entity entity_;
  SurfaceMesh mesh_;
};

// The border loop of an untrimmed surface, either way round, keeps every
// cell as it was.
void MeshCutTest::ExpectBorderKeepsEveryCell(bool ccw) {
  Grid(0.25);
  const int before = mesh_.FacetCount;
  ASSERT_EQ(Cut(Rect(0, 0, 1, 1, ccw)), 0);
  EXPECT_EQ(mesh_.FacetCount, before);
  // Extra vertices are numbered from 1, so a count of 1 means the cut made none.
  EXPECT_EQ(mesh_.ExtraCount, 1);
  ExpectLinksHold();
  for (int f = 0; f < mesh_.FacetCount; ++f) EXPECT_EQ(mesh_.Facets[f]->count, 4);
}

TEST_F(MeshCutTest, UntrimmedSurfaceLosesNoFacet) { ExpectBorderKeepsEveryCell(true); }
TEST_F(MeshCutTest, UntrimmedSurfaceLosesNoFacetWithAClockwiseBorder) { ExpectBorderKeepsEveryCell(false); }

TEST_F(MeshCutTest, HoleAlongGridLinesMakesNoVertex) {
  Grid(0.2);
  ASSERT_EQ(Cut(Rect(0, 0, 1, 1)), 0);
  const int before = mesh_.FacetCount;
  const Point2 lo = Line(1, 1), hi = Line(3, 3);
  ASSERT_EQ(Cut(Rect(lo.u, lo.v, hi.u, hi.v, false)), 0);
  EXPECT_EQ(mesh_.ExtraCount, 1);
  ExpectLinksHold();
  int whole = 0;
  Point2Array uv;
  for (int f = 0; f < mesh_.FacetCount; ++f) {
    int n = 0;
    mesh_.FacetParamPoints(f, uv, &n);
    // Entries with fewer than three points enclose nothing and are not counted as cells.
    if (n < 3) continue;
    ++whole;
    double cu = 0, cv = 0;
    // The mean of the corners is well inside a whole cell, so it tells which side of the hole the
    // cell lies on without a tolerance.
    for (int k = 0; k < n; ++k) cu += uv[k].u / n, cv += uv[k].v / n;
    EXPECT_FALSE(cu > lo.u && cu < hi.u && cv > lo.v && cv < hi.v) << "facet " << f << " inside the hole";
  }
  EXPECT_EQ(whole, before - 4);
}

TEST_F(MeshCutTest, SmallHoleInOneCellMakesAKeyhole) {
  Grid(0.25);
  ASSERT_EQ(Cut(Rect(0, 0, 1, 1)), 0);
  const int before = mesh_.FacetCount;
  const Point2 a = Line(1, 1), b = Line(2, 2);
  // Centred in one cell with a radius of a fifth of its width, so the hole stays clear of the grid
  // lines and no cell is split.
  ASSERT_EQ(Cut(Circle(0.5 * (a.u + b.u), 0.5 * (a.v + b.v), 0.2 * (b.u - a.u), 12, false)), 0);
  EXPECT_EQ(mesh_.FacetCount, before);
  ExpectLinksHold();
  int keyholes = 0;
  for (int f = 0; f < mesh_.FacetCount; ++f) {
    const IntTripleArray& F = *mesh_.Facets[f];
    if (F.count == 4) continue;
    ++keyholes;
    // The facet walks its four corners, crosses to the hole, goes round it and comes back to the
    // corner it left. PointCount includes the closing repeat, and the corner reached again is the
    // extra 1: a loop of 13 points gives 4 + 1 + 13 = 18.
    EXPECT_EQ(F.count, 4 + 1 + LastLoop().PointCount);
    int leaving = 0, returning = 0;
    for (int k = 0; k < F.count; ++k) {
      // A b of -2 marks the bridge between the cell's outline and the hole. Its c tells the two
      // passes apart, -1 on one and -2 on the other, and each must occur once.
      if (F.b[k] == -2 && F.c[k] == -1) ++leaving;
      if (F.b[k] == -2 && F.c[k] == -2) ++returning;
    }
    EXPECT_EQ(leaving, 1);
    EXPECT_EQ(returning, 1);
  }
  EXPECT_EQ(keyholes, 1);
}

TEST_F(MeshCutTest, SmallOuterLoopBecomesTheOnlyFacet) {
  Grid(0.25);
  const Point2 a = Line(1, 1), b = Line(2, 2);
  // No border loop is cut first: this counter-clockwise circle is itself the outer loop, so every
  // cell around it goes.
  ASSERT_EQ(Cut(Circle(0.5 * (a.u + b.u), 0.5 * (a.v + b.v), 0.2 * (b.u - a.u), 10, true)), 0);
  ASSERT_EQ(mesh_.FacetCount, 1);
  const IntTripleArray& F = *mesh_.Facets[0];
  // The closing point is the first one again and makes no corner of its own.
  EXPECT_EQ(F.count, LastLoop().PointCount - 1);
  // With no other facet left, every edge must be a boundary, which is -1.
  for (int k = 0; k < F.count; ++k) EXPECT_EQ(F.b[k], -1);
  ExpectLinksHold();
}

TEST_F(MeshCutTest, LoopAcrossCellsSplitsThemAndKeepsLinks) {
  // The merge accuracy of 1e-9 keeps the loop's points in the pieces. With the default of 0.01
  // some could be left out, and the areas below would no longer agree to 1e-9.
  Grid(0.2, nullptr, 0, 1e-9);
  ASSERT_EQ(Cut(Rect(0, 0, 1, 1)), 0);
  ASSERT_EQ(Cut(Circle(0.47, 0.52, 0.23, 40, false)), 0);
  ExpectLinksHold();
  EXPECT_GT(mesh_.ExtraCount, 1);
  // The hole's area is gone from the mesh.
  double area = 0;
  // Adds up the signed area of each facet by the shoelace sum. The facets turn counter-clockwise,
  // so their areas are positive and add up without cancelling.
  Point2Array uv;
  for (int f = 0; f < mesh_.FacetCount; ++f) {
    int n = 0;
    mesh_.FacetParamPoints(f, uv, &n);
    for (int k = 0; k < n; ++k) area += 0.5 * (uv[k].u * uv[(k + 1) % n].v - uv[(k + 1) % n].u * uv[k].v);
  }
  // The loop is clockwise and its shoelace sum negative, so subtracting it gives a positive area.
  // The points already close the loop, so no wrap-around is needed.
  double hole = 0;
  const SampledCurve& loop = LastLoop();
  for (int k = 0; k + 1 < loop.PointCount; ++k)
    hole -= 0.5 * (loop.Params[k].u * loop.Params[k + 1].v - loop.Params[k + 1].u * loop.Params[k].v);
  // The sheet covers the unit square, which has an area of 1.
  EXPECT_NEAR(area, 1.0 - hole, 1e-9);
}

TEST_F(MeshCutTest, CutAcrossAKnotLineKeepsANormalOnEachSide) {
  Grid(0.2, test::MakeFoldedSheet(0.3), 1);
  ASSERT_EQ(mesh_.KnotIntervalsU, 2);
  ASSERT_EQ(Cut(Rect(0, 0, 1, 1)), 0);
  // The circle is centred on the knot line u = 0.5 and has points right on it, at v = 0.43 - 0.17
  // = 0.26 and 0.43 + 0.17 = 0.60.
  ASSERT_EQ(Cut(Circle(0.5, 0.43, 0.17, 24, false)), 0);
  ExpectLinksHold();
  int pairs = 0;
  for (int x = 1; x + 1 < mesh_.ExtraCount; ++x) {
    const Point2 p = mesh_.ExtraParams[x], q = mesh_.ExtraParams[x + 1];
    // Exact comparison is meant: the two vertices of a pair share one parameter point and follow
    // each other in the list, differing only in their normals.
    if (p.u == 0.5 && q.u == 0.5 && p.v == q.v) {
      ++pairs;
      EXPECT_NE(mesh_.ExtraNormals[x].x, mesh_.ExtraNormals[x + 1].x);
    }
  }
  // One pair for each of the two places where the circle meets the knot line.
  EXPECT_EQ(pairs, 2);
}

// Knot patches that lost all their facets keep their starts, also in the
// next cut, where the first facet left lies two patches on.
TEST_F(MeshCutTest, EmptiedPatchesKeepTheirStarts) {
  Grid(0.2, test::MakeZigzagSheet(0.3), 1);
  ASSERT_EQ(mesh_.KnotIntervalsU * mesh_.KnotIntervalsV, 3);
  // The first loop keeps only a strip inside the last of the three patches; the second, clockwise,
  // opens a hole in that strip.
  for (const auto& loop : {Rect(0.7, 0.1, 0.95, 0.9), Rect(0.75, 0.3, 0.9, 0.7, false)}) {
    ASSERT_EQ(Cut(loop), 0);
    // Three patches need four entries: patch p holds the facets from entry p up to entry p + 1.
    // With patches 0 and 1 empty, the first three entries are all 0.
    ASSERT_EQ(mesh_.PatchFacetStart.count, 4);
    EXPECT_EQ(mesh_.PatchFacetStart[0], 0);
    EXPECT_EQ(mesh_.PatchFacetStart[1], 0);
    EXPECT_EQ(mesh_.PatchFacetStart[2], 0);
    EXPECT_EQ(mesh_.PatchFacetStart[3], mesh_.FacetCount);
    ExpectLinksHold();
  }
  // The hole's vertices took their normals in the last patch, where z
  // rises towards u = 1 and the normal leans to -x.
  for (int x = 1; x < mesh_.ExtraCount; ++x) {
    // Leaves out the vertices on the strip's left side, u = 0.7.
    if (mesh_.ExtraParams[x].u > 0.7) {
      EXPECT_LT(mesh_.ExtraNormals[x].x, 0.0f) << x;
    }
  }
}

TEST_F(MeshCutTest, EscAndOutOfMemory) {
  Grid(0.25);
  // A probe that answers 1 stands for a pressed Esc, and the cut must end with -1.
  model::set_esc_probe([] { return 1; });
  EXPECT_EQ(Cut(Rect(0, 0, 1, 1)), -1);
  // Left in place, the probe would end the next cut too, before the allocation failure could show.
  model::set_esc_probe(nullptr);
  SampledCurve loop;
  // The loop is filled before the failure is armed, so the failing allocation falls inside
  // CutMeshByLoop and not in SetLoop.
  SetLoop(loop, Rect(0.1, 0.1, 0.9, 0.9));
  test::FailNextAllocations(1);
  EXPECT_EQ(mesh_.CutMeshByLoop(loop), 1);
}

// Random loops over random grids: every cut either succeeds with links
// that hold or reports why it could not.
TEST_F(MeshCutTest, RandomLoopsKeepTheLinksValid) {
  int done = 0, refused = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    // Each seed starts its own generator, so a failing seed gives the same loops when run alone.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SurfaceMesh mesh;
    Entity e(test::MakeFoldedSheet(seed % 3 == 0 ? 0.3 : 0.0));
    // Loop points that add less than the merge accuracy are left out of
    // the pieces; a tiny one keeps the pieces exactly on the loops.
    const bool exact = seed % 2 == 0;
    ASSERT_EQ(mesh.BuildParamGrid(e.get(), exact ? 1e-9 : 0.01, 0.01, 0.05 + 0.3 * unit(rng)), 0);
    ASSERT_EQ(mesh.BuildGridCells(1, seed % 2), 0);
    // One to four loops by seed, the first the outer one and the rest holes; over 300 seeds that
    // makes 750 at most.
    const int loops = 1 + static_cast<int>(seed % 4);
    for (int l = 0; l < loops; ++l) {
      const bool outer = l == 0;
      const double cu = outer ? 0.5 : 0.15 + 0.7 * unit(rng), cv = outer ? 0.5 : 0.15 + 0.7 * unit(rng);
      const double r = outer ? 0.3 + 0.25 * unit(rng) : 0.02 + 0.15 * unit(rng);
      const int n = 3 + static_cast<int>(30 * unit(rng));
      // Shape 1 is a rectangle on grid lines, 0 a free polygon and 2 a polygon with some points
      // pulled onto grid lines. Adding l changes the shape from loop to loop.
      const int shape = static_cast<int>((seed + l) % 3);
      std::vector<Point2> pts;
      const auto nearestLine = [](const double* lines, int count, double x) {
        double best = lines[0];
        for (int i = 1; i < count; ++i)
          if (std::fabs(lines[i] - x) < std::fabs(best - x)) best = lines[i];
        return best;
      };
      if (shape == 1) {
        // A rectangle along grid lines.
        double u0 = nearestLine(mesh.LinesU, mesh.LineCountU, cu - r), u1 = nearestLine(mesh.LinesU, mesh.LineCountU, cu + r);
        double v0 = nearestLine(mesh.LinesV, mesh.LineCountV, cv - r), v1 = nearestLine(mesh.LinesV, mesh.LineCountV, cv + r);
        // Both sides of a small hole can land on the same line, which leaves no rectangle to cut.
        if (u1 - u0 < 1e-9 || v1 - v0 < 1e-9) continue;
        pts = outer ? Rect(u0, v0, u1, v1) : Rect(u0, v0, u1, v1, false);
      } else {
        for (int i = 0; i < n; ++i) {
          // Point i gets its own slot of the turn and moves at most 0.3 of a slot, so the angles
          // rise steadily and the polygon does not cross itself before the clamping and the
          // snapping. Later polygons also run counter-clockwise, yet the probes below still count
          // them as holes.
          const double a = 2 * M_PI * (i + 0.3 * unit(rng)) / n, rr = r * (0.6 + 0.4 * unit(rng));
          Point2 p{std::clamp(cu + rr * std::cos(a), 0.0, 1.0), std::clamp(cv + rr * std::sin(a), 0.0, 1.0)};
          // Vertices on grid lines and at grid corners.
          if (shape == 2 && i % 2 == 0) p.u = nearestLine(mesh.LinesU, mesh.LineCountU, p.u);
          // Where i divides by 6, both coordinates are pulled and the point lands on a grid
          // corner.
          if (shape == 2 && i % 3 == 0) p.v = nearestLine(mesh.LinesV, mesh.LineCountV, p.v);
          pts.push_back(p);
        }
      }
      SampledCurve loop;
      SetLoop(loop, pts);
      // A loop turned down by the preparation counts neither as done nor as refused, and the mesh
      // stays in use.
      if (mesh.PrepareTrimLoop(&loop) == -2) continue;
      const int result = mesh.CutMeshByLoop(loop);
      // The codes for Esc (-1) and for lack of memory (1) are not among these, as neither is
      // provoked here.
      ASSERT_TRUE(result == 0 || result == 2 || result == 5 || result == 6 || result == 7) << result;
      if (result != 0) {
        ++refused;
        // After a refused cut the mesh is not used again; the next seed builds a new one.
        break;
      }
      ++done;
      int f = -1, k = -1;
      ASSERT_EQ(mesh.FindFacetLinkFault(&f, &k), 0) << "loop " << l << " facet " << f << " edge " << k;
      ASSERT_EQ(mesh.PatchFacetStart[mesh.PatchFacetStart.count - 1], mesh.FacetCount);
      // Every facet keeps the turn of the grid cells (counter-clockwise).
      Point2Array uv;
      for (int g = 0; g < mesh.FacetCount; ++g) {
        int n = 0;
        mesh.FacetParamPoints(g, uv, &n);
        double area = 0;
        for (int i = 0; i < n; ++i) area += uv[i].u * uv[(i + 1) % n].v - uv[(i + 1) % n].u * uv[i].v;
        // This is twice the area. The small margin allows for rounding on facets with next to no
        // area.
        ASSERT_GT(area, -1e-12) << "loop " << l << " facet " << g;
      }
      // A point lies in one facet exactly when it lies inside the outer
      // loop and outside every hole.
      for (int probe = 0; probe < (exact ? 20 : 0); ++probe) {
        const double u = unit(rng), v = unit(rng);
        // Points within 1e-6 of a loop or a facet side are passed over, since rounding decides on
        // which side they fall.
        bool near = false, wanted = true;
        for (int j = 0; j < mesh.LoopCount; ++j) {
          const int in = mesh.Loops[j]->PointInClosedLoop(u, v, 1e-6);
          near = near || in == -1;
          // The first loop has to contain the point and each later one has to leave it out.
          wanted = wanted && (j == 0 ? in == 1 : in == 0);
        }
        int covering = 0;
        for (int g = 0; g < mesh.FacetCount && !near; ++g) {
          int n = 0;
          mesh.FacetParamPoints(g, uv, &n);
          const int in = PointInPolygon(u, v, n, uv, 1e-6);
          near = in == -1;
          covering += in == 1;
        }
        if (near) continue;
        // Counting the facets, instead of stopping at the first, also catches overlaps, which
        // would give 2.
        ASSERT_EQ(covering, wanted ? 1 : 0) << "loop " << l << " at " << u << " " << v;
      }
    }
  }
  // Guards against a test that passes because nearly all loops were skipped.
  EXPECT_GT(done, 500);
  EXPECT_LT(refused, 10);
}

}  // namespace
}  // namespace zor::mesh
