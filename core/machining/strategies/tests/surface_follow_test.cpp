// A line followed on the plane z = 5 by a ball of D 6 in three axes, in
// the surface's parameters and by the plain projection: the cut on the
// plane, the approach from the entry point and the retract to the safe
// plane; the gaps of a traced piece; Esc at the choice of the mode; a
// curve beside the plane.
#include "strategies/surface_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "model/curve_convert.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "plane_surface.h"
#include "platform/files.h"
#include "strategies/old_toolpath.h"
#include "toolpath/path_records.h"
#include "platform/ui_driver.h"
#include "strategies/surface_position.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

struct Node {
  MeshPoint p, a;
  int feed;
};

std::vector<Node> Nodes() {
  std::vector<Node> out;
  for (const PathNode* n = toolpath::path_list_head(); n; n = n->next)
    out.push_back(Node{{n->x, n->y, n->z}, {n->i, n->j, n->k}, n->feed});
  return out;
}

int g_choice = 1;
int Choice(int, int, int, int) { return g_choice; }
int Entry(double*, double*, double*, double*) { return 1; }

class SurfaceFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    toolpath::free_path_list();
    model::projection_state() = model::ProjectionState{};
    for (int i = 0; i < 2; ++i) kept_[i] = shell::find_entry(kNames[i]);
    ZorRegisterEntry("zor_get_alternative", reinterpret_cast<void*>(Choice));
    ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(Entry));
    surface_cutter() = SurfaceCutter{};
    SurfaceCutter& c = surface_cutter();
    c.D = 6;
    c.R = 3;
    c.accuracy = 0.05;
    auto& s = toolpath::path_writer_settings();
    s.clearance = 5;
    s.slow_length = 1;
    s.machining_side = 1;
    mesh::MeshMachining().Moves = mesh::StrategyMoves{0.05, 1};
    model::set_global_tolerance(0.01);
    plane_ = test::MakePlane(5);
    const double pts[] = {2, 10, 8, 18, 10, 8};
    Obj3D* line = Obj3D_PolylineFromPoints(pts, 2);
    curve_ = Obj3D_PolylineToSpline(line);
    Obj3D_Delete(line);
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) ZorRegisterEntry(kNames[i], kept_[i]);
    Obj3D_Delete(curve_);
    Obj3D_Delete(plane_);
    toolpath::free_path_list();
    plat::ui::reset();
  }
  static constexpr const char* kNames[2] = {"zor_get_alternative", "EntryMoveDialog"};
  void* kept_[2] = {nullptr, nullptr};
  Obj3D* plane_ = nullptr;
  Obj3D* curve_ = nullptr;
};

TEST_F(SurfaceFollow, TheLineIsCutOnThePlaneInEitherMode) {
  for (int choice : {1, 2}) {
    SCOPED_TRACE(choice);
    toolpath::free_path_list();
    g_choice = choice;
    CurveOnSurfaceRun run;
    ASSERT_EQ(MillCurveOnSurface(plane_, curve_, run), 1);
    EXPECT_EQ(run.mode, choice == 1 ? 1 : 0);
    EXPECT_FALSE(run.first);
    const std::vector<Node> n = Nodes();
    ASSERT_GE(n.size(), 5u);
    // From the entry point at the safe plane (flag 3) down to 1 + accuracy
    // above the start (flag -1), the start (flag 0), the cut (flag 1)
    // ending with flag 0, up to the safe plane 10 (flag -2).
    EXPECT_EQ(n[0].feed, 0);
    EXPECT_NEAR(n[0].p.z, 10, 1e-9);
    EXPECT_EQ(n[1].feed, 4);
    EXPECT_NEAR(n[1].p.z, 5 + 1.05, 1e-6);
    EXPECT_EQ(n[2].feed, 5);
    EXPECT_EQ(n.back().feed, 6);
    EXPECT_NEAR(n.back().p.z, 10, 1e-9);
    EXPECT_NEAR(n.back().p.x, 18, 0.01);
    const Node& last_cut = n[n.size() - 2];
    EXPECT_EQ(last_cut.feed, 5);
    for (size_t i = 2; i + 1 < n.size(); ++i) {
      EXPECT_NEAR(n[i].p.z, 5, 1e-3) << i;
      EXPECT_NEAR(n[i].p.y, 10, 1e-3) << i;
      EXPECT_NEAR(n[i].a.z, 1, 1e-12);
      if (i <= 2) continue;
      EXPECT_GT(n[i].p.x, n[i - 1].p.x) << i;
      if (i + 2 < n.size()) {
        EXPECT_EQ(n[i].feed, 4) << i;
      }
    }
    EXPECT_NEAR(n[2].p.x, 2, 1e-3);
    EXPECT_NEAR(last_cut.p.x, 18, 0.01);
  }
}

TEST_F(SurfaceFollow, EscAtTheChoiceAndACurveBesideThePlane) {
  g_choice = -1;
  CurveOnSurfaceRun run;
  EXPECT_EQ(MillCurveOnSurface(plane_, curve_, run), 0);
  EXPECT_EQ(toolpath::path_node_count(), 0);
  g_choice = 1;
  const double pts[] = {30, 10, 8, 40, 10, 8};
  Obj3D* away = Obj3D_PolylineFromPoints(pts, 2);
  Obj3D* spline = Obj3D_PolylineToSpline(away);
  CurveOnSurfaceRun again;
  EXPECT_EQ(MillCurveOnSurface(plane_, spline, again), 1);
  EXPECT_EQ(toolpath::path_node_count(), 0);
  EXPECT_TRUE(again.first);
  Obj3D_Delete(spline);
  Obj3D_Delete(away);
}

// A traced piece is cut only between its gaps: a step longer than the
// cutter's diameter (6) ends a stretch and a point alone between two gaps
// is left out; the tips of the plain projection step in plan (a steep drop
// is no gap), the (u, v) points of the parameter mode by their points on
// the plane (u, v in [0, 1] over [0, 20]).
TEST_F(SurfaceFollow, APieceIsCutOnlyBetweenItsGaps) {
  const struct {
    bool uv;
    std::vector<MeshPoint> p;
    std::vector<size_t> sizes;
  } cases[] = {
      {false, {{0, 0, 0}, {1, 0, 0}, {2, 0, -9}, {12, 0, 0}, {22, 0, 0}, {23, 0, 0}, {24, 1, 0}}, {3, 3}},
      {false, {{0, 0, 0}, {5.9, 0, 0}, {5.9, 0, 30}}, {3}},
      {false, {{0, 0, 0}, {7, 0, 0}}, {}},
      {false, {}, {}},
      {true, {{0.1, 0.5, 0}, {0.15, 0.5, 0}, {0.6, 0.5, 0}, {0.62, 0.5, 0}, {0.64, 0.5, 0}}, {2, 3}},
      {true, {{0.1, 0.5, 0}, {0.1, 0.75, 0}, {0.1, 0.9, 0}}, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p.size());
    const auto stretches = PieceStretches(SurfaceOf(plane_), c.p, c.uv);
    std::vector<size_t> sizes;
    for (const auto& s : stretches) sizes.push_back(s.size());
    EXPECT_EQ(sizes, c.sizes);
  }
}

// An old toolpath of two level passes at z = -1 joined by a rapid move:
// each pass is followed on the plane as one curve; after an end-of-pass
// record every cutting move is followed on its own.
TEST_F(SurfaceFollow, OldPassesAreFollowedOnThePlane) {
  const auto dir = plat::make_temp_folder("follow");
  const std::string path = (dir / "old.txt").string();
  const struct {
    int type;
    double x, y;
    int feed;
  } cases[][5] = {{{0, 2, 5, 0}, {0, 18, 5, 1}, {0, 18, 15, 6}, {0, 10, 15, 1}, {0, 2, 15, 4}},
                  {{900, 2, 5, 0}, {0, 2, 5, 1}, {0, 18, 5, 1}, {0, 18, 15, 0}, {0, 2, 15, 1}}};
  g_choice = 1;
  for (const auto& records : cases) {
    SCOPED_TRACE(records[0].type);
    toolpath::free_path_list();
    std::FILE* f = std::fopen(path.c_str(), "w");
    WritePathHeader5(f, 6, 3, 50, 0, 0);
    for (const auto& r : records) WritePathRecord(f, r.type, r.x, r.y, -1, r.feed, 0, 0, 1);
    std::fclose(f);
    CurveOnSurfaceRun run;
    ASSERT_EQ(FollowPathFileOnSurface(plane_, path.c_str(), run), 1);
    const std::vector<Node> n = Nodes();
    int retracts = 0, at5 = 0, at15 = 0;
    for (const Node& k : n) {
      if (k.feed == 6 && k.p.z == 10.0) ++retracts;
      if (k.feed != 4 && k.feed != 5) continue;
      if (k.p.z > 5 + 1e-3) continue;  // the pull above the start
      EXPECT_NEAR(k.p.z, 5, 1e-3);
      (std::fabs(k.p.y - 5) < 1e-3 ? at5 : at15) += 1;
    }
    // Up after each pass, and over the second one before it.
    EXPECT_EQ(retracts, 3);
    EXPECT_GE(at5, 2);
    EXPECT_GE(at15, 2);
    EXPECT_EQ(n.front().feed, 0);
  }
  CurveOnSurfaceRun missing_run;
  EXPECT_EQ(FollowPathFileOnSurface(plane_, (dir / "missing.txt").string().c_str(), missing_run), 0);
  std::filesystem::remove_all(dir);
}

// One pass at z = -1 followed on the plane z = 5 by the plain projection
// keeps its depth: the cut runs at 4 for a full header (the traced point
// raised by -1) and for a short one (set off by -1 along the normal +z);
// in the surface's parameters the depth is not kept. The tracer's height
// mode is back to 0 afterwards.
TEST_F(SurfaceFollow, PlainProjectionKeepsTheOldDepth) {
  EXPECT_EQ(HeightModeOfHeader(3), 1);
  EXPECT_EQ(HeightModeOfHeader(2), 2);
  EXPECT_EQ(HeightModeOfHeader(1), 0);
  EXPECT_EQ(HeightModeOfHeader(kRecordEnd), 0);
  const auto dir = plat::make_temp_folder("depth");
  const std::string path = (dir / "old.txt").string();
  const struct {
    bool full_header;
    int choice;
    double cut_z;
  } cases[] = {{true, 2, 4}, {false, 2, 4}, {true, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.full_header << " " << c.choice);
    toolpath::free_path_list();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (c.full_header) WritePathHeader5(f, 6, 3, 50, 0, 0);
    else WritePathHeader4(f, 6, 3, 50, 0);
    WritePathRecord(f, 0, 2, 10, -1, 0, 0, 0, 1);
    WritePathRecord(f, 0, 18, 10, -1, 1, 0, 0, 1);
    std::fclose(f);
    g_choice = c.choice;
    CurveOnSurfaceRun run;
    ASSERT_EQ(FollowPathFileOnSurface(plane_, path.c_str(), run), 1);
    EXPECT_EQ(model::projection_state().height_mode, 0);
    int cuts = 0;
    for (const Node& k : Nodes()) {
      if (k.feed != 1 && k.feed != 4 && k.feed != 5) continue;
      if (k.p.z > c.cut_z + 0.5) continue;  // the pull above the start
      EXPECT_NEAR(k.p.z, c.cut_z, 1e-3);
      ++cuts;
    }
    EXPECT_GE(cuts, 2);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zor::strategies
