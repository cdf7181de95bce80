#include "mesh/contact_query.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh_models.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;

class ContactQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMeshMachining(); }
  void TearDown() override { ResetMeshMachining(); }

  // A ball of diameter 10 over the meshes added so far.
  static void Prepare() {
    test::Job job;
    job.D = 10;
    job.R = 5;
    ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  }

  // Vertex normals for the last mesh, one per stored vertex.
  static void SetVertexNormals(const std::vector<Float3>& normals) {
    EntMeshes& model = MeshMachining().Model;
    SurfaceMesh& m = *model.Meshes[model.MeshCount - 1];
    m.VertexNormalsOn = 1;
    Float3ArrayResize(m.VertexNormals, m.Vertices.count);
    for (int i = 0; i < m.Vertices.count; ++i) m.VertexNormals[i] = normals[static_cast<std::size_t>(i)];
  }

  static MeshPoint Unit(double x, double y, double z) {
    MeshPoint n{x, y, z};
    Vec3NormalizeInPlace(n);
    return n;
  }
};

// For a ball the axis stands at the radius times the normal's horizontal
// part from the contact.
void ExpectBallAxis(const MeshPoint& axis, double x, double y, const MeshPoint& n) {
  EXPECT_NEAR(axis.x, x + 5 * n.x, 1e-6);
  EXPECT_NEAR(axis.y, y + 5 * n.y, 1e-6);
  EXPECT_EQ(axis.z, 0);
}

TEST_F(ContactQueryTest, SurfacePointAndAxisOnAPlane) {
  // z = 0.5 x: the normal (-0.5, 0, 1) faces towards -x.
  AddTriangleMesh(test::Quad({0, 0, 0}, {20, 0, 10}, {20, 20, 10}, {0, 20, 0}));
  Prepare();
  int status = 0;
  MeshPoint axis{0, 0, 0};
  EXPECT_NEAR(DropCutterContact(&status, 8, 5, &axis), 4, 1e-6);
  EXPECT_EQ(status, 1);
  ExpectBallAxis(axis, 8, 5, Unit(-0.5, 0, 1));
  // Off the model: nothing, and the axis stays under the query.
  EXPECT_EQ(DropCutterContact(&status, 30, 5, &axis), -1e12);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(axis.x, 30);
  EXPECT_EQ(axis.y, 5);
}

// The normal runs from the facet normal at the centroid to the normal of
// the side that the ray from the centroid through the query leaves by.
TEST_F(ContactQueryTest, NormalIsSmoothedAcrossTheFacet) {
  AddTriangleMesh(test::Triangles{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
  SetVertexNormals({{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}});
  Prepare();
  const double c = (50 + 50 * std::sqrt(2.0)) / (20 + 10 * std::sqrt(2.0));  // the centroid's x and y
  const MeshPoint ne = Unit(0.3, 0.3, 0.8);  // the side (10,0)-(0,10) at its middle
  struct Case {
    const char* name;
    double x, y;
    MeshPoint normal;
  };
  const Case cases[] = {
      {"at the centroid: the facet normal", c, c, {0, 0, 1}},
      {"half way to the side", (c + 5) / 2, (c + 5) / 2, Unit(ne.x / 2, ne.y / 2, (1 + ne.z) / 2)},
      {"on the side: its normal", 5, 5, ne},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int status = 0;
    MeshPoint axis{0, 0, 0};
    EXPECT_NEAR(DropCutterContact(&status, k.x, k.y, &axis), 0, 1e-9);
    EXPECT_EQ(status, 1);
    ExpectBallAxis(axis, k.x, k.y, k.normal);
  }
}

// Without vertex normals the blend would vanish on a side; the facet's
// own normal holds there.
TEST_F(ContactQueryTest, SideWithoutVertexNormalsKeepsTheFacetNormal) {
  AddTriangleMesh(test::Triangles{{{0, 0, 0}, {10, 0, 5}, {0, 10, 0}}});
  Prepare();
  int status = 0;
  MeshPoint axis{0, 0, 0};
  DropCutterContact(&status, 5, 5, &axis);
  EXPECT_EQ(status, 1);
  ExpectBallAxis(axis, 5, 5, Unit(-0.5, 0, 1));
}

TEST_F(ContactQueryTest, HigherFacetWinsOnASharedSide) {
  AddTriangleMesh(test::Rectangle(0, 5, 0, 10, 0) + test::Rectangle(5, 10, 0, 10, 3));
  Prepare();
  int status = 0;
  MeshPoint axis{0, 0, 0};
  EXPECT_NEAR(DropCutterContact(&status, 5, 4, &axis), 3, 1e-12);
  EXPECT_EQ(status, 1);
}

TEST_F(ContactQueryTest, AxisNearTheBoundary) {
  // The closing side runs from (0, 0) to (0, 10): normals (0.6, 0, 0.8)
  // there and (0, 0, 1) at its far end.
  AddTriangleMesh(test::Triangles{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
  SetVertexNormals({{0.6f, 0, 0.8f}, {0, 0, 1}, {0, 0, 1}});
  Prepare();
  struct Case {
    const char* name;
    double x, y;
    MeshPoint normal;  // z < -1: the axis is the query itself
  };
  const Case cases[] = {
      {"on the closing side a quarter from vertex 0", 0, 2.5, Unit(0.45, 0, 0.85)},
      // The side's blended normal (0.45, 0, 0.85), not normalised, weighted
      // with (r - dist) / r and dist / r towards the vertical.
      {"two units beside it: tilted to the vertical", -2, 2.5, Unit(3 * 0.45 / 5, 0, (2 + 3 * 0.85) / 5)},
      {"beyond the radius from every side", -4, -4, {0, 0, -2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int status = 0;
    MeshPoint axis{99, 99, 99};
    EXPECT_EQ(DropCutterContactAlt(&status, k.x, k.y, &axis), -1e12);
    EXPECT_EQ(status, 1);
    if (k.normal.z < -1) {
      EXPECT_EQ(axis.x, k.x);
      EXPECT_EQ(axis.y, k.y);
      EXPECT_EQ(axis.z, -1e12);
    } else {
      ExpectBallAxis(axis, k.x, k.y, k.normal);
    }
  }
}

// A blended normal that is horizontal gives no contact; the axis then
// stands under the query instead of keeping whatever it held.
TEST_F(ContactQueryTest, HorizontalBlendLeavesTheAxisUnderTheQuery) {
  AddTriangleMesh(test::Triangles{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
  SetVertexNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  Prepare();
  int status = 0;
  MeshPoint axis{99, 99, 99};
  DropCutterContactAlt(&status, 4, 0, &axis);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(axis.x, 4);
  EXPECT_EQ(axis.y, 0);
  EXPECT_EQ(axis.z, 0);
}

}  // namespace
}  // namespace zor::mesh
