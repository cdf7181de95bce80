#include "strategies/surface_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/surface_eval.h"
#include "platform/ui_driver.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

// The half cylinder of radius 20 round the x axis from x = 0 to x = 10:
// u along the axis, v half way round from y = 20 over the crest z = 20
// (at v = 0.5) to y = -20.
Obj3D* MakeCylinder() {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRevolution;
  s->u_range = s->v_range = 1;
  CurveRecord* line = model::new_curve_record(4);
  for (int i = 0; i < 4; ++i) line->points[i] = Point3d{10.0 * i / 3, 20, 0};
  s->h.revolution.curve = line;
  s->h.revolution.axis_dir[0] = 1;
  s->h.revolution.angle = M_PI;
  return e;
}

class SurfacePosition : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    toolpath::free_path_list();
    surface_cutter() = SurfaceCutter{};
    cylinder_ = MakeCylinder();
    // The machining side that makes the normal point away from the axis.
    MeshPoint pos[2], n, a;
    SurfaceToolPosition(cylinder_, 0.5, 0.3, pos, &n, &a);
    const MeshPoint S = Point(0.5, 0.3);
    if (n.y * S.y + n.z * S.z < 0) surface_cutter().side = -1;
  }
  void TearDown() override {
    Obj3D_Delete(cylinder_);
    toolpath::free_path_list();
    plat::ui::reset();
  }
  MeshPoint Point(double u, double v) {
    double P[3];
    GeomQuery(SurfaceOf(cylinder_), u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    return MeshPoint{P[0], P[1], P[2]};
  }
  Obj3D* cylinder_ = nullptr;
};

TEST_F(SurfacePosition, ThreeAxisBallTouchesTheSurface) {
  SurfaceCutter& c = surface_cutter();
  c.D = 6;
  c.R = 3;
  c.allowance = 0.5;
  MeshPoint pos[2], n, a;
  ASSERT_EQ(SurfaceToolPosition(cylinder_, 0.5, 0.3, pos, &n, &a), 1);
  const MeshPoint S = Point(0.5, 0.3);
  const MeshPoint N{0, S.y / 20, S.z / 20};
  EXPECT_NEAR(n.x, N.x, 1e-9);
  EXPECT_NEAR(n.y, N.y, 1e-9);
  EXPECT_NEAR(n.z, N.z, 1e-9);
  EXPECT_EQ(a.z, 1.0);
  // S + delta N + R (N - ez): the ball's centre lies 3.5 from the surface.
  EXPECT_NEAR(pos[0].x, S.x, 1e-9);
  EXPECT_NEAR(pos[0].y, S.y + 3.5 * N.y, 1e-9);
  EXPECT_NEAR(pos[0].z, S.z + 3.5 * N.z - 3, 1e-9);
}

TEST_F(SurfacePosition, FlatBottomOnACrestGivesTwoPositions) {
  SurfaceCutter& c = surface_cutter();
  c.D = 10;
  c.R = 2;
  c.walk_du = 0;
  c.walk_dv = 1;
  MeshPoint pos[2], n, a;
  ASSERT_EQ(SurfaceToolPosition(cylinder_, 0.5, 0.5, pos, &n, &a), 2);
  // The crest falls away both ways: the bottom's two edges, 3 behind and
  // ahead of the crest line.
  EXPECT_NEAR(std::fabs(pos[0].y), 3, 1e-9);
  EXPECT_NEAR(pos[1].y, -pos[0].y, 1e-9);
  EXPECT_NEAR(pos[0].z, 20, 1e-9);
  EXPECT_NEAR(pos[1].z, 20, 1e-9);
  // Walking along the crest line it does not fall away: one position.
  c.walk_du = 1;
  c.walk_dv = 0;
  EXPECT_EQ(SurfaceToolPosition(cylinder_, 0.5, 0.5, pos, &n, &a), 1);
}

TEST_F(SurfacePosition, TiltWithAngleZeroMovesTheTipToTheRearEdge) {
  SurfaceCutter& c = surface_cutter();
  c.D = 10;
  c.R = 2;
  MeshPoint p{1, 2, 3}, axis{0, 0, 1};
  TiltToolAxis(&p, &axis, MeshPoint{1, 0, 0}, 0.0);
  EXPECT_NEAR(p.x, -2, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_NEAR(p.z, 3, 1e-12);
  EXPECT_NEAR(axis.z, 1, 1e-12);
  // 90 degrees towards +x: the axis lies along +x.
  TiltToolAxis(&p, &axis, MeshPoint{1, 0, 0}, 90.0);
  EXPECT_NEAR(axis.x, 1, 1e-12);
  EXPECT_NEAR(axis.z, 0, 1e-12);
}

TEST_F(SurfacePosition, DirectionModeWithoutChoiceLeansAlongU) {
  SurfaceCutter& c = surface_cutter();
  c.D = 6;
  c.R = 3;
  c.orientation_mode = 2;
  c.direction = 0;
  MeshPoint pos[2], n, a;
  ASSERT_EQ(SurfaceToolPosition(cylinder_, 0.5, 0.5, pos, &n, &a), 1);
  // A tilt of 90 - 0 degrees lays the axis onto +u, the x axis.
  EXPECT_NEAR(a.x, 1, 1e-9);
  EXPECT_NEAR(c.last_axis.x, 1, 1e-9);
}

TEST_F(SurfacePosition, RotaryAxisKeepsTheAxisAcrossIt) {
  SurfaceCutter& c = surface_cutter();
  c.D = 6;
  c.R = 3;
  c.orientation_mode = 1;
  c.slope5d = 20;
  c.rotary_mode = 1;
  c.angle4d = 90.0;
  UVTrackSet(0.5, 0.3);
  UVTrackStep(0.6, 0.3);
  MeshPoint pos[2], n, a;
  ASSERT_EQ(SurfaceToolPosition(cylinder_, 0.5, 0.3, pos, &n, &a), 1);
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(std::hypot(a.y, a.z), 1, 1e-12);
  EXPECT_TRUE(std::isfinite(pos[0].x) && std::isfinite(pos[0].y) && std::isfinite(pos[0].z));
  // The ball's centre lies 3 from the surface along the normal.
  const MeshPoint S = Point(0.5, 0.3);
  const MeshPoint centre{pos[0].x + 3 * a.x, pos[0].y + 3 * a.y, pos[0].z + 3 * a.z};
  EXPECT_NEAR(std::hypot(centre.y, centre.z), 23, 1e-9);
  EXPECT_NEAR(centre.x, S.x, 1e-9);
}

TEST_F(SurfacePosition, MovesAroundAPosition) {
  SurfaceCutter& c = surface_cutter();
  c.accuracy = 0.1;
  const MeshPoint S{0, 0, 0}, N{0, 0, 1}, A{0, 0, 1};
  MeshPoint p{9, 9, 9};
  ApproachMoves(&p, S, N, A, -1);
  RetractMoves(&p, N, A);
  EXPECT_EQ(toolpath::path_node_count(), 0);
  c.axis_jump_in = 5;
  c.norm_jump_in = 2;
  c.norm_jump_out = 3;
  const MeshPoint start = ApproachStartPoint(S, N, A);
  EXPECT_EQ(start.z, 7);
  ApproachMoves(&p, S, N, A, -1);
  EXPECT_EQ(p.z, 2);
  RetractMoves(&p, N, A);
  EXPECT_EQ(p.z, 5);
  EXPECT_EQ(toolpath::path_node_count(), 3);
  double u = 1.5, v = -1;
  ClampSurfaceUV(&u, &v, cylinder_);
  EXPECT_LT(u, 1.0);
  EXPECT_GT(v, 0.0);
}

}  // namespace
}  // namespace zor::strategies

namespace zor::strategies {
namespace {

int g_entry = 1;
int Entry(double*, double*, double*, double*) { return g_entry; }

// The curve at its own heights: a polyline of 4 segments of length 5 at
// z = 1, slow length 2, accuracy 0.1, clearance 5.
TEST(MillCurveItself, SlowFeedAtBothEndsOnly) {
  plat::ui::reset();
  toolpath::free_path_list();
  void* kept = shell::find_entry("EntryMoveDialog");
  ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(Entry));
  auto& s = toolpath::path_writer_settings();
  s.clearance = 5;
  s.slow_length = 2;
  mesh::MeshMachining().Moves = mesh::StrategyMoves{0.1, 2};
  const double pts[] = {0, 0, 1, 5, 0, 1, 10, 0, 1, 15, 0, 1, 20, 0, 1};
  Obj3D* line = Obj3D_PolylineFromPoints(pts, 5);
  ASSERT_EQ(MillCurveItself(line, 0.1), 1);
  std::vector<std::pair<double, int>> got;  // x (or z for the verticals) and feed
  for (const PathNode* n = toolpath::path_list_head(); n; n = n->next) got.push_back({n->x + n->z * 100, n->feed});
  // Above the start at the safe plane 6 (flag 3), pulled to 2.1 above it
  // (flag 1), the start (flag 0), the cut (flag 1) up to 20 - 2 - 0.1,
  // the last slow length (flag 0), up again (flag 2).
  const std::vector<std::pair<double, int>> want = {{600, 0}, {310, 4}, {100, 5}, {105, 4}, {110, 4},
                                                    {115, 4}, {117.9, 4}, {120, 5}, {620, 6}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_EQ(got[i].second, want[i].second) << i;
  }
  // A cancelled entry move gives nothing more.
  toolpath::free_path_list();
  g_entry = 0;
  EXPECT_EQ(MillCurveItself(line, 0.1), 0);
  EXPECT_EQ(toolpath::path_node_count(), 0);
  g_entry = 1;
  Obj3D_Delete(line);
  ZorRegisterEntry("EntryMoveDialog", kept);
  toolpath::free_path_list();
}

}  // namespace
}  // namespace zor::strategies
