/*
 * Builds radial cutter profiles from the shared machining state and checks nodes, heights and
 * normals against values worked out by hand. Each test writes a cutter into MeshMachining() and
 * runs CutterSetup, which fills the main and the active profile. The queries take no profile
 * argument and answer from the active one, so the set-up must come first, and selecting the rework
 * profile changes what later queries return. The same set-up also tables the height range of the
 * mesh facets.
 */
#include "mesh/cutter_profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh_test_support.h"

namespace zor::mesh {
namespace {

class CutterProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMeshMachining(); }
  void TearDown() override {
    // TearDown runs even after a fatal assertion has left the test body, so an armed allocation
    // failure cannot reach the next test.
    test::FailNextAllocations(0);
    ResetMeshMachining();
  }

  // The effective cutter as the preparation leaves it.
  static MachiningState& Cutter(double D, double R, double L, double taper) {
    MachiningState& s = MeshMachining();
    s.Accuracy = 0.01;
    s.Cutter = StrategyCutter{D, R, L, taper};
    s.CutterD = D;
    s.CutterR = R;
    s.CutterL = L;
    // A negative taper has its sine held at 0 while the cosine still comes from the angle itself.
    s.TaperSin = std::max(0.0, std::sin(taper * 0.017453292519943295));
    s.TaperCos = std::cos(taper * 0.017453292519943295);
    return s;
  }
};

TEST_F(CutterProfileTest, BuiltInKinds) {
  struct Case {
    const char* name;
    double D, R, L, taper;
    int nodes;
    int flat;
    int arc;            // segment whose centre is checked
    double cx, cz;
    double r, z_at_r;   // ProfileZAtRadius
  };
  // Heights follow from the corner circle: the ball gives 5 - sqrt(25 - 9) = 1 at radius 3.
  // Outside the rim the profile goes on at 45 degrees, so at radius 7 the bull-nose gives 2 + (7 -
  // 5) = 4. Its flat is stored as an arc too, with the centre 1e11 above the middle of the flat.
  const Case cases[] = {
      {"ball", 10, 5, 30, 0, 2, 0, 0, 0, 5, 3, 1},
      {"bull-nose", 10, 2, 30, 0, 3, 1, 1, 3, 2, 4, 2 - std::sqrt(3.0)},
      {"bull-nose flat", 10, 2, 30, 0, 3, 1, 0, 1.5, 1e11, 1, 0},
      {"beyond the cutter rises at 45 degrees", 10, 2, 30, 0, 3, 1, 1, 3, 2, 7, 4},
      {"flat", 10, 0.0002, 30, 0, 3, 1, 1, 4.9998, 0.0002, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cutter(c.D, c.R, c.L, c.taper);
    ASSERT_EQ(CutterSetup(), 1);
    const MachiningState& s = MeshMachining();
    const CutterProfile& p = s.ActiveProfile;
    EXPECT_EQ(p.NodeCount, c.nodes);
    EXPECT_EQ(s.ProfileHasFlat, c.flat);
    EXPECT_DOUBLE_EQ(s.CutterRadius, c.D / 2);
    EXPECT_NEAR(p.SegCX[c.arc], c.cx, 1e-9);
    // The tolerance grows with the value because a double near 1e11 cannot resolve 1e-9.
    EXPECT_NEAR(p.SegCZ[c.arc], c.cz, c.cz * 1e-12 + 1e-9);
    EXPECT_NEAR(ProfileZAtRadius(c.r), c.z_at_r, 1e-9);
    // A horizontal facet touches at the bottom (on the flat, where there
    // is one).
    double r = -1, z = -1;
    CutterProfileAtSlope(&r, &z, 1.0);
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, p.NodeR[1]);
    EXPECT_EQ(z, 0.0);
  }
}

TEST_F(CutterProfileTest, TaperIsLimitedTo89Degrees) {
  struct Case {
    double taper;
    double limited;
  };
  for (const Case& c : {Case{95, 89}, Case{-5, 0}, Case{30, 30}}) {
    SCOPED_TRACE(c.taper);
    MachiningState& s = Cutter(10, 1, 20, c.taper);
    ASSERT_EQ(CutterSetup(), 1);
    EXPECT_EQ(s.Cutter.Taper, c.limited);
    if (c.taper <= 0) continue;
    const CutterProfile& p = s.MainProfile;
    const double a = 0.02 * s.Accuracy;
    // The factor is half of the degree-to-radian factor in Cutter, so t is the tangent of half the
    // taper. An arc of radius a that turns through the taper ends t * a beyond the corner: at 30
    // degrees and accuracy 0.01, a is 0.0002 and the last node lies about 0.00005 above 20.
    const double t = std::tan(c.limited * 0.008726646259971648);
    EXPECT_NEAR(p.NodeZ[p.NodeCount - 1], 20 + t * a, 1e-12);
    EXPECT_EQ(p.NodeR[p.NodeCount - 1], 5);
    EXPECT_EQ(p.SegRho[p.NodeCount - 2], a);  // the rounded top corner
  }
}

TEST_F(CutterProfileTest, SetupFailsWhenTheProfileCannotBeAllocated) {
  for (double R : {5.0, 2.0}) {  // two and three nodes
    SCOPED_TRACE(R);
    Cutter(10, R, 30, 0);
    test::FailNextAllocations(1);
    EXPECT_EQ(CutterSetup(), 0);
    test::FailNextAllocations(0);
    const MachiningState& s = MeshMachining();
    // After a failed set-up both profiles must be empty, so that a later query finds no half-built
    // table.
    EXPECT_EQ(s.MainProfile.NodeCount, 0);
    EXPECT_EQ(s.MainProfile.NodeR, nullptr);
    EXPECT_EQ(s.ActiveProfile.NodeR, nullptr);
  }
}

TEST_F(CutterProfileTest, FreeingTheProfilesEmptiesTheActiveOne) {
  Cutter(10, 5, 30, 0);
  ASSERT_EQ(CutterSetup(), 1);
  // A ball of radius 3 reaches height 3 at radius 3, where the main ball of radius 5 gives 1, so
  // the height alone tells which profile is active.
  const double rework_r[2] = {0, 3}, rework_z[2] = {0, 3}, rework_rho[2] = {3, 3};
  EXPECT_EQ(BuildReworkCutterProfile(2, rework_r, rework_z, rework_rho), 3);
  SelectReworkCutterProfile();
  EXPECT_NEAR(ProfileZAtRadius(3), 3, 1e-12);
  SelectMainCutterProfile();
  EXPECT_NEAR(ProfileZAtRadius(3), 1, 1e-12);
  FreeCutterProfiles();
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.ActiveProfile.NodeCount, 0);
  EXPECT_EQ(s.ActiveProfile.NodeR, nullptr);
  EXPECT_EQ(ProfileZAtRadius(3), 0.0);  // no profile, no read of freed tables
}

TEST_F(CutterProfileTest, NormalsAtARadius) {
  Cutter(10, 5, 30, 0);
  ASSERT_EQ(CutterSetup(), 1);
  int flag = -1;
  const MeshPoint n = CutterProfileAtRadius(3, 0, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(n.x, 0.6, 1e-12);
  EXPECT_NEAR(n.z, 0.8, 1e-12);
  CutterProfileAtRadius(0, 0, &flag);
  EXPECT_EQ(flag, 0);
  double r = 0, z = 0;
  // The inverse of the query above: the normal's z of 0.8 leads back to radius 3, at height 5 - 5
  // * 0.8 = 1.
  CutterProfileAtSlope(&r, &z, 0.8);
  EXPECT_NEAR(r, 3, 1e-12);
  EXPECT_NEAR(z, 1, 1e-12);
}

TEST_F(CutterProfileTest, SetupTablesTheFacetHeights) {
  MachiningState& s = Cutter(10, 5, 30, 0);
  SurfaceMesh* m = new SurfaceMesh();
  m->VertexCount = 3;
  PointArrayResize(m->Vertices, 3);
  m->Vertices[0] = MeshPoint{0, 0, 1};
  m->Vertices[1] = MeshPoint{1, 0, 4};
  m->ExtraVertices[0] = MeshPoint{0, 0, 0};
  ResetObjectVector(&m->Facets, &m->FacetCapacity, 1);
  m->FacetCount = 1;
  m->Facets[0] = new IntTripleArray(3);
  m->Facets[0]->a[0] = 0;
  m->Facets[0]->a[1] = 1;
  m->Facets[0]->a[2] = 2;
  m->Vertices[2] = MeshPoint{0, 1, -2};
  s.Model.Meshes = static_cast<SurfaceMesh**>(std::malloc(sizeof(SurfaceMesh*)));
  s.Model.Meshes[0] = m;
  s.Model.MeshCount = 1;
  ASSERT_EQ(CutterSetup(), 1);
  // The vertex heights are 1, 4 and -2, so the facet spans -2 to 4.
  EXPECT_EQ(s.FacetTop[0][0], 4);
  EXPECT_EQ(s.FacetBottom[0][0], -2);
  EXPECT_EQ(s.FacetStamp[0][0], -999);
  ASSERT_EQ(CutterSetup(), 1);  // a second set-up replaces the tables
  EXPECT_EQ(Clear_EntMeshes_All(), 0);
  EXPECT_EQ(s.Model.MeshCount, 0);
  EXPECT_EQ(s.FacetTop, nullptr);
  EXPECT_EQ(s.Model.FacetOffsets[0], 0);
  EXPECT_EQ(s.PassResults.count, 0);
}

}  // namespace
}  // namespace zor::mesh
