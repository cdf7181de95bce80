#include "strategies/between_boundaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "drop_reference.h"
#include "mesh/machining_state.h"
#include "mesh/pass_tables.h"
#include "mesh_models.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "platform/ui_driver.h"
#include "strategies/mesh_passes.h"
#include "strategies/profile_tables.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {
namespace {

constexpr double kEps = 1.1920928955078125e-07;

Obj3D* Spline(const std::vector<double>& xyz) {
  Obj3D* line = Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  Obj3D* spline = Obj3D_PolylineToSpline(line);
  Obj3D_Delete(line);
  return spline;
}

TEST(ReparamBoundary, StraightSegmentHasSixteenEqualSpans) {
  Obj3D* curve = Spline({0, 0, 3, 16, 12, 3});
  Obj3D* b = ReparamBoundaryByLength(curve);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->type & kTypeSpline);
  const CurveRecord* c = CurveOf(b);
  ASSERT_EQ(c->count, 49);
  // Every knot j lies at the arc length j L / 16 (L = 20), at z = 0.
  for (int j = 0; j <= 16; ++j) {
    EXPECT_NEAR(c->points[3 * j].x, 16.0 * j / 16, 1e-6) << j;
    EXPECT_NEAR(c->points[3 * j].y, 12.0 * j / 16, 1e-6) << j;
    EXPECT_EQ(c->points[3 * j].z, 0.0);
  }
  // The inner control points a third of a span from their knot.
  EXPECT_NEAR(std::hypot(c->points[1].x - c->points[0].x, c->points[1].y - c->points[0].y), 20.0 / 48, 1e-9);
  Obj3D_Delete(b);
  Obj3D_Delete(curve);
}

TEST(ReparamBoundary, ACornerGivesFourThousandSpans) {
  Obj3D* curve = Spline({0, 0, 0, 10, 0, 0, 10, 10, 0});
  Obj3D* b = ReparamBoundaryByLength(curve);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(CurveOf(b)->count, 3 * 4000 + 1);
  // The knot 2000 lies at the corner: half the length of 20.
  EXPECT_NEAR(CurveOf(b)->points[6000].x, 10.0, 1e-4);
  EXPECT_NEAR(CurveOf(b)->points[6000].y, 0.0, 1e-4);
  Obj3D_Delete(b);
  Obj3D_Delete(curve);
}

// The step-over of one profile against neighbours given by hand.
struct MockProfile {
  double length;
  MeshPoint chord;  // M+ - M- everywhere
};
double MockAlong(const void* p, double t) { return t * static_cast<const MockProfile*>(p)->length; }
int MockNeighbours(const void* p, double, MeshPoint* minus, MeshPoint* plus) {
  *minus = MeshPoint{0, 0, 0};
  *plus = static_cast<const MockProfile*>(p)->chord;
  return 1;
}

TEST(StepOverTable, PlanAndSurfaceMeasures) {
  struct Case {
    const char* name;
    int measure;
    MeshPoint chord;
    double rise;  // z of the pass per unit of t
    std::vector<double> want;
  } cases[] = {
      // Passes crossing the profile at right angles: the plan distances.
      {"plan, square", kStepInPlan, {1, 0, 0}, 0.0, {0, 0.5, 5, 9.5, 10}},
      // At 30 degrees: shorter by the sine.
      {"plan, slant", kStepInPlan, {std::sin(M_PI / 6), std::cos(M_PI / 6), 0}, 0.0, {0, 0.25, 2.5, 4.75, 5}},
      // On the surface a slope counts its length; the end pieces nothing.
      {"surface, slope", kStepOnSurface, {1, 0, 0}, 10.0, {0, kEps, 4.5 * std::sqrt(2.0) + kEps,
                                                           9 * std::sqrt(2.0) + kEps, 9 * std::sqrt(2.0) + 2 * kEps}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MockProfile profile{10.0, c.chord};
    StepOverInput in;
    for (double t : {0.05, 0.5, 0.95}) in.pass.push_back(mesh::Item32{0, 10 * t, c.rise * t, t});
    in.measure = c.measure;
    in.along = MockAlong;
    in.neighbours = MockNeighbours;
    in.profile = &profile;
    std::vector<double> d, p;
    ASSERT_TRUE(StepOverTable(in, &d, &p));
    ASSERT_EQ(d.size(), c.want.size());
    for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.want[i], 1e-9) << i;
    EXPECT_EQ(p, (std::vector<double>{0, 0.05, 0.5, 0.95, 1}));
  }
}

int g_entry_answer = 1;
int EntryDialog(double*, double*, double*, double*) { return g_entry_answer; }

// A plane z = 2 over [-5, 25] x [-5, 15], ball D 4; boundary 1 along
// y = 0, boundary 2 along y = 10, both from x = 0 to x = 20.
class BetweenBoundaries : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh::ResetMeshMachining();
    plat::ui::reset();
    toolpath::free_path_list();
    ResetMeshPassRunner();
    ResetStockBlock();
    kept_ = shell::find_entry("EntryMoveDialog");
    ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(EntryDialog));
    auto& s = toolpath::path_writer_settings();
    s.safe_height = 20;
    s.stock_top = 2;
    model_ = mesh::test::AddTriangleMesh(mesh::test::Rectangle(-5, 25, -5, 15, 2));
    mesh::test::Job job;
    job.D = 4;
    job.R = 2;
    job.accuracy = 0.05;
    ASSERT_EQ(mesh::test::PrepareTriangleModel(job), 1);
    mesh::MeshMachining().Moves = mesh::StrategyMoves{0.05, 1.0};
    Obj3D* l1 = Spline({0, 0, 0, 20, 0, 0});
    Obj3D* l2 = Spline({0, 10, 0, 20, 10, 0});
    b1_ = ReparamBoundaryByLength(l1);
    b2_ = ReparamBoundaryByLength(l2);
    Obj3D_Delete(l1);
    Obj3D_Delete(l2);
  }
  void TearDown() override {
    ZorRegisterEntry("EntryMoveDialog", kept_);
    mesh::FreeProfileTables();
    Obj3D_Delete(b1_);
    Obj3D_Delete(b2_);
    toolpath::free_path_list();
    mesh::ResetMeshMachining();
    plat::ui::reset();
  }
  // The y of the cutting positions, in order, and each on the plane.
  std::vector<MeshPoint> Cuts() {
    std::vector<MeshPoint> out;
    for (const PathNode* n = toolpath::path_list_head(); n; n = n->next)
      if (n->feed == 4) {
        EXPECT_NEAR(n->z, 2.0, 1e-9);
        out.push_back(MeshPoint{n->x, n->y, n->z});
      }
    return out;
  }
  mesh::test::Triangles model_;
  Obj3D* b1_ = nullptr;
  Obj3D* b2_ = nullptr;
  void* kept_ = nullptr;
};

TEST_F(BetweenBoundaries, ProfilesAcrossMeasureThePlanDistance) {
  ASSERT_EQ(BuildProfileTablesAcross(b1_, b2_, 5, kStepInPlan), 1);
  const mesh::PassParamTables& t = mesh::MeshMachining().PassTables;
  ASSERT_EQ(t.TableCount, 5);
  for (int k = 0; k < 5; ++k) {
    const int n = t.TableSizes[k];
    ASSERT_GE(n, 2);
    EXPECT_NEAR(t.TableLength[k][n - 1], 10.0, 1e-6) << k;
  }
  double next = 0;
  ASSERT_EQ(mesh::LowestProfileHeight(0.0, &next, 2.5), 1);
  EXPECT_NEAR(next, 0.25, 1e-6);
  EXPECT_EQ(mesh::MeshMachining().ProfileBuilt, 1);
}

// One profile lies half way along the boundaries (no division by the
// count less one): one table over the whole distance between them.
TEST_F(BetweenBoundaries, OneProfileLiesHalfWay) {
  for (const bool across : {true, false}) {
    SCOPED_TRACE(across);
    ASSERT_EQ(across ? BuildProfileTablesAcross(b1_, b2_, 1, kStepInPlan)
                     : BuildProfileTablesAlong(b1_, b2_, 1, 7, kStepInPlan),
              1);
    const mesh::PassParamTables& t = mesh::MeshMachining().PassTables;
    ASSERT_EQ(t.TableCount, 1);
    const int n = t.TableSizes[0];
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(std::isfinite(t.TableLength[0][i])) << i;
      EXPECT_TRUE(std::isfinite(t.TableParam[0][i])) << i;
    }
    EXPECT_NEAR(t.TableLength[0][n - 1], across ? 10.0 : 20.0, 1e-3);
  }
}

TEST_F(BetweenBoundaries, ShortProfileGetsTheDegenerateTable) {
  Obj3D* p1 = Obj3D_CreatePoint(10, 5, 0);
  Obj3D* p2 = Obj3D_PolylineFromPoints(std::vector<double>{10, 5.01, 0, 10.01, 5.01, 0}.data(), 2);
  // A point with a curve of next to no length: every profile is short.
  ASSERT_EQ(BuildProfileTablesAcross(p1, p2, 2, kStepInPlan), 1);
  const mesh::PassParamTables& t = mesh::MeshMachining().PassTables;
  ASSERT_EQ(t.TableSizes[0], 2);
  EXPECT_EQ(t.TableLength[0][1], kEps);
  EXPECT_EQ(t.TableParam[0][1], 1.0);
  // Two points give no tables at all.
  EXPECT_EQ(BuildProfileTablesAcross(p1, p1, 2, kStepInPlan), 0);
  Obj3D_Delete(p1);
  Obj3D_Delete(p2);
}

TEST_F(BetweenBoundaries, PassesAlongKeepTheStep) {
  ASSERT_EQ(BuildProfileTablesAcross(b1_, b2_, 3, kStepInPlan), 1);
  ASSERT_EQ(BetweenPassesAlong(b1_, b2_, 2.5, 1, false), 1);
  // Five passes at y = 0, 2.5, 5, 7.5, 10, each from x = 0 to x = 20,
  // ended one by one (hatch type 1).
  std::vector<double> ys;
  // Over the plane each pass keeps only its ends.
  for (const MeshPoint& p : Cuts())
    if (std::fabs(p.x - 20) < 1e-6) ys.push_back(p.y);
  ASSERT_EQ(ys.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(ys[i], 2.5 * i, 1e-3);
}

TEST_F(BetweenBoundaries, SpiralChainsThePasses) {
  ASSERT_EQ(BuildProfileTablesAcross(b1_, b2_, 3, kStepInPlan), 1);
  ASSERT_EQ(BetweenPassesAlong(b1_, b2_, 5.0, 1, true), 1);
  // Passes (0, 0), (0, 0.5), (0.5, 1), (1, 1): each ends where the next
  // begins (x = 20 to x = 0 is the link).
  const std::vector<MeshPoint> cuts = Cuts();
  ASSERT_FALSE(cuts.empty());
  EXPECT_NEAR(cuts.back().y, 10.0, 1e-3);
  int rapid = 0;
  for (const PathNode* n = toolpath::path_list_head(); n; n = n->next) rapid += n->feed == 6 ? 1 : 0;
  EXPECT_EQ(rapid, 1);  // only the entry's
}

TEST_F(BetweenBoundaries, PassesAcrossStartAtBoundaryTwoAndAlternate) {
  ASSERT_EQ(BuildProfileTablesAlong(b1_, b2_, 3, 7, kStepInPlan), 1);
  ASSERT_EQ(BetweenPassesAcross(b1_, b2_, 5.0, 0), 1);
  const std::vector<MeshPoint> cuts = Cuts();
  ASSERT_GE(cuts.size(), 6u);
  // The first pass runs from boundary 2 down to boundary 1 at x = 0.
  EXPECT_NEAR(cuts.front().y, 10.0, 1e-3);
  bool reached_one = false;
  for (const MeshPoint& p : cuts) reached_one = reached_one || (std::fabs(p.y) < 1e-3 && std::fabs(p.x) < 1e-3);
  EXPECT_TRUE(reached_one);
  // The last pass lies at x = 20 and runs the other way (from boundary 1).
  EXPECT_NEAR(cuts.back().x, 20.0, 1e-3);
}

TEST_F(BetweenBoundaries, WithoutAPositionThePassAdvancesByThreeHundredths) {
  // No tables: w = 0, 0.03, ..., 0.99 and the last at 1, each from
  // boundary 1 to boundary 2 and ended (hatch type 1).
  ASSERT_EQ(BetweenPassesAcross(b1_, b2_, 2.0, 1), 1);
  std::vector<double> xs;
  for (const MeshPoint& p : Cuts())
    if (std::fabs(p.y - 10) < 1e-6) xs.push_back(p.x);
  // A pass may end in two positions at its end (its last piece's foot).
  xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), xs.end());
  ASSERT_EQ(xs.size(), 35u);
  EXPECT_NEAR(xs[1], 0.6, 1e-6);
  EXPECT_NEAR(xs.back(), 20, 1e-6);
}

}  // namespace
}  // namespace zor::strategies
