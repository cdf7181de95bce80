// The cell mesh of a surface grid: vertices, facets, links and patches.
#include <gtest/gtest.h>

#include <memory>

#include "mesh/ent_meshes.h"
#include "mesh/param_grid.h"
#include "mesh_test_support.h"
#include "platform/ui_driver.h"
#include "surface_fixtures.h"

namespace zor::mesh {
namespace {

using test::Entity;

// Clears the recorded messages and any armed allocation failures, so that neither carries over
// from one test to the next.
class GridCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    test::FailNextAllocations(0);
    plat::ui::reset();
  }
};

// Edge k starts at corner k, so edges 0 to 3 are the lower, right, upper and left sides of a cell.
// Corner 0 is the lower left and corner 2 the upper right, so these two decide all four sides. The
// parameters are compared exactly, which needs vertices that carry the very values of the grid
// lines.
void ExpectBorderEdges(const SurfaceMesh& m) {
  for (int f = 0; f < m.FacetCount; ++f) {
    const IntTripleArray& F = *m.Facets[f];
    const Point2 c0 = m.VertexParams[F.a[0]], c2 = m.VertexParams[F.a[2]];
    const bool border[4] = {c0.v == m.LinesV[0], c2.u == m.LinesU[m.LineCountU - 1],
                            c2.v == m.LinesV[m.LineCountV - 1], c0.u == m.LinesU[0]};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(F.b[k] == -1, border[k]) << "facet " << f << " edge " << k;
      if (border[k]) {
        // b names the facet across an edge and c the edge of that facet leading back; on the
        // border both are -1.
        EXPECT_EQ(F.c[k], -1);
      }
    }
  }
}

TEST_F(GridCellsTest, VerticesFacetsLinksAndPatches) {
  struct Case {
    const char* name;
    double fold;
    int knotIntervalsU;
  };
  for (const Case& c : {Case{"one patch", 0.0, 1}, Case{"two patches in u", 0.3, 2}}) {
    SCOPED_TRACE(c.name);
    Entity e(test::MakeFoldedSheet(c.fold));
    SurfaceMesh m;
    ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0.25), 0);
    ASSERT_EQ(m.BuildGridCells(1, 1), 0);
    ASSERT_EQ(m.KnotIntervalsU, c.knotIntervalsU);
    const int nu = m.LineCountU, nv = m.LineCountV;
    // Each inner knot line in u has its column of vertices twice, once for each patch. With 5 by 3
    // lines and two patches that makes 15 + 3 = 18 vertices, while the cells stay 4 * 2 = 8.
    EXPECT_EQ(m.VertexCount, nu * nv + (c.knotIntervalsU - 1) * nv);
    EXPECT_EQ(m.FacetCount, (nu - 1) * (nv - 1));
    // One entry more than there are patches, so the facets of patch p run from entry p up to, but
    // not including, entry p + 1.
    ASSERT_EQ(m.PatchFacetStart.count, m.KnotIntervalsU * m.KnotIntervalsV + 1);
    EXPECT_EQ(m.PatchFacetStart[0], 0);
    EXPECT_EQ(m.PatchFacetStart[m.PatchFacetStart.count - 1], m.FacetCount);
    int facet, edge;
    EXPECT_EQ(m.FindFacetLinkFault(&facet, &edge), 0) << facet << " " << edge;
    // Drops earlier messages, so that the check below sees only what CheckFacetLinks shows.
    plat::ui::reset();
    EXPECT_EQ(m.CheckFacetLinks("links broken"), 0);
    EXPECT_FALSE(plat::ui::was_shown("links broken"));
    // A link that does not point back is shown with the given message.
    IntTripleArray& first = *m.Facets[0];
    int linked = 0;
    while (linked < first.count && first.b[linked] < 0) ++linked;
    ASSERT_LT(linked, first.count);
    const int kept = first.c[linked];
    // count is one past the last edge number, so this link leads to no edge at all. The old value
    // is put back below because the later checks read the same mesh.
    first.c[linked] = first.count;
    // The return value stays 0 even for a broken link; only the message reports it.
    EXPECT_EQ(m.CheckFacetLinks("links broken"), 0);
    EXPECT_TRUE(plat::ui::was_shown("links broken"));
    first.c[linked] = kept;
    ExpectBorderEdges(m);
    // Corners run counter-clockwise and the normals face Su x Sv (+z on
    // the flat half u < 0.5 rising towards +x... here: z up for both).
    for (int f = 0; f < m.FacetCount; ++f) {
      const IntTripleArray& F = *m.Facets[f];
      EXPECT_LT(m.VertexParams[F.a[0]].u, m.VertexParams[F.a[1]].u);
      EXPECT_LT(m.VertexParams[F.a[1]].v, m.VertexParams[F.a[2]].v);
      EXPECT_GT(m.FacetNormals[f].z, 0.5f);
    }
    EXPECT_GT(m.VertexNormals[0].z, 0.5f);
  }
}

TEST_F(GridCellsTest, FacetsAcrossTheFoldAreLinkedButKeepTheirOwnVertices) {
  Entity e(test::MakeFoldedSheet(0.3));
  SurfaceMesh m;
  ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 0);
  ASSERT_EQ(m.BuildGridCells(0, 1), 0);
  // Patches are numbered with v running fastest, so patch (1, 0) comes after the KnotIntervalsV
  // patches of the first u interval.
  const int first = m.PatchFacetStart[m.KnotIntervalsV];  // patch (1, 0)
  const IntTripleArray& F = *m.Facets[first];
  // Edge 3 of this facet lies on the fold and edge 1 of its neighbour G meets it from the other
  // side.
  ASSERT_GE(F.b[3], 0);
  const IntTripleArray& G = *m.Facets[F.b[3]];
  EXPECT_EQ(G.b[1], first);
  EXPECT_NE(F.a[0], G.a[1]);
  EXPECT_EQ(m.VertexParams[F.a[0]].u, m.VertexParams[G.a[1]].u);
  // Each side of the fold has its own normal.
  EXPECT_GT(m.VertexNormals[G.a[1]].x * m.VertexNormals[F.a[0]].x, -1e30f);
  // A vertex shared across the fold could hold only one normal for both sides.
  EXPECT_NE(m.VertexNormals[G.a[1]].x, m.VertexNormals[F.a[0]].x);
}

TEST_F(GridCellsTest, AppendSurfaceMeshCountsFacets) {
  Entity a(test::MakeFoldedSheet(0.3)), b(test::MakeHalfCylinder(1.0));
  EntMeshes model;
  ASSERT_EQ(model.AppendSurfaceMesh(a.get(), 0, 0, 0.01, 0.01, 0), 0);
  ASSERT_EQ(model.AppendSurfaceMesh(b.get(), 0, 0, 0.01, 0.01, 0), 0);
  ASSERT_EQ(model.MeshCount, 2);
  EXPECT_EQ(model.Meshes[1]->Index, 1);
  // The offsets add up: meshes of 8 and 6 facets would give 0, 8 and 14.
  EXPECT_EQ(model.FacetOffsets[1], model.Meshes[0]->FacetCount);
  EXPECT_EQ(model.FacetOffsets[2], model.Meshes[0]->FacetCount + model.Meshes[1]->FacetCount);
}

TEST_F(GridCellsTest, DeviationReport) {
  Entity e(test::MakeHalfCylinder(2.0));
  SurfaceMesh m;
  ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 0);
  ASSERT_EQ(m.BuildGridCells(1, 0), 0);
  struct Case {
    int mode;
    double lo, hi;  // bounds of the worst deviation in percent
  };
  // Heights along the facet normal see the whole sag of a cell across the
  // circle; chords see the sag of the edges.
  for (const Case& c : {Case{0, -20, 10}, Case{1, -20, 10}}) {
    // Start values that no report could give, so an output left unwritten fails the checks; an
    // untouched histogram would add up to -4 rather than 100.
    double worst = 1e9, hist[4] = {-1, -1, -1, -1};
    int facet = -7;
    m.FacetDeviationReport(c.mode, &worst, &facet, hist);
    EXPECT_GE(worst, c.lo);
    EXPECT_LE(worst, c.hi);
    EXPECT_GE(facet, 0);
    EXPECT_NEAR(hist[0] + hist[1] + hist[2] + hist[3], 100.0, 1e-9);
  }
  // With a zero InChordAccuracy the report leaves these outputs as they were, so a caller has to
  // set them beforehand.
  m.InChordAccuracy = 0;
  double worst = 5, hist[4] = {1, 2, 3, 4};
  int facet = 9;
  m.FacetDeviationReport(1, &worst, &facet, hist);
  EXPECT_EQ(worst, 5);
  EXPECT_EQ(facet, 9);
  EXPECT_EQ(hist[3], 4);
}

TEST_F(GridCellsTest, OutOfMemoryReturnsOne) {
  Entity e(test::MakeFoldedSheet(0.3));
  {
    EntMeshes model;
    test::FailNextAllocations(1);
    EXPECT_EQ(model.AppendSurfaceMesh(e.get(), 0, 0, 0.01, 0.01, 0), 1);
    EXPECT_EQ(model.MeshCount, 0);
  }
  // Several failures in a row check that an allocation which succeeds later does not hide an
  // earlier one that failed.
  for (int failures : {1, 2, 3}) {
    SurfaceMesh m;
    ASSERT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 0);
    // Armed after the parameter grid is built, so the failures fall in BuildGridCells.
    test::FailNextAllocations(failures);
    EXPECT_EQ(m.BuildGridCells(1, 1), 1);
  }
  SurfaceMesh m;
  test::FailNextAllocations(1);
  EXPECT_EQ(m.BuildParamGrid(e.get(), 0.01, 0.01, 0), 1);
}

}  // namespace
}  // namespace zor::mesh
