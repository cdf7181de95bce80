/*
 * Checks how a pass is cut down to the stretches that an earlier, bigger cutter could not reach.
 * The tests share process-wide state: the machining state, the model list and the stored
 * parameters. The order is fixed: Prepare builds the mesh and the main cutter, SetRework stores
 * the earlier cutter's sizes, LoadReworkCutter turns them into a profile, and only then do the
 * height queries or run selection follow. The smoothing of the rest flags is tested apart from all
 * this, on plain arrays.
 */
#include "mesh/rest_machining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/drop_cutter.h"
#include "mesh_models.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;
using test::Triangles;

// Walks the whole model list, so an entity that a test itself put on level 15 would be counted
// with the markers.
int MarkersOnLevel15() {
  int n = 0;
  for (Obj3D* e = model::model_list().head; e; e = e->next) n += e->level == 15 ? 1 : 0;
  return n;
}

class RestMachiningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
    model::reset_services_store();
  }
  void TearDown() override {
    // Runs even after a failed ASSERT has left the test body early, so an Esc probe cannot stay on
    // for the next test.
    model::set_esc_probe(nullptr);
    // Must come before the reset, because DropLists finds the list heads in the machining state.
    DropLists();
    ResetMeshMachining();
    model::reset_services_store();
    plat::ui::reset();
  }
  // Returns void because ASSERT_EQ can only be used in a function that does.
  static void Prepare(const Triangles& model, double D, double R, double accuracy) {
    AddTriangleMesh(model);
    test::Job job;
    job.D = D;
    job.R = R;
    job.accuracy = accuracy;
    ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  }
  // Only stores parameters; a test has to call LoadReworkCutter afterwards to work with them.
  static void SetRework(double D, double R, double L, double a) {
    model::param_set_double("Sys/Mill3D/ReworkCutter/D", D);
    model::param_set_double("Sys/Mill3D/ReworkCutter/R", R);
    model::param_set_double("Sys/Mill3D/ReworkCutter/L", L);
    model::param_set_double("Sys/Mill3D/ReworkCutter/a", a);
  }
  // Deletes the entities before the nodes, since the nodes hold the only pointers used to find
  // them. With empty lists the loops do nothing, so TearDown can call it after any test.
  static void DropLists() {
    MachiningState& s = MeshMachining();
    for (EntListNode* list : {s.ReworkResultPolylines, s.ReworkResultNormals})
      for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&s.ReworkResultPolylines);
    EntList_Free(&s.ReworkResultNormals);
  }
  // Reads the vector as a flat run of doubles, so MeshPoint has to stay exactly x, y, z. The count
  // passed is in points, not in doubles.
  static Obj3D* Polyline(const std::vector<MeshPoint>& pts) {
    return Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pts.data()), static_cast<int>(pts.size()));
  }
  // Reads the first entity of the list only. A null list, or an entity without a curve, gives an
  // empty vector, which callers check before using front() or back().
  static std::vector<MeshPoint> Points(EntListNode* list) {
    std::vector<MeshPoint> pts;
    const CurveRecord* c = list ? CurveOf(list->entity) : nullptr;
    for (int i = 0; c && i < c->count; ++i) pts.push_back({c->points[i].x, c->points[i].y, c->points[i].z});
    return pts;
  }
  // The engine's pair of lists for one hand-made piece: positions and
  // contacts at the same points.
  struct HandPiece {
    Obj3D* positions;
    Obj3D* contacts;
    EntListNode* pl = nullptr;
    EntListNode* cl = nullptr;
    explicit HandPiece(const std::vector<MeshPoint>& pts) : positions(Polyline(pts)), contacts(Polyline(pts)) {
      EntList_Prepend(&pl, positions);
      EntList_Prepend(&cl, contacts);
    }
    // The nodes go first and the entities after them, through the pointers kept in the struct.
    ~HandPiece() {
      EntList_Free(&pl);
      EntList_Free(&cl);
      Obj3D_Delete(positions);
      Obj3D_Delete(contacts);
    }
  };
  // A floor at 0 for x < wall and a block of height 10 beyond it.
  static Triangles FloorAndWall(double wall) {
    // The floor starts at x = -40, the block's top is 30 wide, and the quad closes the step
    // between them. With wall = 20 the top runs from 20 to 50.
    return test::Rectangle(-40, wall, -20, 20, 0) + test::Rectangle(wall, wall + 30, -20, 20, 10) +
           test::Quad({wall, -20, 0}, {wall, 20, 0}, {wall, 20, 10}, {wall, -20, 10});
  }
};

// A flag of 1 marks a rest point, and seg[i] is the length from point i - 1 to point i. The short
// run covers 0.2 + 0.2 = 0.4, below the accuracy of 1, and goes; the long one covers 1 + 1 = 2 and
// stays.
TEST(SmoothReworkFlags, SinglePointsAndShortStretches) {
  struct Case {
    const char* what;
    std::vector<int> flags;
    std::vector<double> seg;
    double accuracy;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"lone rest point dropped", {0, 0, 1, 0, 0}, {0, 1, 1, 1, 1}, 0.5, {0, 0, 0, 0, 0}},
      {"lone gap filled", {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}, 0.5, {1, 1, 1, 1, 1}},
      {"short run removed", {0, 0, 1, 1, 1, 0, 0}, {0, 1, 1, 0.2, 0.2, 1, 1}, 1.0, {0, 0, 0, 0, 0, 0, 0}},
      {"short gap closed", {1, 1, 1, 0, 0, 1, 1, 1}, {0, 1, 1, 0.3, 0.3, 0.3, 1, 1}, 1.0, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"long run kept", {0, 0, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 1, 1}, 1.0, {0, 0, 1, 1, 1, 0, 0}},
      {"short gap before the first run stays", {0, 0, 1, 1, 1, 1}, {0, 0.1, 0.1, 1, 1, 1}, 1.0, {0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int> f = c.flags;
    // The array has one slot more than the count passed; it is taken off again before the
    // comparison, so its content does not matter.
    f.push_back(0);
    SmoothReworkFlags(f.data(), c.seg.data(), static_cast<int>(c.seg.size()), c.accuracy);
    f.pop_back();
    EXPECT_EQ(f, c.expected) << c.what;
  }
}

TEST_F(RestMachiningTest, ReworkProfileOfATaperOf95Degrees) {
  Prepare(test::Rectangle(-20, 20, -20, 20, 0), 6, 1, 0.1);
  SetRework(10, 1, 20, 95);
  LoadReworkCutter(0.1, 0);
  const CutterProfile& p = MeshMachining().ReworkProfile;
  ASSERT_EQ(p.NodeCount, 4);
  // Two angles enter the expected nodes: s and k come from the 95 degrees given, t from half of
  // 89, the value ReworkTaper ends up with.
  const double d = 0.017453292519943295, s = std::sin(95 * d), k = std::cos(95 * d);
  const double t = std::tan(89 * 0.008726646259971648), e = 0.002;
  EXPECT_NEAR(p.NodeR[1], 1 * k, 1e-12);
  EXPECT_NEAR(p.NodeZ[1], (1 - s) * 1, 1e-12);
  EXPECT_NEAR(p.NodeR[2], 5 + (k - 1) * e, 1e-12);
  EXPECT_NEAR(p.NodeZ[2], 20 + (t - s) * e, 1e-12);
  EXPECT_NEAR(p.NodeZ[3], 20 + t * e, 1e-12);
  EXPECT_EQ(MeshMachining().ReworkTaper, 89.0);
}

TEST_F(RestMachiningTest, ANarrowFlatBecomesABall) {
  Prepare(test::Rectangle(-20, 20, -20, 20, 0), 6, 1, 0.1);
  struct Case {
    double R;
    int nodes;
  };
  // The flat's half-width is D / 2 - R: at 49.5 it is 0.5 and the profile has two nodes, at 49 it
  // is 1 and a third node remains.
  for (const Case c : {Case{49.5, 2}, Case{49.0, 3}}) {
    SetRework(100, c.R, 120, 0);
    LoadReworkCutter(0.1, 0);
    EXPECT_EQ(MeshMachining().ReworkProfile.NodeCount, c.nodes) << "R " << c.R;
  }
}

TEST_F(RestMachiningTest, ReworkQueriesDoNotHideFacetsFromTheMainQueries) {
  Prepare(test::Rectangle(-20, 20, -20, 20, 3), 6, 0, 0.1);
  SetRework(20, 0, 50, 0);
  LoadReworkCutter(0.1, 0);
  int found = 0;
  // The rework query goes first over the same spot, so marks it left on the facets would show up
  // as a miss in DropCutterZ below.
  EXPECT_NEAR(ReworkDropHeight(&found, 1, 1), 3, 1e-9);
  EXPECT_EQ(found, 1);
  int status = 0;
  EXPECT_NEAR(DropCutterZ(&status, 1, 1), 3, 1e-9);
  EXPECT_EQ(status, 1);
}

// The previous cutter loaded again over the same preparation: its first
// query must not take the stamps of the earlier queries for its own.
TEST_F(RestMachiningTest, AReworkCutterLoadedAgainStillFindsTheFacets) {
  Prepare(test::Rectangle(-20, 20, -20, 20, 3), 6, 0, 0.1);
  SetRework(20, 0, 50, 0);
  LoadReworkCutter(0.1, 0);
  int found = 0;
  EXPECT_NEAR(ReworkDropHeight(&found, 1, 1), 3, 1e-9);
  LoadReworkCutter(0.1, 0);
  // Cleared so that the second query has to report the facet itself.
  found = 0;
  EXPECT_NEAR(ReworkDropHeight(&found, 1, 1), 3, 1e-9);
  EXPECT_EQ(found, 1);
}

TEST_F(RestMachiningTest, ACutterReachingEverywhereLeavesNoRest) {
  Prepare(test::Rectangle(-40, 40, -20, 20, 0), 6, 0, 0.1);
  // Same diameter and corner as the main cutter, so each point of the pass was reachable before.
  // Status is still 1: an empty result is not a failure.
  SetRework(6, 0, 50, 0);
  LoadReworkCutter(0.1, 0);
  int status = 0;
  const PassLists lists = MeshPassRunOrRework(&status, {-30, 0, 0}, {30, 0, 0}, 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lists.Polylines, nullptr);
  EXPECT_EQ(lists.Normals, nullptr);
  EXPECT_EQ(MarkersOnLevel15(), 0);
  EXPECT_EQ(MeshMachining().PassPolylines, nullptr);
}

TEST_F(RestMachiningTest, RestBesideAWallWithItsMarker) {
  Prepare(FloorAndWall(20), 2, 1, 0.1);
  SetRework(20, 0, 50, 0);
  LoadReworkCutter(0.1, 0);
  int status = 0;
  // The small cutter has radius 1, so at x = 18.5 its rim is at 19.5, still 0.5 short of the wall.
  const PassLists lists = MeshPassRunOrRework(&status, {-30, 0, 0}, {18.5, 0, 0}, 1);
  EXPECT_EQ(status, 1);
  ASSERT_NE(lists.Polylines, nullptr);
  EXPECT_EQ(lists.Polylines->next, nullptr);
  const std::vector<MeshPoint> run = Points(lists.Polylines);
  ASSERT_GE(run.size(), 2u);
  // The big cutter stays 10 from the wall: rest begins near x = 10.
  EXPECT_NEAR(run.front().x, 10, 0.5);
  EXPECT_NEAR(run.back().x, 18.5, 1e-6);
  EXPECT_EQ(MarkersOnLevel15(), 1);
}

TEST_F(RestMachiningTest, ARunGainsOnePointIntoItsNeighbouringSegment) {
  // Positions on the floor 3 x Accuracy apart; the big cutter reaches the
  // floor up to wall - 10. A wall at 20.5 leaves rest from 10.5 (11 is
  // rest, 10 not: the point at a third), at 19.5 from 9.5 (both: two
  // thirds), at 21.5 from 11.5 (11 not: none).
  struct Case {
    double wall, first;
  };
  for (const Case c : {Case{20.5, 11}, Case{19.5, 10}, Case{21.5, 12}}) {
    ResetMeshMachining();
    Prepare(FloorAndWall(c.wall), 2, 1, 1.0);
    SetRework(20, 0, 50, 0);
    LoadReworkCutter(1.0, 0);
    std::vector<MeshPoint> pts;
    // Points at 0, 3, ... 18, so the three walls put the start of the rest at 10.5, 9.5 and 11.5,
    // all between the points 9 and 12.
    for (double x = 0; x <= 18; x += 3) pts.push_back({x, 0, 0});
    const HandPiece piece(pts);
    int cancelled = 0;
    const PassLists lists = SelectReworkRuns(piece.pl, piece.cl, &cancelled);
    EXPECT_EQ(cancelled, 0);
    const std::vector<MeshPoint> run = Points(lists.Polylines);
    ASSERT_FALSE(run.empty()) << "wall " << c.wall;
    EXPECT_NEAR(run.front().x, c.first, 1e-9) << "wall " << c.wall;
    EXPECT_NEAR(run.back().x, 18, 1e-9);
    DropLists();
  }
}

TEST_F(RestMachiningTest, EscDuringTheRestTestEndsThePassWithoutLists) {
  Prepare(FloorAndWall(20), 2, 1, 0.1);
  SetRework(20, 0, 50, 0);
  LoadReworkCutter(0.1, 0);
  std::vector<MeshPoint> pts;
  for (double x = 0; x <= 18; x += 1) pts.push_back({x, 0, 0});
  const HandPiece piece(pts);
  // Answers Esc on each call. Points beyond x = 10 would be rest here, so the null lists below
  // come from the cancel and not from a lack of rest.
  model::set_esc_probe([] { return 1; });
  int cancelled = 0;
  const PassLists lists = SelectReworkRuns(piece.pl, piece.cl, &cancelled);
  model::set_esc_probe(nullptr);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(lists.Polylines, nullptr);
  EXPECT_EQ(lists.Normals, nullptr);
}

}  // namespace
}  // namespace zor::mesh
