// The projection engine: nearest feet, view and direction modes, trimmed
// regions, shells, the statuses of searches that fail, Esc and the cutter
// offset.
#include <gtest/gtest.h>

#include <cmath>

#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/views.h"
#include "platform/crt_random.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

double bump(double x, double y) { return 2 * std::sin(x / 7) * std::cos(y / 9); }

class Projection : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    projection_state() = ProjectionState{};
    set_global_tolerance(0.05);
  }
  void TearDown() override {
    set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
  // A curved 3 x 2 patch sheet over [0, 30] x [0, 20].
  Obj3D* sheet() { return make_bezier_sheet(3, 2, 30, 20, bump); }
  static Point3d at(const SurfaceData* s, double u, double v) {
    Point3d q;
    GeomQuery(s, u, v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
    return q;
  }
  // (S - P) is perpendicular to both tangents at (u, v): within 1e-4
  // along them at the tolerance 0.05 (the search's step limit is 1e-8 on
  // the squared tangential distance; 1e-6 at the tolerance 1e-5).
  static void expect_foot(const SurfaceData* s, Point3d p, double u, double v, double within = 1e-4) {
    const SurfacePoint q = query(s, u, v);
    const Point3d d = P3(q.P) - p;
    EXPECT_NEAR(vec3_dot(d, P3(q.Su)) / len(P3(q.Su)), 0, within);
    EXPECT_NEAR(vec3_dot(d, P3(q.Sv)) / len(P3(q.Sv)), 0, within);
  }
};

TEST_F(Projection, NearestFootFromEveryStartKind) {
  Obj3D* e = sheet();
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{12, 7, 3};
  for (int kind : {kStartGiven, kStartNearest, kStartFirst}) {
    SCOPED_TRACE(kind);
    double u = 1.2, v = 0.6;
    EXPECT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kind), kProjFound);
    expect_foot(s, p, u, v);
    EXPECT_EQ(projection_state().start_count, 20);
    EXPECT_EQ(projection_state().nearest, 0) << "the switch is put back";
  }
  // A finer tolerance, a finer foot.
  set_global_tolerance(1e-5);
  double u = 1.2, v = 0.6;
  EXPECT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest), kProjFound);
  expect_foot(s, p, u, v, 1e-6);
}

TEST_F(Projection, APointOnTheSurfaceIsItsOwnFoot) {
  Obj3D* e = sheet();
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p = at(s, 2.3, 1.7);
  double u = 0, v = 0;
  EXPECT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest), kProjFound);
  EXPECT_LT(dist(at(s, u, v), p), 1e-4);
}

TEST_F(Projection, TheNearestOfSeveralFeet) {
  // Above the middle of a saddle, farther than its radius of curvature,
  // the feet on either side are nearer than the one under the point.
  Obj3D* e = make_bezier_sheet(2, 2, 20, 20, [](double x, double y) { return ((x - 10) * (x - 10) - (y - 10) * (y - 10)) / 10; });
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{10, 10, 14};
  double u = 0, v = 0;
  ASSERT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest), kProjFound);
  const double found = dist(at(s, u, v), p);
  EXPECT_LT(found, 14 - 1);
  for (double su = 0; su <= 2; su += 0.05)
    for (double sv = 0; sv <= 2; sv += 0.05) EXPECT_GE(dist(at(s, su, sv), p), found - 1e-6);
}

TEST_F(Projection, ViewXYKeepsThePointsXAndY) {
  Obj3D* e = sheet();
  SetWorkView(0);
  Obj3D* point = Obj3D_CreatePoint(13.25, 8.5, 40);
  Obj3D* foot = ProjectPointEntityAlongView(e, point);
  ASSERT_NE(foot, nullptr);
  const Point3d f = PointOf(foot)->point;
  EXPECT_EQ(f.x, 13.25);
  EXPECT_EQ(f.y, 8.5);
  // z is the surface's at the point found, which lies under P to the
  // step limit of the view modes (1e-4 squared at this tolerance).
  const ProjectionState& st = projection_state();
  EXPECT_EQ(f.z, st.S0[2]);
  EXPECT_LT(std::hypot(st.S0[0] - 13.25, st.S0[1] - 8.5), 0.02);
}

TEST_F(Projection, AWorkViewAboveThreeIsSingular) {
  Obj3D* e = sheet();
  ProjectionState& st = projection_state();
  st.surface = SurfaceOf(e);
  st.u_end = 3, st.v_end = 2;
  st.mode = 4;
  const Point3d p{5, 5, 5};
  double u = 1, v = 1;
  EXPECT_EQ(ProjectPointWithRetries(kStartNearest, &p.x, &u, &v, 1), kProjSingular);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
}

TEST_F(Projection, AFootBeyondTheEdgeFromOneStart) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10);
  const Point3d p{14, 5, 3};
  double u = 1, v = 1;
  EXPECT_EQ(ProjectPointToSurface(SurfaceOf(e), &p.x, &u, &v, kStartGiven), kProjBeyondEdge);
  EXPECT_DOUBLE_EQ(u, 2);
  EXPECT_NEAR(v, 1, 1e-6);
}

TEST_F(Projection, APointOverAHole) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10, 1);
  add_loop(e, uv_square(0.1, 1.9, true));
  add_loop(e, uv_square(0.6, 1.4, false));
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{5, 5, 4};
  for (int kind : {kStartGiven, kStartNearest}) {
    SCOPED_TRACE(kind);
    double u = 0.9, v = 1.1;
    EXPECT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kind), kProjOutsideTrim);
    EXPECT_NEAR(u, 1, 1e-4);
    EXPECT_NEAR(v, 1, 1e-4);
    u = 0.9, v = 1.1;
    EXPECT_EQ(ProjectPointToSurfaceEx(s, &p.x, &u, &v, kind, 0), kProjFound);
    EXPECT_NEAR(u, 1, 1e-4);
  }
  // Outside the hole the foot is found.
  const Point3d q{2, 2, 4};
  double u = 0, v = 0;
  EXPECT_EQ(ProjectPointToSurface(s, &q.x, &u, &v, kStartNearest), kProjFound);
  EXPECT_NEAR(u, 0.4, 1e-4);
}

TEST_F(Projection, ApproachFallsBackOnTheBoundary) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10, 1);
  add_loop(e, uv_square(0.1, 1.9, true));
  add_loop(e, uv_square(0.6, 1.4, false));
  const Point3d p{4.5, 5, 4};
  double u = 1, v = 1;
  EXPECT_NE(ProjectPointToSurfaceApproach(SurfaceOf(e), &p.x, &u, &v, kStartGiven), kProjFound);
  EXPECT_NEAR(u, 0.6, 1e-6) << "the hole's edge nearest to the point";
  EXPECT_NEAR(v, 1.0, 1e-3);
  EXPECT_EQ(projection_state().approach, 0);
}

TEST_F(Projection, ShellsTakeTheNearestFoot) {
  Obj3D* low = make_flat_sheet(1, 1, 10, 10, 0);
  Obj3D* high = make_flat_sheet(1, 1, 10, 10, 1);
  Obj3D* shell = make_shell({low, high});
  const Point3d p{3, 4, 0.8};
  double u = 0, v = 0;
  int index = -5;
  ASSERT_EQ(ProjectPointToSurfaceOrShell(shell, &p.x, &u, &v, &index, kStartNearest), kProjFound);
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(u, 0.3, 1e-4);
  EXPECT_NEAR(v, 0.4, 1e-4);
  EXPECT_EQ(projection_state().entity, high);
  // Beside both: nothing found.
  const Point3d q{30, 4, 0.5};
  u = v = 0.5;
  EXPECT_EQ(ProjectPointToSurfaceOrShell(shell, &q.x, &u, &v, &index, kStartNearest), kProjNotFound);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
  // A surface entity alone.
  EXPECT_EQ(ProjectPointToSurfaceOrShell(low, &p.x, &u, &v, &index, kStartNearest), kProjFound);
  EXPECT_EQ(index, -1);
}

TEST_F(Projection, AlongADirection) {
  Obj3D* e = sheet();
  const SurfaceData* s = SurfaceOf(e);
  ProjectionState& st = projection_state();
  const Point3d dir = vec3_unit(1, 0.5, -2);
  put(st.direction, dir);
  const Point3d p{8, 6, 10};
  double u = 0, v = 0;
  int r;
  {
    const ProjectionSwitch along(&ProjectionState::along_direction, 1);
    r = ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest);
  }
  ASSERT_EQ(r, kProjFound);
  // The squared residuals of the direction mode end at 1e-4 (tolerance
  // 0.05): the point lies within about 0.14 of the line through P.
  const Point3d c = vec3_cross(at(s, u, v) - p, dir);
  EXPECT_LT(len(c), 0.15);
  EXPECT_EQ(st.along_direction, 0);
}

TEST_F(Projection, EscStopsTheSearch) {
  Obj3D* e = sheet();
  set_esc_probe([] { return 1; });
  const Point3d p{12, 7, 3};
  double u = 0.5, v = 0.5;
  EXPECT_EQ(ProjectPointToSurface(SurfaceOf(e), &p.x, &u, &v, kStartNearest), kProjCancelled);
  EXPECT_EQ(u, 0.5);
  EXPECT_EQ(v, 0.5);
}

TEST_F(Projection, RandomStartsDrawFromTheRuntimeGenerator) {
  // Beside a flat sheet nothing converges, so every one of the 51 starts
  // runs: 38 of them draw two numbers each, and as many again in the
  // fallback search.
  Obj3D* e = make_flat_sheet(1, 1, 10, 10);
  plat::crt_srand(1);
  const Point3d p{30, 4, 0.5};
  double u = 0, v = 0;
  EXPECT_EQ(ProjectPointToSurface(SurfaceOf(e), &p.x, &u, &v, kStartNearest), kProjNotFound);
  plat::CrtRandom expected(1);
  for (int i = 0; i < 2 * (38 + 38); ++i) expected.next();
  EXPECT_EQ(plat::crt_rand(), expected.next());
}

TEST_F(Projection, TheCutterOffsetPoint) {
  Obj3D* e = make_flat_sheet(1, 1, 10, 10);
  ProjectionState& st = projection_state();
  st.surface = SurfaceOf(e);
  st.u_end = st.v_end = 1;
  st.mode = kProjNearest;
  st.cutter = {2, 10, 0.5};
  EvalProjectionPoint(1, 0.5, 0.5);
  // A horizontal surface: the tip lifted by the allowance.
  EXPECT_NEAR(st.S[2], 0.5, 1e-12);
  EXPECT_NEAR(st.S[0], 5, 1e-12);
  EXPECT_NEAR(st.S0[2], 0, 1e-12);
  EXPECT_NEAR(st.Su[0], 10, 1e-5) << "the offset point's derivative by differences";
  // A slope of 45 degrees about y: the corner centre sits a + r along the
  // normal and the tip moves out by D/2 - r.
  Obj3D* slope = make_bezier_sheet(1, 1, 10, 10, [](double x, double) { return x; });
  st.surface = SurfaceOf(slope);
  EvalProjectionPoint(0, 0.5, 0.5);
  const double n = std::sqrt(0.5);
  EXPECT_NEAR(st.S[0], 5 - 2.5 * n - 3, 1e-9);
  EXPECT_NEAR(st.S[2], 5 + 2.5 * n - 2, 1e-9);
}

}  // namespace
}  // namespace zor::model::test
