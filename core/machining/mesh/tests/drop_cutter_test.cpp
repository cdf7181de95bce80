/*
 * Checks the height at which a cutter lowered at a plan position first meets the mesh, from the
 * whole query down to its geometric helpers. The usual path is to add a triangle mesh, fill a Job,
 * let PrepareTriangleModel set up the shared state, and then query. Floor, lowest result, accuracy
 * and cutter are read back from that state, so the order matters and a new model needs a reset
 * first. The grid queries are compared with a brute-force reference; the facet, edge, polygon and
 * arc functions are given small cases with known answers.
 */
#include "mesh/drop_cutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "drop_reference.h"
#include "mesh/contact_query.h"
#include "mesh/cutter_profile.h"
#include "mesh_models.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;
using test::Job;
using test::PrepareTriangleModel;
using test::Triangles;

class DropCutterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
  }
  void TearDown() override {
    // The Esc probe is a global hook that would otherwise stay installed for the tests that
    // follow.
    model::set_esc_probe(nullptr);
    ResetMeshMachining();
    plat::ui::reset();
  }
};

// The cell-grid queries against every facet, edge and vertex of three
// models, for a flat, a ball and a bull-nose cutter of diameter 10, at
// 10^4 seeded points on and around each model. The accuracy is small so
// that the edge search's stopping tolerance lies far below the check's.
TEST_F(DropCutterTest, GridQueriesMatchTheBruteForce) {
  struct ModelCase {
    const char* name;
    Triangles triangles;
  };
  struct CutterCase {
    const char* name;
    double D, R;
  };
  const ModelCase models[] = {{"hemisphere", test::Hemisphere(20, 8, 24)},
                              {"walled pyramid", test::WalledPyramid()},
                              {"saddle", test::Saddle(20, 16)}};
  const CutterCase cutters[] = {{"flat", 10, 0}, {"ball", 10, 5}, {"bull-nose", 10, 2}};
  for (const ModelCase& m : models) {
    for (const CutterCase& c : cutters) {
      SCOPED_TRACE(std::string(m.name) + ", " + c.name);
      ResetMeshMachining();
      // The reference works on the triangles that AddTriangleMesh hands back and not on the input,
      // so both sides of the comparison see the same coordinates.
      const Triangles stored = AddTriangleMesh(m.triangles);
      Job job;
      job.D = c.D;
      job.R = c.R;
      job.accuracy = 1e-9;
      job.boxBottom = -1;
      ASSERT_EQ(PrepareTriangleModel(job), 1);
      const MachiningState& s = MeshMachining();
      // Diameter and corner radius come from the prepared state, so the reference uses the
      // effective cutter even where it differs from the job's.
      const test::ReferenceCutter reference{s.CutterD, s.CutterR};
      // The fixed seed gives every model and cutter the same points, which makes a reported
      // mismatch repeatable.
      std::mt19937 rng(78);
      std::uniform_real_distribution<double> along(-28.0, 28.0);
      int mismatches = 0;
      // Five mismatches end the run for this combination, which keeps the output readable when a
      // query is wrong throughout.
      for (int i = 0; i < 10000 && mismatches < 5; ++i) {
        const double x = along(rng), y = along(rng);
        bool touched = false;
        const double z = test::ReferenceDropZ(stored, reference, x, y, &touched);
        // A touch at or below the floor counts as none. The expected height is then the floor, and
        // in either case it is raised to the lowest result if it lies under it.
        const bool found = touched && z > s.FloorZ;
        const double expected = std::fmax(found ? z : s.FloorZ, s.LowestResult);
        int status = -2;
        const double got = DropCutterZ(&status, x, y);
        bool under = false;
        const double surface = test::ReferenceSurfaceZ(stored, x, y, &under);
        int contactStatus = -2;
        MeshPoint axis;
        const double top = DropCutterContact(&contactStatus, x, y, &axis);
        const bool same = status == (found ? 1 : 0) && std::fabs(got - expected) <= 1e-9 &&
                          contactStatus == (under ? 1 : 0) && std::fabs(top - (under ? surface : -1e12)) <= 1e-9;
        if (!same) {
          ++mismatches;
          ADD_FAILURE() << "at (" << x << ", " << y << "): drop " << got << " status " << status << ", reference "
                        << expected << (found ? " touched" : " none") << "; surface " << top << " status "
                        << contactStatus << ", reference " << surface << (under ? " under" : " none");
        }
      }
    }
  }
}

// A horizontal square facet at z = 5 over [0, 20]^2.
TEST_F(DropCutterTest, HeightsOverAHorizontalFacet) {
  struct Case {
    const char* name;
    double D, R, allowance;
    double x, y;
    bool esc;
    int status;
    double height;  // NaN: the lowest result
  };
  const double lowest = std::nan("");
  // The ball three units outside the edge meets it at radius 3, where its profile is 5 - sqrt(25 -
  // 9) = 1 high, so the tip stands at 5 - 1 = 4. At 25.5 the edge is 5.5 away, more than the
  // radius of 5. The height in the Esc row is not compared; it just has to differ from NaN.
  const Case cases[] = {
      {"flat cutter inside", 10, 0, 0.5, 10, 10, false, 1, 5.5},
      {"ball three units outside an edge", 10, 5, 0, 23, 10, false, 1, 4.0},
      {"ball just beyond its reach", 10, 5, 0, 25.5, 10, false, 0, lowest},
      {"window off the grid", 10, 0, 0.25, 500, 500, false, 0, lowest},
      {"Esc", 10, 0, 0.5, 10, 10, true, -1, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMeshMachining();
    AddTriangleMesh(test::Rectangle(0, 20, 0, 20, 5));
    Job job;
    job.D = c.D;
    job.R = c.R;
    job.allowance = c.allowance;
    job.boxBottom = -2;
    ASSERT_EQ(PrepareTriangleModel(job), 1);
    const MachiningState& s = MeshMachining();
    // The probe is set after the preparation, so that the drop itself meets the Esc. The plus sign
    // turns the lambda into a function pointer, which the conditional needs to find a common type
    // with nullptr.
    model::set_esc_probe(c.esc ? +[] { return 1; } : nullptr);
    int status = -2;
    const double z = DropCutterZ(&status, c.x, c.y);
    EXPECT_EQ(status, c.status);
    if (std::isnan(c.height)) {
      // FloorZ + allowance, raised to the box bottom + allowance.
      EXPECT_DOUBLE_EQ(z, std::fmax(s.FloorZ + c.allowance, s.LowestResult));
      // With an allowance of 0.25 this is about -1.7500001: the box bottom sits a hair below the
      // job's -2, and the allowance is added to it.
      EXPECT_DOUBLE_EQ(z, -2 - 1.1920928955078125e-7 + c.allowance);
    } else if (c.esc) {
      // A cancelled drop returns the bare floor without the allowance, so a caller has to look at
      // the status before using the height.
      EXPECT_EQ(z, s.FloorZ);
    } else {
      EXPECT_NEAR(z, c.height, 1e-9);
    }
  }
}

// The per-facet computation: which part of a facet the cutter touches.
TEST_F(DropCutterTest, FacetContacts) {
  // This mesh is there to get a cutter prepared; the facets under test are passed in directly as
  // point arrays.
  AddTriangleMesh(test::Rectangle(0, 20, 0, 20, 5));
  Job job;
  job.D = 10;
  ASSERT_EQ(PrepareTriangleModel(job), 1);
  const MeshPoint square[4] = {{0, 0, 5}, {20, 0, 5}, {20, 20, 5}, {0, 20, 5}};
  const MeshPoint wall[4] = {{0, 0, 0}, {0, 20, 0}, {0, 20, 8}, {0, 0, 8}};
  const MeshPoint up{0, 0, 1}, side{1, 0, 0};
  struct Case {
    const char* name;
    const MeshPoint* facet;
    MeshPoint normal;
    double x, y;
    int code;
    double height;
  };
  // The wall has no face contact, so its height of 8 comes from the top edge, three units from the
  // axis. Out of reach the height still comes back as 5 although it went in as 0, which means that
  // the code and not the height tells whether there was a contact.
  const Case cases[] = {
      {"inside the face", square, up, 10, 10, kContactInside, 5},
      {"on a side: still the face", square, up, 20, 10, kContactBoundary, 5},
      {"beside the facet: its edge", square, up, 23, 10, kContactBoundary, 5},
      {"vertical facet: no face, its top edge", wall, side, -3, 10, kContactBoundary, 8},
      {"out of reach", square, up, 40, 10, kContactNone, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPoint q{c.x, c.y, 0};
    MeshPoint contact{0, 0, 0};
    int code = -5;
    double height = 0;
    TriangleContactZ(&code, &height, q, &contact, c.normal, c.facet, 4);
    EXPECT_EQ(code, c.code);
    EXPECT_NEAR(height, c.height, 1e-9);
  }
  // A vertical plane has no face contact of its own.
  int code = 0;
  double height = 0;
  MeshPoint contact{0, 0, 0};
  // A normal with z = 1e-12 already counts as vertical, which avoids dividing by a vanishing
  // slope. The height then stays at the query's own z of 7.
  FaceContactZ(&code, &height, MeshPoint{-3, 10, 7}, &contact, wall[0], MeshPoint{1, 0, 1e-12});
  EXPECT_EQ(code, kContactNone);
  EXPECT_EQ(height, 7);
}

// An edge that only grazes the rim is moved inwards before the search, so
// the contact lies on the corner arc and not on the rim itself.
TEST_F(DropCutterTest, EdgeGrazingTheRimIsMovedInwards) {
  AddTriangleMesh(test::Rectangle(0, 20, 0, 20, 5));
  Job job;
  job.D = 10;
  job.R = 2;
  ASSERT_EQ(PrepareTriangleModel(job), 1);
  const double acc = MeshMachining().Accuracy;
  const MeshPoint q{10, 5.0 + 0.01 * acc - 10, 0};  // the edge y = 0 at 5 - 0.01 acc
  int code = 0;
  double height = 0;
  MeshPoint contact{0, 0, 0};
  EdgeContactZ(&code, &height, q, &contact, MeshPoint{0, 0, 5}, MeshPoint{20, 0, 5});
  ASSERT_EQ(code, kContactInside);
  // The edge lies 0.01 acc inside the rim and the contact 0.03 acc inside, so the shift is 0.02
  // acc.
  EXPECT_NEAR(std::hypot(contact.x - q.x, contact.y - q.y), 5.0 - 0.03 * acc, 1e-9);
  // The arc is vertical at the rim, so a tiny radial shift has a large effect on the height:
  // 0.0003 inside the rim, the corner of radius 2 is already about 0.035 below its full height.
  // The expected value must therefore use the shifted radius.
  EXPECT_NEAR(height, 5 - ProfileZAtRadius(5.0 - 0.03 * acc), 1e-12);
}

TEST_F(DropCutterTest, PointInPolygon) {
  const MeshPoint square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  const MeshPoint clockwise[4] = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}};
  // This outline repeats its first vertex at the end while the squares do not, so both forms must
  // work. The notch reaches down to y = 1 at x = 3, which leaves (3, 3) outside; at x = 1 its side
  // is at y = 4.33, so (1, 3) is inside.
  const MeshPoint notch[6] = {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {3, 1, 0}, {0, 6, 0}, {0, 0, 0}};
  struct Case {
    const char* name;
    const MeshPoint* pts;
    int n;
    double x, y;
    int result;
  };
  const Case cases[] = {
      {"inside", square, 4, 1, 2, 1},
      {"inside, clockwise", clockwise, 4, 1, 2, 1},
      {"outside", square, 4, 5, 2, -1},
      {"outside across a corner", square, 4, -1, -1, -1},
      {"on a side", square, 4, 4, 2, 0},
      {"on the last vertex", square, 4, 0, 4, 0},
      {"on a vertex", square, 4, 4, 4, 0},
      {"within the tolerance of a side", square, 4, 2, 4 + 5e-12, 0},
      {"in the notch", notch, 6, 3, 3, -1},
      {"beside the notch", notch, 6, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInPolygon2D(c.x, c.y, c.pts, c.n), c.result);
  }
}

TEST_F(DropCutterTest, PlanGeometry) {
  EXPECT_DOUBLE_EQ(SegmentDistance3D(0, 0, 0, 10, 0, 0, 5, 3, 4), 5);
  EXPECT_DOUBLE_EQ(SegmentDistance3D(0, 0, 0, 10, 0, 0, -3, 4, 0), 5);  // before the start
  EXPECT_DOUBLE_EQ(SegmentDistance3D(1, 1, 1, 1, 1, 1, 1, 1, 3), 2);    // a point segment
  const MeshPoint square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  EXPECT_DOUBLE_EQ(PolygonDistance2D(4, square, 2, 1), 1);
  EXPECT_DOUBLE_EQ(PolygonDistance2D(4, square, -1, 2), 1);  // the closing side
  // A polygon without vertices gives a huge distance, so it loses any comparison for the nearest
  // one.
  EXPECT_DOUBLE_EQ(PolygonDistance2D(0, square, 2, 1), 1e12);
  int side = -1;
  double t = -1;
  EXPECT_DOUBLE_EQ(NearestPolygonEdge2D(4, square, -1, 1, &side, &t), 1);
  // Side 3 is the closing one. Its parameter runs against the order of the outline, from (0, 0) to
  // (0, 4), so y = 1 gives 1 / 4.
  EXPECT_EQ(side, 3);
  EXPECT_DOUBLE_EQ(t, 0.25);  // measured from vertex 0 to the last vertex
  double rs = 0;
  // The second point is one unit from the first, so the 2 is both the distance to the side x = 4
  // and the multiple of that step.
  EXPECT_EQ(RayEdgeIntersect2D(MeshPoint{2, 2, 0}, MeshPoint{3, 2, 0}, square[1], square[2], &rs, &t), 1);
  EXPECT_DOUBLE_EQ(rs, 2);
  EXPECT_DOUBLE_EQ(t, 0.5);
  // A ray parallel to the side has no intersection.
  EXPECT_EQ(RayEdgeIntersect2D(MeshPoint{2, 2, 0}, MeshPoint{2, 3, 0}, square[1], square[2], &rs, &t), 0);

  struct ArcCase {
    const char* name;
    MeshPoint a, b, c;
    double tol;
    int result;
    double radius, sweep;  // total angle
  };
  // The sign of the sweep gives the direction in which the middle point is passed. In the third
  // row the angles go from 90 degrees through 0 to 180, which is 270 degrees clockwise. A radius
  // below the tolerance is refused but still reported.
  const ArcCase arcs[] = {
      {"counter-clockwise half", {10, 0, 3}, {0, 10, 0}, {-10, 0, 0}, 0.01, 1, 10, M_PI},
      {"clockwise half", {10, 0, 3}, {0, -10, 0}, {-10, 0, 0}, 0.01, 1, 10, -M_PI},
      {"three quarters through the start's far side", {0, 10, 0}, {10, 0, 0}, {-10, 0, 0}, 0.01, 1, 10, -1.5 * M_PI},
      {"collinear", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 0.01, 0, 0, 0},
      {"radius below the tolerance", {0.001, 0, 0}, {0, 0.001, 0}, {-0.001, 0, 0}, 0.01, 0, 0.001, 0},
  };
  for (const ArcCase& c : arcs) {
    SCOPED_TRACE(c.name);
    MeshPoint centre{0, 0, 0};
    double radius = 0, start = 0, step = 0;
    int steps = 0;
    ASSERT_EQ(ArcThroughThreePoints(c.a, c.b, c.c, c.tol, &centre, &radius, &start, &step, &steps), c.result);
    if (c.radius > 0) {
      EXPECT_NEAR(radius, c.radius, 1e-12);
    }
    if (c.result == 0) continue;
    EXPECT_NEAR(centre.x, 0, 1e-12);
    // The centre takes its height from the start point: 3 in the first row, although the other two
    // points are at 0.
    EXPECT_EQ(centre.z, c.a.z);
    // The steps must add up to the exact sweep, so the step is fitted to a whole number of them.
    // For radius 10 and tolerance 0.01 a step may be at most about 0.0894, so a half circle needs
    // at least 36.
    EXPECT_NEAR(steps * step, c.sweep, 1e-12);
    // No chord deviates from the arc by more than the tolerance.
    EXPECT_LE(radius * (1 - std::cos(step / 2)), c.tol);
  }
}

// The outline test rejects an edge contact on a side without neighbour
// close to the model's outline, and nothing else.
TEST_F(DropCutterTest, BoundaryContactCheck) {
  AddTriangleMesh(test::Rectangle(0, 20, 0, 20, 5));
  Job job;
  ASSERT_EQ(PrepareTriangleModel(job), 1);
  MachiningState& s = MeshMachining();
  const double outline[5][3] = {{0, 0, 5}, {20, 0, 5}, {20, 20, 5}, {0, 20, 5}, {0, 0, 5}};
  Obj3D* curve = Obj3D_PolylineFromPoints(&outline[0][0], 5);
  struct Case {
    const char* name;
    bool outline;
    int facet;
    double x, y;
    int result;
  };
  // Facet 0 is (0,0)-(20,0)-(20,20), facet 1 (0,0)-(20,20)-(0,20).
  const Case cases[] = {
      {"boundary side on the outline", true, 0, 10, 0, 0},
      {"boundary side, no outline", false, 0, 10, 0, 1},
      {"inner side shared with facet 1", true, 0, 10, 10, 1},
      {"away from every side", true, 0, 15, 5, 1},
      {"no such facet", true, 7, 10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.OutlineCurve = c.outline ? curve : nullptr;
    s.OutlineStep = 0.2;
    EXPECT_EQ(BoundaryContactCheck(0, c.facet, c.x, c.y, 5), c.result);
  }
  // The state merely borrows the curve, so the pointer is cleared before the curve is deleted;
  // otherwise the reset in TearDown would find a dangling one.
  s.OutlineCurve = nullptr;
  Obj3D_Delete(curve);
}

TEST_F(DropCutterTest, DropForTheRestMachiningNamesItsFacet) {
  AddTriangleMesh(test::Rectangle(0, 20, 0, 20, 5) + test::Rectangle(30, 40, 0, 20, 9));
  Job job;
  ASSERT_EQ(PrepareTriangleModel(job), 1);
  int status = -1, mesh = -5, facet = -5;
  MeshPoint contact{0, 0, 0};
  EXPECT_NEAR(DropCutterZPrev(34, 10, &status, &contact, &mesh, &facet), 9, 1e-12);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(mesh, 0);
  // Both triangles of the second rectangle lie at height 9, so either may be named; they follow
  // the two of the first.
  EXPECT_TRUE(facet == 2 || facet == 3);
  EXPECT_NEAR(contact.z, 9, 1e-12);
  // On a miss the returned height is the lowest result, while the contact is set to the query
  // position at floor level, so the two heights need not agree.
  EXPECT_DOUBLE_EQ(DropCutterZPrev(80, 80, &status, &contact, &mesh, &facet), MeshMachining().LowestResult);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mesh, -1);
  EXPECT_EQ(contact.x, 80);
  EXPECT_EQ(contact.z, MeshMachining().FloorZ);
}

}  // namespace
}  // namespace zor::mesh
