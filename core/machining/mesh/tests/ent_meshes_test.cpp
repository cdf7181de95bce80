/*
 * Checks that a model of surface meshes starts empty, is copied deeply, ends up empty when a copy
 * runs out of memory, and moves correctly under a matrix. MakeMesh builds a small unit-square mesh
 * whose optional parts decide what a copy has to allocate, and AddMesh hands it to a model.
 * Allocation failures are armed with FailNextAllocations and user messages are read back through
 * the recorded ui state. Neither belongs to the objects under test, so the fixture resets both
 * around each test.
 */
#include "mesh/ent_meshes.h"

#include <gtest/gtest.h>

#include <memory>

#include "mesh_test_support.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::FailNextAllocations;

class EntMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave failures armed, which would then hit the next
    // test's allocations.
    FailNextAllocations(0);
    plat::ui::reset();
  }
};

// Bits to be combined: kLoops | kTopology is 6, and kAll is 1 + 2 + 4.
enum Parts { kTopology = 1, kLoops = 2, kGrid = 4, kAll = 7 };

// A square of two triangles, with what the parts ask for.
SurfaceMesh* MakeMesh(int parts) {
  SurfaceMesh* m = new SurfaceMesh();
  if (parts & kGrid) {
    DoubleArrayResize(m->KnotsU, 2);
    m->KnotsU[1] = 1.0;
    m->LineCountU = 3;
    m->LinesU = static_cast<double*>(std::malloc(3 * sizeof(double)));
    // The lines lie at 0, 0.5 and 1, across the knot interval that ends at 1.
    for (int i = 0; i < 3; ++i) m->LinesU[i] = i * 0.5;
  }
  if (parts & kLoops) {
    ResetCurveVector(&m->Loops, &m->LoopCapacity, 2);
    m->LoopCount = 1;
    m->Loops[0] = new SampledCurve();
    m->Loops[0]->PointCount = 2;
    Point2ArrayResize(m->Loops[0]->Params, 2);
    PointArrayResize(m->Loops[0]->Points, 2);
    m->Loops[0]->Params[1] = Point2{0.5, 0.25};
  }
  if (parts & kTopology) {
    m->VertexCount = 4;
    Point2ArrayResize(m->VertexParams, 4);
    PointArrayResize(m->Vertices, 4);
    Float3ArrayResize(m->VertexNormals, 4);
    // The corners run counter-clockwise seen from +z, so both triangles agree with the normals (0,
    // 0, 1); they share the diagonal from 0 to 2.
    const MeshPoint corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
      m->Vertices[i] = corners[i];
      m->VertexNormals[i] = Float3{0, 0, 1};
    }
    // Far from all the corners, so the translation test can tell that this point was not moved.
    m->ExtraVertices[0] = MeshPoint{9, 9, 9};
    // A facet vector with spare slots, as the triangulation leaves it.
    ResetObjectVector(&m->Facets, &m->FacetCapacity, 5);
    m->FacetCount = 2;
    const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
      m->Facets[f] = new IntTripleArray(3);
      for (int k = 0; k < 3; ++k) m->Facets[f]->a[k] = tri[f][k];
    }
    Float3ArrayResize(m->FacetNormals, 2);
    m->FacetNormals[0] = m->FacetNormals[1] = Float3{0, 0, 1};
    // One block in three slots: the unused slots must be null, and the spare room lets the copy
    // test see the capacity trimmed to the count.
    m->TaggedBlocks.Blocks = static_cast<TaggedPoint2**>(std::calloc(3, sizeof(TaggedPoint2*)));
    m->TaggedBlocks.Count = 1;
    m->TaggedBlocks.Capacity = 3;
    m->TaggedBlocks.Blocks[0] = static_cast<TaggedPoint2*>(std::malloc(sizeof(TaggedPoint2)));
    *m->TaggedBlocks.Blocks[0] = TaggedPoint2{4, 0.5, 0.5};
  }
  return m;
}

void AddMesh(EntMeshes& model, SurfaceMesh* m) {
  test::AppendMeshTo(model, m);
  // The box is set by hand to the extent of the square; the translation test starts from it.
  model.BoxMax = MeshPoint{1, 1, 0};
}

// Entry i of the offsets is the number of facets before mesh i, with one entry more than there are
// meshes, so even an empty model needs its 0.
TEST_F(EntMeshesTest, NewModelHasTheSingleOffsetZero) {
  EntMeshes model;
  EXPECT_EQ(model.MeshCount, 0);
  EXPECT_EQ(model.Meshes, nullptr);
  ASSERT_NE(model.FacetOffsets, nullptr);
  EXPECT_EQ(model.FacetOffsets[0], 0);

  // A constructor has no return code: a failed allocation shows only as null offsets and a message
  // that names the constructor.
  FailNextAllocations(1);
  EntMeshes starved;
  EXPECT_EQ(starved.FacetOffsets, nullptr);
  EXPECT_TRUE(plat::ui::was_shown("(EntMeshes())"));
}

TEST_F(EntMeshesTest, AssignmentCopiesDeeply) {
  EntMeshes source;
  AddMesh(source, MakeMesh(kAll));
  EntMeshes target;
  target = source;
  ASSERT_EQ(target.MeshCount, 1);
  EXPECT_EQ(target.FacetOffsets[1], 2);
  SurfaceMesh& copy = *target.Meshes[0];
  SurfaceMesh& original = *source.Meshes[0];
  // The copied facet vector is exactly as long as its capacity says.
  EXPECT_EQ(copy.FacetCount, 2);
  EXPECT_EQ(copy.FacetCapacity, 2);
  EXPECT_EQ(copy.TaggedBlocks.Capacity, copy.TaggedBlocks.Count);

  // Each write goes to the source after the copy, so a block shared by both would show up in the
  // copy. Facets[1]->a[0], for example, goes from 0 to 3 in the source and must stay 0 in the
  // copy.
  original.Vertices[2].z = 5;
  original.Facets[1]->a[0] = 3;
  original.LinesU[1] = 0.75;
  original.Loops[0]->Params[1].u = 0.9;
  original.TaggedBlocks.Blocks[0]->tag = 0;
  EXPECT_EQ(copy.Vertices[2].z, 0);
  EXPECT_EQ(copy.Facets[1]->a[0], 0);
  EXPECT_EQ(copy.LinesU[1], 0.5);
  EXPECT_EQ(copy.Loops[0]->Params[1].u, 0.5);
  EXPECT_EQ(copy.TaggedBlocks.Blocks[0]->tag, 4);
  EXPECT_EQ(copy.KnotsU[1], 1.0);

  // Assigning an empty model over a filled one must drop the old mesh and return the offsets to
  // the single 0.
  EntMeshes empty;
  target = empty;
  EXPECT_EQ(target.MeshCount, 0);
  EXPECT_EQ(target.FacetOffsets[0], 0);
}

// The first allocation of each copy fails at a different step, depending
// on what the source holds: the target is always left empty and valid.
TEST_F(EntMeshesTest, FailedCopyLeavesAnEmptyValidModel) {
  struct Case {
    const char* name;
    int parts;
    bool whole_model;  // else the mesh's own copy fails
  };
  // The mesh cases drop one more part each time, first the grid and then the loops, which moves
  // the one failing allocation from step to step.
  const Case cases[] = {
      {"model offsets", kAll, true},
      {"grid knots", kAll, false},
      {"loop vector", kLoops | kTopology, false},
      {"facet vector", kTopology, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::reset();
    EntMeshes source;
    AddMesh(source, MakeMesh(c.parts));
    EntMeshes target;
    AddMesh(target, MakeMesh(kAll));
    if (c.whole_model) {
      // Armed only after both models are built, so that the failure falls within the assignment
      // and is not used up by the test's own data.
      FailNextAllocations(1);
      target = source;
    } else {
      // Fail the mesh's own copy: the model's offsets, vector and mesh
      // object are in place already.
      SurfaceMesh* mesh = MakeMesh(kTopology);
      FailNextAllocations(1);
      // The destination held two facets before the call, so the checks below also show that its
      // old contents are dropped on failure.
      EXPECT_EQ(mesh->SurfaceMeshAssign(*source.Meshes[0]), 1);
      FailNextAllocations(0);
      EXPECT_EQ(mesh->FacetCount, 0);
      EXPECT_EQ(mesh->Facets, nullptr);
      EXPECT_EQ(mesh->LoopCapacity, 0);
      EXPECT_EQ(mesh->LinesU, nullptr);
      delete mesh;
      // The remaining checks concern the assignment of a whole model, which this branch did not
      // run.
      continue;
    }
    FailNextAllocations(0);
    EXPECT_TRUE(plat::ui::was_shown("(EntMeshes::operator =)"));
    EXPECT_EQ(target.MeshCount, 0);
    EXPECT_EQ(target.Meshes, nullptr);
    ASSERT_NE(target.FacetOffsets, nullptr);
    EXPECT_EQ(target.FacetOffsets[0], 0);
  }
}

TEST_F(EntMeshesTest, FacetParamPointsReadVertexAndExtraParameters) {
  std::unique_ptr<SurfaceMesh> m(MakeMesh(kTopology));
  for (int i = 0; i < 4; ++i) m->VertexParams[i] = Point2{i * 0.25, 1.0};
  Point2ArrayGrow(m->ExtraParams, 2);
  m->ExtraParams[1] = Point2{0.9, 0.1};
  // A negative corner index reads the extra parameters: -1 stands for ExtraParams[1], so this
  // facet's last point becomes (0.9, 0.1).
  m->Facets[1]->a[2] = -1;
  struct Case {
    int facet;
    int result, count;
    Point2 last;
  };
  // Facet 0 ends at vertex 2, whose u is 2 * 0.25 = 0.5. Facet 2 is one past the last: that gives
  // no points, yet still returns 0.
  for (const Case& c : {Case{0, 0, 3, {0.5, 1.0}}, Case{1, 0, 3, {0.9, 0.1}}, Case{2, 0, 0, {0, 0}}}) {
    SCOPED_TRACE(c.facet);
    Point2Array pts;
    // Starts at -1 so that a count of 0 must have been written by the call.
    int n = -1;
    EXPECT_EQ(m->FacetParamPoints(c.facet, pts, &n), c.result);
    ASSERT_EQ(n, c.count);
    if (n > 0) {
      EXPECT_EQ(pts[n - 1].u, c.last.u);
      EXPECT_EQ(pts[n - 1].v, c.last.v);
    }
  }
  Point2Array pts;
  int n = -1;
  test::FailNextAllocations(1);
  EXPECT_EQ(m->FacetParamPoints(0, pts, &n), 1);
}

TEST_F(EntMeshesTest, TranslationMovesPointsAndKeepsNormals) {
  EntMeshes model;
  AddMesh(model, MakeMesh(kAll));
  // The translation sits in elements 12 to 14, so the vertex (1, 1, 0) moves to (2, 3, 3).
  double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  model.TransformMeshes(M);
  const SurfaceMesh& m = *model.Meshes[0];
  EXPECT_EQ(m.Vertices[2].x, 2);
  EXPECT_EQ(m.Vertices[2].y, 3);
  EXPECT_EQ(m.Vertices[2].z, 3);
  // Normals are directions and must not pick up the translation.
  EXPECT_EQ(m.VertexNormals[1].z, 1.0f);
  EXPECT_EQ(m.VertexNormals[1].x, 0.0f);
  EXPECT_EQ(m.FacetNormals[0].z, 1.0f);
  EXPECT_EQ(m.ExtraVertices[0].x, 9);  // extra vertices stay
  EXPECT_EQ(model.BoxMin.x, 1);
  EXPECT_EQ(model.BoxMax.y, 3);
  EXPECT_EQ(model.SparePoint.z, 3);

  double R[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // a quarter turn about z
  const float n[3] = {1, 0, 0};
  double out[3];
  // The first three elements of R are the image of the x axis, so (1, 0, 0) becomes (0, 1, 0);
  // reading the matrix transposed would give (0, -1, 0).
  TransformDirection(out, R, n);
  EXPECT_DOUBLE_EQ(out[0], 0);
  EXPECT_DOUBLE_EQ(out[1], 1);
}

}  // namespace
}  // namespace zor::mesh
