/*
 * Runs the connecting move over small triangle models and checks the moves it leaves in the global
 * path list. A fixture test first prepares a model, then calls MeshPassAlongPath, and reads the
 * list back as points with move flags; the height of the move over a plan position is interpolated
 * from those points. The machining state, the UI driver and the path list are shared by the whole
 * process, so the fixture clears them before and after each test. The closing test checks
 * PullPointToDistance alone, without a model.
 */
#include "mesh/connecting_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/strategy_moves.h"
#include "mesh_models.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/obj3d.h"
#include "platform/ui_driver.h"
#include "toolpath/path_list.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;
using test::Triangles;

struct Written {
  MeshPoint p;
  int flag;
};

// The flag is recovered by comparing feeds, which works only while the feeds of -2 and -1 differ;
// another feed becomes 99, which matches neither flag.
std::vector<Written> PathWritten() {
  std::vector<Written> out;
  for (const PathNode* n = zor::toolpath::path_list_head(); n; n = n->next) {
    EXPECT_EQ(n->k, 1.0);
    // The list keeps the feed code of each move flag.
    const int flag = n->feed == PathFeedOfFlag(-2) ? -2 : (n->feed == PathFeedOfFlag(-1) ? -1 : 99);
    out.push_back({MeshPoint{n->x, n->y, n->z}, flag});
  }
  return out;
}

int PendingPolylines() {
  int n = 0;
  for (Obj3D* e = model::pending_list().head; e; e = e->next) n += (e->type & kTypePolyline) ? 1 : 0;
  return n;
}

class ConnectingMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
    zor::toolpath::free_path_list();
  }
  void TearDown() override {
    zor::toolpath::free_path_list();
    ResetMeshMachining();
    plat::ui::reset();
  }
  // A failed ASSERT_EQ leaves only this function, so the calling test still runs on.
  static void Prepare(const Triangles& model, double D, double R) {
    AddTriangleMesh(model);
    test::Job job;
    job.D = D;
    job.R = R;
    job.accuracy = 0.01;
    ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  }
  // Height of the written move (its -2 points) above the plan position at
  // distance d from a along the line a->c.
  static double MoveHeightAt(const std::vector<Written>& w, const MeshPoint& a, double d) {
    std::vector<MeshPoint> hull;
    for (const Written& p : w)
      if (p.flag == -2) hull.push_back(p.p);
    auto along = [&](const MeshPoint& p) { return std::hypot(p.x - a.x, p.y - a.y); };
    for (size_t i = 1; i < hull.size(); ++i) {
      const double d0 = along(hull[i - 1]), d1 = along(hull[i]);
      // The first stretch covering d wins, and a vertical one yields its higher end. If no stretch
      // covers d, the result is -1e30, which fails the height checks of the callers.
      if (d >= d0 - 1e-9 && d <= d1 + 1e-9)
        return d1 - d0 < 1e-12 ? std::fmax(hull[i - 1].z, hull[i].z)
                               : hull[i - 1].z + (hull[i].z - hull[i - 1].z) * (d - d0) / (d1 - d0);
    }
    return -1e30;
  }
};

TEST_F(ConnectingMoveTest, SamePlanPointWritesNothing) {
  Prepare(test::Rectangle(-30, 30, -30, 30, 5), 10, 0);
  // The ends differ only in z, 5 against 9; the result is still 1, so the caller has no plain move
  // to make.
  EXPECT_EQ(MeshPassAlongPath({1, 2, 5}, {1, 2, 9}, 3, 0.01), 1);
  EXPECT_TRUE(PathWritten().empty());
}

// No tip path (the line misses the model): nothing is written and the
// caller is told to make its plain move.
TEST_F(ConnectingMoveTest, NoTipPathLeavesTheMoveToTheCaller) {
  Prepare(test::Rectangle(-5, 5, -5, 5, 5), 4, 0);
  EXPECT_EQ(MeshPassAlongPath({20, 20, 5}, {40, 30, 5}, 3, 0.01), 0);
  EXPECT_TRUE(PathWritten().empty());
}

TEST_F(ConnectingMoveTest, FlatModelGoesStraightAtLiftThenApproaches) {
  Prepare(test::Rectangle(-40, 40, -40, 40, 5), 10, 0);
  const int before = PendingPolylines();
  const double lift = 5, tol = 0.01;
  const MeshPoint a{-20, 0, 5}, c{20, 0, 5};
  ASSERT_EQ(MeshPassAlongPath(a, c, lift, tol), 1);
  const std::vector<Written> w = PathWritten();
  // Stops the test before w[2] and w[3] are read from a shorter list.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_NEAR(w[0].p.x, -20, 1e-9);
  EXPECT_NEAR(w[1].p.x, 20, 1e-9);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(w[i].flag, -2);
    // Surface 5 plus lift 5 plus tolerance 0.01 puts both points at 10.01.
    EXPECT_NEAR(w[i].p.z, 5 + lift + tol, 1e-9);
  }
  // Pulled down towards c to the slow length plus the accuracy.
  const StrategyMoves& m = MeshMachining().Moves;
  EXPECT_EQ(w[2].flag, -2);
  EXPECT_NEAR(w[2].p.x, 20, 1e-9);
  EXPECT_NEAR(w[2].p.z, 5 + m.SlowLen + m.Accuracy, 1e-9);
  EXPECT_EQ(w[3].flag, -1);
  EXPECT_NEAR(w[3].p.z, 5, 1e-12);
  // The engine's polylines do not stay in the model.
  EXPECT_EQ(PendingPolylines(), before);
}

TEST_F(ConnectingMoveTest, BridgesThePocketBetweenTwoWalls) {
  // Floor at 0 with two blocks of height 10 at |x| in [5, 10].
  Triangles t = test::Rectangle(-30, 30, -10, 10, 0);
  // s = -1 builds the block from -10 to -5 and s = 1 the one from 5 to 10, each as a top face with
  // two upright walls at its x ends.
  for (double s : {-1.0, 1.0}) {
    const double x0 = s < 0 ? -10 : 5, x1 = s < 0 ? -5 : 10;
    t = t + test::Rectangle(x0, x1, -10, 10, 10);
    for (double x : {x0, x1})
      t = t + test::Quad({x, -10, 0}, {x, 10, 0}, {x, 10, 10}, {x, -10, 10});
  }
  Prepare(t, 4, 2);
  const double lift = 2, tol = 0.01;
  ASSERT_EQ(MeshPassAlongPath({-25, 0, 0}, {25, 0, 0}, lift, tol), 1);
  const std::vector<Written> w = PathWritten();
  ASSERT_GE(w.size(), 4u);
  for (const Written& p : w) {
    // A -2 point within 4 of the pocket's middle fails at whatever height, so the pocket must be
    // crossed by one straight stretch; the height check at distance 25, x = 0, then expects 12.01.
    if (p.flag != -2 || std::fabs(p.p.x) > 4) continue;
    ADD_FAILURE() << "a move point dips into the pocket at x " << p.p.x << " z " << p.p.z;
  }
  // Over the pocket the move stays at the walls' tops plus the lift (the
  // thinned path keeps the tops within the tolerance).
  EXPECT_NEAR(MoveHeightAt(w, {-25, 0, 0}, 25), 10 + lift + tol, tol);
}

TEST_F(ConnectingMoveTest, TipPathStaysLiftBelowTheMoveOnRandomModels) {
  std::mt19937 rng(86);
  std::uniform_real_distribution<double> amp(0.5, 4), freq(0.1, 0.6);
  for (int trial = 0; trial < 4; ++trial) {
    // SetUp runs once per test, not per trial, so without this the moves and model of the previous
    // trial would still be there.
    ResetMeshMachining();
    zor::toolpath::free_path_list();
    const double A = amp(rng), B = amp(rng), f = freq(rng), g = freq(rng);
    Prepare(test::HeightGrid(25, 40, [=](double x, double y) { return A * std::sin(f * x) + B * std::cos(g * y); }),
            6, 1);
    const MeshPoint a{-18, -7, 0}, c{17, 9, 0};
    // The tip path is built separately as the reference for the written move; the null check must
    // come before its curve is read.
    Obj3D* tip = MeshPassJoined(a, c);
    ASSERT_NE(tip, nullptr);
    const double lift = 1.5, tol = 0.02;
    ASSERT_EQ(MeshPassAlongPath(a, c, lift, tol), 1);
    const std::vector<Written> w = PathWritten();
    const CurveRecord* curve = CurveOf(tip);
    for (int i = 0; i < curve->count; ++i) {
      const MeshPoint p{curve->points[i].x, curve->points[i].y, curve->points[i].z};
      const double d = std::hypot(p.x - a.x, p.y - a.y);
      // The move is tested at the tip curve's own points, each needing at least 1.5 of clearance,
      // with 1e-9 allowed for rounding.
      EXPECT_GE(MoveHeightAt(w, a, d) - p.z, lift - 1e-9) << "trial " << trial << " at " << d;
    }
    // The test owns this object and deletes it only after the last read of its curve.
    Obj3D_Delete(tip);
  }
}

TEST(PullPointToDistance, MovesOnlyWhenFartherThanDistancePlusAccuracy) {
  ResetMeshMachining();
  MeshPoint p{0, 0, 10};
  EXPECT_EQ(PullPointToDistance(p, {0, 0, 0}, 2), 1);
  EXPECT_NEAR(p.z, 2 + MeshMachining().Moves.Accuracy, 1e-12);
  // 2.05 is beyond the distance 2 but within the accuracy added to it, so the point must stay
  // exactly as it was.
  MeshPoint q{0, 0, 2.05};
  EXPECT_EQ(PullPointToDistance(q, {0, 0, 0}, 2), 0);
  EXPECT_EQ(q.z, 2.05);
}

}  // namespace
}  // namespace zor::mesh
